/*
 * Provides the endless bob, both as a function for any object and as a component for its own.
 */
#include "shell/behaviours/move_top_down.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace shell {

void StartBob(engine::Object& target) {
  ui::RectTransform& rect = ui::RectOf(target);
  target.engine().tweens().KillTarget(&target);
  // Both moves are relative and cancel out, so each loop ends where it began: y 50 goes to 60 and
  // back to 50.
  engine::Sequence::Make()
      .SetTarget(&target)
      .Append(ui::UiTween::AnchorMoveY(&rect, MoveTopDown::kHeight, MoveTopDown::kSeconds).SetRelative())
      .Append(ui::UiTween::AnchorMoveY(&rect, -MoveTopDown::kHeight, MoveTopDown::kSeconds).SetRelative())
      .SetLoops(-1);
}

void MoveTopDown::OnShown() { StartBob(object()); }

void MoveTopDown::OnHidden() { engine().tweens().KillTarget(&object()); }

}  // namespace shell
