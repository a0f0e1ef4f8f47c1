/*
 * Runs the endless pulse between two scales; starting, stopping and hiding each kill the object's
 * running tweens first, so pulses never stack.
 */
#include "shell/behaviours/scale_in_out_tut.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"

namespace shell {

void ScaleInOutTut::ScaleInOut() {
  engine().tweens().KillTarget(&object());
  engine::Sequence::Make()
      .SetTarget(&object())
      .Append(engine::Tween::Scale(&object(), zoomIn, kSeconds))
      .Append(engine::Tween::Scale(&object(), zoomOut, kSeconds))
      .SetLoops(-1);
}

void ScaleInOutTut::StopScaleInOut() {
  engine().tweens().KillTarget(&object());
  // Killing alone would leave the scale wherever the pulse was.
  object().SetLocalScale(zoomIn);
}

void ScaleInOutTut::OnHidden() { engine().tweens().KillTarget(&object()); }

}  // namespace shell
