/*
 * Adds a fixed step per frame; any time scale other than 0 turns equally fast.
 */
#include "shell/behaviours/rotate_object.h"

#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"

namespace shell {

void RotateObject::OnFrame() {
  if (time().timeScale() == 0) return;
  object().SetLocalRotation(object().localRotation() + speed);
}

}  // namespace shell
