/*
 * Starts a routine when shown that returns a pooled object to SimplePool2 and merely switches any
 * other off.
 */
#include "shell/disable_me.h"

#include "platform/engine/object.h"
#include "shell/helper.h"
#include "shell/simple_pool2.h"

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
