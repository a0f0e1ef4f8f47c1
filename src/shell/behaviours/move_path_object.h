#pragma once

#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/timing/ease.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/tween.h"

namespace shell {

// From its first frame, moves its object along the world positions of
// `pointTransforms` (a Catmull-Rom curve through them, 10 samples a segment)
// in `duration` seconds, after `delay`, with the set ease and loops.
class MovePathObject : public engine::Component {
 public:
  std::vector<engine::ObjectRef> pointTransforms;
  float delay = 0;
  float duration = 1;
  engine::Ease ease = engine::Ease::kLinear;
  int loop = 1;
  engine::LoopType loopType = engine::LoopType::kRestart;

  // The way points taken at the first frame.
  std::vector<engine::Vec3> wayPoints;

  static constexpr int kPathResolution = 10;

 protected:
  void OnStarted() override;
};

}  // namespace shell
