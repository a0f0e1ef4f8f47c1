#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"

namespace shell {

// The pulse of the tutorial hand: zoomIn, zoomOut, 0.3 s each, endlessly.
class ScaleInOutTut : public engine::Component {
 public:
  engine::Vec3 zoomOut{1, 1, 1};
  engine::Vec3 zoomIn{0.8f, 0.8f, 0.8f};
  bool offAction = false;

  static constexpr float kSeconds = 0.3f;

  void ScaleInOut();
  // Stops the pulse at zoomIn.
  void StopScaleInOut();

 protected:
  void OnHidden() override;
};

}  // namespace shell
