/*
 * Plays the press and release scale tweens for the components that supply their own Steps. Both
 * are computed from the recorded rest scale, not from the current one, so repeated presses do not
 * build up.
 */
#include "shell/behaviours/press_feedback.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/selectable.h"

namespace shell {

using engine::Sequence;
using engine::Tween;

void PressFeedback::OnCreated() {
  // A button's own shrink would fight this feedback over the same scale.
  if (auto* button = GetComponent<ui::Button>()) button->pressScale = 1;
}

// Takes the scale only once, at the first of start, press or release; reading it again during a
// tween would make a half-pressed size the rest scale.
void PressFeedback::Record() {
  if (recorded_) return;
  originalScale = object().localScale();
  recorded_ = true;
}

// A rest scale of (2, 2, 1) with factors 0.85 gives (1.7, 1.7, 0.85).
engine::Vec3 PressFeedback::Scaled(engine::Vec3 factors) const {
  return {originalScale.x * factors.x, originalScale.y * factors.y, originalScale.z * factors.z};
}

void PressFeedback::OnPointerDown(const engine::PointerEvent&) { PlayPress(); }

void PressFeedback::OnPointerUp(const engine::PointerEvent&) { PlayRelease(); }

void PressFeedback::PlayPress() {
  Record();
  engine().tweens().KillTarget(&object());
  Tween::Scale(&object(), Scaled(steps_.press), steps_.pressSeconds).SetUnscaled();
}

void PressFeedback::PlayRelease() {
  Record();
  engine().tweens().KillTarget(&object());
  // With no settle time one tween goes to the rest scale and the release factors are not used.
  if (steps_.settleSeconds <= 0) {
    Tween::Scale(&object(), originalScale, steps_.releaseSeconds).SetUnscaled();
    return;
  }
  Sequence::Make()
      .SetTarget(&object())
      .SetUnscaled()
      .Append(Tween::Scale(&object(), Scaled(steps_.release), steps_.releaseSeconds))
      .Append(Tween::Scale(&object(), originalScale, steps_.settleSeconds));
}

}  // namespace shell
