#pragma once

#include "platform/engine/core/math.h"

namespace engine {

// The main camera: orthographic, looking at `position`, showing
// 2 * orthographicSize world units from the bottom of the screen to the top.
// Screen points are pixels with the origin at the bottom-left corner.
class Camera {
 public:
  Vec2 position{0, 0};
  float orthographicSize = 5.0f;
  int screenWidth = 1080;
  int screenHeight = 1920;

  float pixelsPerUnit() const { return screenHeight / (2.0f * orthographicSize); }
  Vec2 WorldToScreen(Vec3 world) const {
    const float ppu = pixelsPerUnit();
    return {(world.x - position.x) * ppu + screenWidth * 0.5f,
            (world.y - position.y) * ppu + screenHeight * 0.5f};
  }
  Vec3 ScreenToWorld(Vec2 screen) const {
    const float ppu = pixelsPerUnit();
    return {(screen.x - screenWidth * 0.5f) / ppu + position.x,
            (screen.y - screenHeight * 0.5f) / ppu + position.y, 0};
  }
  // Half the visible width in world units.
  float halfWidth() const { return orthographicSize * screenWidth / static_cast<float>(screenHeight); }
};

}  // namespace engine
