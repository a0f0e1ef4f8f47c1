/*
 * Fades a group of sprites and skeletons by scaling the opacity each had when first met, with
 * FadeTo driving SetAlpha step by step and BaseOf remembering those first values.
 */
#include "puzzle/obstacles/prison_lock_stand.h"

#include <algorithm>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/sprite_renderer.h"

namespace puzzle {

namespace {

// The opacity a part had when the group first met it.
template <typename T, typename Alpha>
float BaseOf(std::vector<std::pair<engine::Ref<T>, float>>& seen, T& part, Alpha alphaOf) {
  // A remembered value is returned untouched: a part that began at 0.8 gets 0.4 at alpha 0.5 and
  // 0.2 at alpha 0.25, never a fraction of an opacity already reduced.
  for (auto& [ref, base] : seen) {
    if (ref.get() == &part) return base;
  }
  const float base = alphaOf(part);
  seen.emplace_back(part.template RefAs<T>(), base);
  return base;
}

}  // namespace

void SpriteFadeGroup::SetAlpha(float alpha) {
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
  // Parts that are gone leave the list; parts made later join it.
  std::erase_if(sprites_, [](const auto& entry) { return !entry.first; });
  std::erase_if(skeletons_, [](const auto& entry) { return !entry.first; });
  for (render::SpriteRenderer* sprite : object().GetComponentsInChildren<render::SpriteRenderer>(true)) {
    sprite->color.a = BaseOf(sprites_, *sprite, [](render::SpriteRenderer& s) { return s.color.a; }) * alpha_;
  }
  for (anim::SkeletonAnimation* skeleton : object().GetComponentsInChildren<anim::SkeletonAnimation>(true)) {
    // An invalid skeleton is not remembered yet; its base is read on the first call that finds it
    // valid.
    if (!skeleton->valid()) continue;
    const float base = BaseOf(skeletons_, *skeleton, [](anim::SkeletonAnimation& s) { return s.skeleton().color.a; });
    skeleton->skeleton().color.a = base * alpha_;
  }
}

engine::Tween SpriteFadeGroup::FadeTo(float alpha, float seconds) {
  // The tween reads alpha_ as its start, so a new fade carries on from the current opacity.
  return engine::Tween::To(
      engine::TweenTarget(static_cast<engine::Component*>(this)), [this] { return alpha_; },
      [this](float a) { SetAlpha(a); }, alpha, seconds);
}

}  // namespace puzzle
