#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"

namespace render {

// A catalogue sprite in the world, centred on its object, sorted with the
// other world sprites, skeletons and camera-space canvases by sorting layer
// and order.
class SpriteRenderer : public engine::Component {
 public:
  enum class DrawMode { kSimple, kSliced };

  std::string sprite;
  engine::Color color = engine::Color::White();
  // World units; zero on an axis: the sprite's native size at `pixelsPerUnit`.
  engine::Vec2 size{0, 0};
  float pixelsPerUnit = 100;
  bool flipX = false;
  bool flipY = false;
  DrawMode drawMode = DrawMode::kSimple;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // The size drawn, in world units.
  engine::Vec2 worldSize();
};

}  // namespace render
