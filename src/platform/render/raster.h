#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/draw_list.h"

namespace render {

// 8-bit RGBA, not premultiplied, rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  Color At(int x, int y) const;
};

// Signed distance in pixels (negative inside) from `p`, relative to the
// shape's centre before rotation, to the edge of the shape's outline.
float ShapeDistance(const ShapeCmd& shape, Vec2 p);

// Draws the shape unrotated, anti-aliased, centred in a bitmap `padding`
// pixels larger than its box on each side (rounded up to whole pixels).
// Colours and the fill mask are applied; `alpha` is left to the renderer.
Bitmap RasterizeShape(const ShapeCmd& shape, int padding = 2);

// Bitmaps larger than this on a side are drawn at this size and stretched.
inline constexpr int kMaxShapeBitmap = 4096;

}  // namespace render
