#pragma once

#include <utility>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace anim {
class SkeletonAnimation;
}
namespace engine {
class Tween;
}
namespace render {
class SpriteRenderer;
}

namespace puzzle {

// A fading group of world pictures: its opacity is multiplied into every
// sprite and skeleton under it, over the opacity each had when the group
// first met it.
class SpriteFadeGroup : public engine::Component {
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  // Fades to `alpha` in `seconds` of game time (the tween dies with the group).
  engine::Tween FadeTo(float alpha, float seconds);

 private:
  float alpha_ = 1;
  std::vector<std::pair<engine::Ref<render::SpriteRenderer>, float>> sprites_;
  std::vector<std::pair<engine::Ref<anim::SkeletonAnimation>, float>> skeletons_;
};

// One prison view, made to the size of one branch kind: the front bars, the
// door that drops shut and lifts, where the padlocks hang, the fading group
// of the front and the back that is drawn behind the birds.
class PrisonLockStand : public engine::Component {
 public:
  // ---- designer values ----
  engine::ObjectRef body;      // the front bars
  engine::ObjectRef behideObj;  // the back (a SpriteFadeGroup)
  engine::ObjectRef doorObj;
  engine::Ref<SpriteFadeGroup> canvasGruop;  // the front
  engine::ObjectRef parentLock;
  // The door's height over the view's centre: dropped shut, lifted open.
  float doorShut = 0;
  float doorOpen = 1;
};

}  // namespace puzzle
