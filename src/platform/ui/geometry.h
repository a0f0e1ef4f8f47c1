/*
 * Supplies the rectangle and colour arithmetic shared by the UI code, as small constexpr value
 * functions on the engine's vector and colour types.
 */
#pragma once

#include <algorithm>

#include "platform/engine/core/math.h"

namespace ui {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// An axis-aligned rectangle: `x`, `y` is the bottom-left corner (y grows up,
// as everywhere in the engine).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  // Doesn't reorder the corners: a min beyond max gives a negative size, which empty() reports as
  // true.
  static constexpr Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 size() const { return {width, height}; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  // All edges are inclusive, so a point on the border shared by two rectangles is in both.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr bool empty() const { return width <= 0 || height <= 0; }
  constexpr Rect Intersect(const Rect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    // Rectangles that don't meet give a zero extent, not a negative one: x spans 0 to 10 and 20 to
    // 25 give x0 = 20, x1 = 10 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  constexpr bool operator==(const Rect&) const = default;
};

// Component-wise product; tints multiply a designer colour.
constexpr Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Replaces the alpha, where Multiply would scale it.
constexpr Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace ui
