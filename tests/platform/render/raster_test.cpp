/*
 * Checks the bitmaps RasterizeShape makes from a single ShapeCmd by sampling pixels at chosen
 * points. Box gives a red shape of 100 x 100 unless told otherwise, and the tests add outline,
 * gradient or mask to it. Sample points are mostly given from the shape's centre, and AlphaAt
 * turns them into bitmap pixels.
 */
#include "platform/render/raster.h"

#include <gtest/gtest.h>

namespace render {
namespace {

const Color kRed = Color::Bytes(255, 0, 0);
const Color kBlue = Color::Bytes(0, 0, 255);

ShapeCmd Box(ShapeKind kind, Vec2 size = {100, 100}) {
  ShapeCmd s;
  s.kind = kind;
  s.size = size;
  s.fill = kRed;
  return s;
}

// Alpha at a point given relative to the shape's centre (y up).
float AlphaAt(const Bitmap& b, Vec2 p) {
  // In a bitmap 104 wide the centre is 52, so p.x = 48 reads column 100. The y term is subtracted
  // because bitmap rows run downwards.
  const int x = static_cast<int>(b.width * 0.5f + p.x);
  const int y = static_cast<int>(b.height * 0.5f - p.y);
  return b.At(x, y).a;
}

TEST(Raster, ShapesCoverTheirInsideOnly) {
  struct Case {
    ShapeKind kind;
    Vec2 inside;
    Vec2 outside;
  };
  // For the rounded box the corner arc of radius 30 is centred at (20, 20); (46, 46) is about 36.8
  // away from it and so falls outside.
  const Case cases[] = {
      {ShapeKind::kRect, {48, 48}, {53, 0}},
      {ShapeKind::kRounded, {0, 48}, {46, 46}},  // the corner is cut
      {ShapeKind::kEllipse, {0, 48}, {40, 40}},
      {ShapeKind::kPill, {-48, 0}, {48, 48}},
      {ShapeKind::kTriangle, {0, 40}, {-40, 40}},
      {ShapeKind::kDiamond, {0, 45}, {30, 30}},
      {ShapeKind::kStar, {0, 45}, {-45, 45}},
      {ShapeKind::kHeart, {-25, 20}, {0, 45}},  // the notch at the top middle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ShapeCmd s = Box(c.kind);
    s.radius = 30;
    const Bitmap b = RasterizeShape(s);
    // 100 px of shape plus 2 px of padding on each side.
    EXPECT_EQ(b.width, 104);
    EXPECT_GT(AlphaAt(b, {0, 0}), 0.99f);
    EXPECT_GT(AlphaAt(b, c.inside), 0.99f);
    EXPECT_LT(AlphaAt(b, c.outside), 0.01f);
    EXPECT_EQ(b.At(b.width / 2, b.height / 2), kRed);
  }
}

TEST(Raster, OutlineGradientAndEdges) {
  ShapeCmd s = Box(ShapeKind::kRect);
  s.outline = kBlue;
  s.outlineWidth = 10;
  s.fillBottom = Color::Bytes(0, 255, 0);
  const Bitmap b = RasterizeShape(s);
  EXPECT_EQ(b.At(4, 52), kBlue);                  // inside the rim on the left edge
  // The shape starts at row 2 and the rim takes 10 more, so rows 14 and 90 lie just inside the rim
  // at either end of the gradient.
  const Color top = b.At(52, 14), bottom = b.At(52, 90);
  EXPECT_GT(top.r, 0.85f);                         // fill at the top
  EXPECT_GT(bottom.g, 0.85f);                      // fillBottom at the bottom
  EXPECT_FLOAT_EQ(b.At(0, 52).a, 0);               // the padding stays clear
  // An edge part way across a pixel covers that part: 99.5 wide in a bitmap of
  // 104 puts the right edge at x = 101.75.
  const Bitmap e = RasterizeShape(Box(ShapeKind::kRect, {99.5f, 10}));
  // Row 7 is the middle of a bitmap 14 high, away from the top and bottom edges, so only the right
  // edge affects the alpha.
  EXPECT_NEAR(e.At(101, 7).a, 0.75f, 0.02f);
  EXPECT_NEAR(e.At(100, 7).a, 1.0f, 0.01f);
}

// A fill setting with one point that must be drawn and one that must be clear. With amount 0
// nothing is drawn, so shown must be clear too.
struct MaskCase {
  const char* name;
  FillMask::Kind kind;
  float amount;
  int origin;
  bool clockwise;
  Vec2 shown;
  Vec2 hidden;
};

TEST(Raster, FillMasksHideTheUnfilledPart) {
  using K = FillMask::Kind;
  // Origin 0 is left or bottom and 1 is right or top; for the radial fill 0 is bottom and 2 is
  // top. Three quarters clockwise from the bottom pass left, top and right, leaving the lower
  // right quarter hidden.
  const MaskCase cases[] = {
      {"horizontal half from the left", K::kHorizontal, 0.5f, 0, true, {-25, 0}, {25, 0}},
      {"horizontal half from the right", K::kHorizontal, 0.5f, 1, true, {25, 0}, {-25, 0}},
      {"vertical quarter from the bottom", K::kVertical, 0.25f, 0, true, {0, -40}, {0, 0}},
      {"vertical quarter from the top", K::kVertical, 0.25f, 1, true, {0, 40}, {0, 0}},
      {"radial quarter from the top, clockwise", K::kRadial360, 0.25f, 2, true, {25, 25}, {-25, 25}},
      {"radial quarter from the top, counter-clockwise", K::kRadial360, 0.25f, 2, false, {-25, 25}, {25, 25}},
      {"radial three quarters from the bottom", K::kRadial360, 0.75f, 0, true, {-25, 25}, {25, -25}},
      {"empty", K::kHorizontal, 0, 0, true, {-45, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeCmd s = Box(ShapeKind::kEllipse);
    s.mask = {c.kind, c.amount, c.origin, c.clockwise};
    const Bitmap b = RasterizeShape(s);
    if (c.amount > 0) {
      EXPECT_GT(AlphaAt(b, c.shown), 0.99f);
    } else {
      EXPECT_LT(AlphaAt(b, c.shown), 0.01f);
    }
    EXPECT_LT(AlphaAt(b, c.hidden), 0.01f);
  }
}

TEST(Raster, HugeShapesAreCapped) {
  const Bitmap b = RasterizeShape(Box(ShapeKind::kRect, {10000, 20}));
  EXPECT_EQ(b.width, kMaxShapeBitmap + 4);
  // Uncapped, the height would be 20 + 4 = 24. Less than 20 shows that the height shrinks along
  // with the capped width.
  EXPECT_LT(b.height, 20);
}

}  // namespace
}  // namespace render
