#pragma once

#include "platform/engine/core/math.h"

namespace shell {

// The fixed palette that tints log lines of the cloud save, the backend and
// login, pet birds and remote configuration.
struct ColorDefine {
  static constexpr engine::Color Brown{0.52f, 0.24f, 0.13f, 1};
  static constexpr engine::Color Lima{0.506f, 0.69f, 0.118f, 1};
  static constexpr engine::Color Emerald{0.275f, 0.8f, 0.384f, 1};
  static constexpr engine::Color Purple{0.384f, 0.275f, 0.8f, 1};
  static constexpr engine::Color HoiDo{0.945f, 0.224f, 0.239f, 1};
  static constexpr engine::Color KhaDo{0.961f, 0.098f, 0.118f, 1};
  static constexpr engine::Color DoDen{0.333f, 0, 0.008f, 1};
};

}  // namespace shell
