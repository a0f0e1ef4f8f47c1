/*
 * Plays the skeleton's animation once, without looping, and starts the routine that returns the
 * object to SimplePool2 even without a skeleton.
 */
#include "shell/effects/effect.h"

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/object.h"
#include "shell/core/helper.h"
#include "shell/core/simple_pool2.h"

namespace shell {

void Effect::ShowCombo() {
  if (anim::SkeletonAnimation* picture = skeleton.get()) picture->state().SetAnimation(0, "animation", false);
  StartRoutine(Helper::StartAction([this] { SimplePool2::Despawn(object()); }, kLifetime));
}

}  // namespace shell
