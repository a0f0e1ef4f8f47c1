/*
 * Loops a two-step colour sequence on the object's image from show to hide.
 */
#include "shell/startup/fade_anim.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_tweens.h"

namespace shell {

void FadeAnim::OnShown() {
  auto* image = GetComponent<ui::Image>();
  if (!image) return;
  // Ends a sequence left from an earlier show, so two never drive the same image together.
  engine().tweens().KillTarget(&object());
  engine::Sequence::Make()
      .SetTarget(&object())
      .Append(ui::UiTween::ColorTo(image, kDim, 0.5f))
      .Append(ui::UiTween::ColorTo(image, engine::Color::White(), 0.5f))
      .SetLoops(-1);
}

void FadeAnim::OnHidden() { engine().tweens().KillTarget(&object()); }

}  // namespace shell
