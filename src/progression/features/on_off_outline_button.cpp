/*
 * Passes pointer enter, exit and release on to the button animation behind animButton, and does
 * nothing while that ref is empty.
 */
#include "progression/features/on_off_outline_button.h"

#include "shell/behaviours/anim_button_feature_box.h"

namespace progression {

void OnOffOutLineButton::OnPointerEnter(const engine::PointerEvent&) {
  if (shell::AnimButtonFeatureBox* button = animButton.get()) button->OnOutLine();
}

void OnOffOutLineButton::OnPointerExit(const engine::PointerEvent&) {
  if (shell::AnimButtonFeatureBox* button = animButton.get()) button->OffOutLine();
}

// Without clickOffOutline a release changes nothing and the outline waits for the pointer to
// leave.
void OnOffOutLineButton::OnPointerUp(const engine::PointerEvent&) {
  if (!clickOffOutline) return;
  if (shell::AnimButtonFeatureBox* button = animButton.get()) button->OffOutLine();
}

}  // namespace progression
