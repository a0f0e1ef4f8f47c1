/*
 * Works out a sprite's size in world units; an axis at or below zero takes the native size, so 200
 * pixels at 100 per unit give 2.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/engine/core/engine.h"
#include "platform/ui/ui_system.h"

namespace render {

engine::Vec2 SpriteRenderer::worldSize() {
  engine::Vec2 s = size;
  if (s.x > 0 && s.y > 0) return s;
  engine::Vec2 native{100, 100};
  if (!sprite.empty()) native = ui::UiSystem::Of(engine()).sprites().Get(sprite).size;
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  if (s.x <= 0) s.x = native.x / ppu;
  if (s.y <= 0) s.y = native.y / ppu;
  return s;
}

}  // namespace render
