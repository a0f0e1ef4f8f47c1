#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace anim {
class SkeletonAnimation;
}

namespace shell {

// A combo effect: its skeletal animation played once, then back to its pool.
class Effect : public engine::Component {
 public:
  engine::Ref<anim::SkeletonAnimation> skeleton;

  static constexpr float kLifetime = 2;

  void ShowCombo();
};

}  // namespace shell
