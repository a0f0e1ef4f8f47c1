/*
 * Reads the points' positions once at the start, skipping missing ones, so moving the points later
 * leaves wayPoints unchanged; with none left no tween starts.
 */
#include "shell/behaviours/move_path_object.h"

#include "platform/engine/core/object.h"

namespace shell {

void MovePathObject::OnStarted() {
  wayPoints.clear();
  for (const engine::ObjectRef& point : pointTransforms) {
    if (engine::Object* o = point.get()) wayPoints.push_back(o->position());
  }
  if (wayPoints.empty()) return;
  engine::Tween::Path(&object(), wayPoints, duration, kPathResolution)
      .SetEase(ease)
      .SetLoops(loop, loopType)
      .SetDelay(delay);
}

}  // namespace shell
