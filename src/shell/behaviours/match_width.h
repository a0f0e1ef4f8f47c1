#pragma once

#include "platform/engine/core/component.h"

namespace shell {

// Fits the main camera so `sceneWidth` world units span the screen's width.
class MatchWidth : public engine::Component {
 public:
  float sceneWidth = 10;

  void Init();
};

}  // namespace shell
