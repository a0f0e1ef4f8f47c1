#pragma once

#include "platform/engine/core/component.h"

namespace shell {

// Lowers its rectangle's top edge out of the screen's unsafe top (a notch):
// by its height times the unsafe share of the screen's height.
class SafeAreaTop : public engine::Component {
 protected:
  void OnCreated() override;
};

}  // namespace shell
