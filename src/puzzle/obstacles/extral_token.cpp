/*
 * Tints a token and copies its bird's mark onto it, skipping whichever part has no object.
 */
#include "puzzle/obstacles/extral_token.h"

#include "platform/anim/skeleton_animation.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/play/bird_base.h"

namespace puzzle {

engine::Color DrawnColourOf(const BirdBase& bird) {
  const anim::SkeletonAnimation* body = bird.body.get();
  if (!body || !body->valid()) return engine::Color::White();
  return body->skeleton().primary();
}

void ExtralToken::DressAs(const BirdBase& opener) {
  if (render::SpriteRenderer* s = shape.get()) {
    const engine::Color colour = DrawnColourOf(opener);
    // The shape keeps its own alpha, so dressing a faded token does not make it opaque.
    s->color = engine::Color(colour.r, colour.g, colour.b, s->color.a);
  }
  const render::SpriteRenderer* birdMark = opener.mark.get();
  // If the bird has no mark, the token's sprite stays.
  if (render::SpriteRenderer* m = mark.get(); m && birdMark) m->sprite = birdMark->sprite;
}

}  // namespace puzzle
