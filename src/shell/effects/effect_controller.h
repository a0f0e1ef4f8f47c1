#pragma once

#include <string>
#include <string_view>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"

namespace shell {

// The hearts that fly into the home scene's happy-score icon: each pops out
// of the start point, drifts, then flies to the icon, which pulses as it
// lands. The first heart of a burst plays the collect sound.
class EffectController : public engine::Component {
 public:
  // The shell's heart: a small picture on the "FX" layer, sized for the
  // flight's scales (0.25, then 0.2).
  static constexpr std::string_view kHeartTemplate = "UI/Effects/Heart";

  // Template path of a heart (a pooled world object; its canvas, if any, on
  // it or under it, takes the sorting layer "FX", then "FXUI" for the last
  // leg).
  std::string heartTemplate;
  engine::ObjectRef scoreHappyPos;
  std::string collectSound;
  std::string singleCollectSound;

  engine::Vec3 orginalScaleScoreHappy{1, 1, 1};

  // Records the icon's scale (the pulse returns to it).
  void Init();
  void PlayCollectHeartEffect(engine::Vec3 start, int quantity);
  void PlayCollectSingleHeartEffect(engine::Vec3 start) { PlayCollectHeartEffect(start, 1); }
};

}  // namespace shell
