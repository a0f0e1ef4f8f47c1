/*
 * Starts a delayed step on each show; time is read at the show, isPool only when the step runs.
 */
#include "shell/behaviours/disable_me.h"

#include "platform/engine/core/object.h"
#include "shell/core/helper.h"
#include "shell/core/simple_pool2.h"

namespace shell {

void DisableMe::OnShown() {
  StartRoutine(Helper::StartAction(
      [this] {
        if (isPool) {
          SimplePool2::Despawn(object());
        } else {
          object().SetActive(false);
        }
      },
      time));
}

}  // namespace shell
