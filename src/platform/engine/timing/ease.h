#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// Shapes of a tween's progress over time: the Penner curves, plus flash.
// Every curve maps 0 to 0 and 1 to 1 (flash with an even count ends at 0).
enum class Ease : uint8_t {
  kLinear,
  kInSine, kOutSine, kInOutSine,
  kInQuad, kOutQuad, kInOutQuad,
  kInCubic, kOutCubic, kInOutCubic,
  kInQuart, kOutQuart, kInOutQuart,
  kInQuint, kOutQuint, kInOutQuint,
  kInExpo, kOutExpo, kInOutExpo,
  kInCirc, kOutCirc, kInOutCirc,
  kInBack, kOutBack, kInOutBack,
  kInElastic, kOutElastic, kInOutElastic,
  kInBounce, kOutBounce, kInOutBounce,
  // Goes from 0 to 1 and back, `overshoot` legs in all (whole legs, at least
  // one): an odd count ends at 1, an even one back at 0. The In/Out variants
  // ease each leg in, out or both (quadratic); plain flash keeps legs linear.
  kFlash, kInFlash, kOutFlash, kInOutFlash,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::kInOutFlash) + 1;

// The back curves' overshoot; for flash it reads as one leg.
inline constexpr float kDefaultOvershoot = 1.70158f;

// Eased progress for `t` in 0..1 (clamped). `overshoot` shapes the back
// curves and counts the flash legs; the other curves ignore it.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);

// "OutBack", "InOutSine", ... (for logs and tools).
std::string_view EaseName(Ease ease);

}  // namespace engine
