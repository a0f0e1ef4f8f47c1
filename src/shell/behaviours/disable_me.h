#pragma once

#include "platform/engine/core/component.h"

namespace shell {

// Hides its object `time` seconds (game time) after each show, or hands it
// back to its object pool when `isPool`. Hiding or removing it first drops
// the pending step.
class DisableMe : public engine::Component {
 public:
  bool isPool = false;
  float time = 1;

 protected:
  void OnShown() override;
};

}  // namespace shell
