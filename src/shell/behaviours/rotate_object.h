#pragma once

#include "platform/engine/core/component.h"

namespace shell {

// Turns its object by `speed` degrees about z every frame while shown and
// the game is not paused (time scale 0).
class RotateObject : public engine::Component {
 public:
  float speed = 1;
  // Set while hidden.
  bool wasRoate = false;

 protected:
  void OnFrame() override;
  void OnShown() override { wasRoate = false; }
  void OnHidden() override { wasRoate = true; }
};

}  // namespace shell
