#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"

namespace shell {

// Pulses its image between a dim grey and white, 0.5 s each way, while shown.
class FadeAnim : public engine::Component {
 public:
  static constexpr engine::Color kDim = engine::Color::Bytes(150, 150, 150, 150);

 protected:
  void OnShown() override;
  void OnHidden() override;
};

}  // namespace shell
