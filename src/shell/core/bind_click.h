#pragma once

#include <utility>

#include "platform/engine/core/handle.h"
#include "platform/ui/selectable.h"

namespace shell {

// Runs handler(owner) on each click of `button` while `owner` lives; the
// listener is kept by the owner, so it ends with it. Nothing when the
// button is missing.
template <typename Owner, typename Handler>
void BindClick(const engine::Ref<ui::Button>& button, Owner& owner, Handler handler) {
  ui::Button* live = button.get();
  if (!live) return;
  owner.Keep(live->onClick.AddListener([self = owner.template RefAs<Owner>(), handler = std::move(handler)] {
    if (Owner* o = self.get()) handler(*o);
  }));
}

}  // namespace shell
