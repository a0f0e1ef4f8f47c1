/*
 * Rasterizes a shape into an RGBA bitmap on the CPU from signed distances, negative inside and
 * positive outside. RasterizeShape scales the shape down if needed, builds its vertices once, and
 * for every pixel turns the distance into soft coverage for fill and outline. MaskCoverage then
 * cuts the result for progress effects. Coordinates are relative to the shape's centre with y up,
 * while bitmap rows run from the top down. Rotation and `alpha` are not applied here.
 */
#include "platform/render/raster.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float RoundBox(Vec2 p, Vec2 half, float r) {
  // A radius above half the shorter side is cut to it, which turns the box into a pill. Zero gives
  // sharp corners.
  r = std::clamp(r, 0.0f, std::min(half.x, half.y));
  const Vec2 q{std::abs(p.x) - half.x + r, std::abs(p.y) - half.y + r};
  const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return std::min(std::max(q.x, q.y), 0.0f) + outside.Length() - r;
}

// Equal radii use the exact circle distance. Otherwise the value is an estimate that is zero on
// the edge and accurate close to it, which is where the coverage is decided.
float EllipseDistance(Vec2 p, Vec2 half) {
  if (half.x <= 0 || half.y <= 0) return 1e9f;
  if (std::abs(half.x - half.y) < 1e-3f) return p.Length() - half.x;
  const float k0 = Vec2{p.x / half.x, p.y / half.y}.Length();
  const float k1 = Vec2{p.x / (half.x * half.x), p.y / (half.y * half.y)}.Length();
  // At the exact centre the gradient is zero and the formula below would divide by zero, so the
  // shorter radius is returned as the depth.
  if (k1 <= 0) return -std::min(half.x, half.y);
  return k0 * (k0 - 1) / k1;
}

// Finds the nearest edge by squared distance and takes a single root at the end. The sign flips at
// each edge crossed by a horizontal ray from the point, so an odd number of crossings means
// inside, whichever way the vertices wind.
float PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
  const size_t n = v.size();
  if (n < 3) return 1e9f;
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vec2 e = v[j] - v[i];
    const Vec2 w = p - v[i];
    const float ee = Dot(e, e);
    // A repeated vertex gives an edge of length zero; t = 0 then measures the distance to that
    // vertex.
    const float t = ee > 0 ? std::clamp(Dot(w, e) / ee, 0.0f, 1.0f) : 0.0f;
    const Vec2 b = w - e * t;
    d = std::min(d, Dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// The classic heart in a unit space: x in [-0.604, 0.604], y in [0, 1.104].
float HeartUnit(Vec2 p) {
  // The heart is symmetric, so only its right half is evaluated.
  p.x = std::abs(p.x);
  if (p.y + p.x > 1) return (p - Vec2{0.25f, 0.75f}).Length() - std::sqrt(2.0f) / 4;
  const Vec2 a = p - Vec2{0, 1};
  const float m = 0.5f * std::max(p.x + p.y, 0.0f);
  const Vec2 b = p - Vec2{m, m};
  return std::sqrt(std::min(Dot(a, a), Dot(b, b))) * (p.x - p.y < 0 ? -1.0f : 1.0f);
}

std::vector<Vec2> Vertices(const ShapeCmd& s) {
  const Vec2 h = s.size * 0.5f;
  std::vector<Vec2> v;
  switch (s.kind) {
    case ShapeKind::kTriangle:
      if (!s.polygon.empty()) break;
      return {{0, h.y}, {-h.x, -h.y}, {h.x, -h.y}};
    case ShapeKind::kDiamond:
      return {{0, h.y}, {-h.x, 0}, {0, -h.y}, {h.x, 0}};
    case ShapeKind::kStar: {
      const int n = std::max(3, s.points);
      for (int i = 0; i < 2 * n; ++i) {
        // Starts at the top and alternates tips and notches, half a tip spacing apart: with five
        // points each step is 36 degrees.
        const float a = engine::kPi / 2 + static_cast<float>(i) * engine::kPi / static_cast<float>(n);
        const float r = i % 2 == 0 ? 1.0f : std::clamp(s.innerRatio, 0.05f, 1.0f);
        v.push_back({std::cos(a) * r * h.x, std::sin(a) * r * h.y});
      }
      // A five-point star's lowest tips sit above the box bottom; centre it.
      float lo = 0, hi = 0;
      for (Vec2 p : v) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
      }
      const float shift = -(lo + hi) * 0.5f;
      const float stretch = hi - lo > 0 ? 2 * h.y / (hi - lo) : 1;
      // Moves the middle of the vertical extent to zero and stretches it to the full box height.
      // The x coordinates are left as they are.
      for (Vec2& p : v) p.y = (p.y + shift) * stretch;
      return v;
    }
    default:
      break;
  }
  // Stored fractions become offsets from the centre: (0,0) is the bottom-left corner and (0.5,0.5)
  // the middle.
  for (Vec2 f : s.polygon) v.push_back({(f.x - 0.5f) * s.size.x, (f.y - 0.5f) * s.size.y});
  return v;
}

float Distance(const ShapeCmd& s, const std::vector<Vec2>& verts, Vec2 p) {
  const Vec2 h = s.size * 0.5f;
  switch (s.kind) {
    case ShapeKind::kRect:
      return RoundBox(p, h, 0);
    case ShapeKind::kRounded:
      return RoundBox(p, h, s.radius);
    case ShapeKind::kPill:
      return RoundBox(p, h, std::min(h.x, h.y));
    case ShapeKind::kEllipse:
      return EllipseDistance(p, h);
    case ShapeKind::kHeart: {
      if (h.x <= 0 || h.y <= 0) return 1e9f;
      const Vec2 unit{p.x / h.x * 0.604f, (p.y + h.y) / (2 * h.y) * 1.104f};
      // Distances in the unit space have to be converted back to pixels. The smaller axis scale is
      // used, so the result is approximate when the box has other proportions than the heart.
      const float scale = std::min(h.x / 0.604f, 2 * h.y / 1.104f);
      return HeartUnit(unit) * scale;
    }
    case ShapeKind::kTriangle:
    case ShapeKind::kDiamond:
    case ShapeKind::kStar:
    case ShapeKind::kPolygon:
      return PolygonDistance(p, verts);
  }
  return 1e9f;
}

// 1 where the mask shows the shape, 0 where it hides it, soft over a pixel.
float MaskCoverage(const FillMask& m, Vec2 p, Vec2 size) {
  // A full mask returns early, because the soft edge would otherwise fade the outermost pixels on
  // the far side.
  if (m.kind == FillMask::Kind::kNone || m.amount >= 1) return 1;
  if (m.amount <= 0) return 0;
  switch (m.kind) {
    case FillMask::Kind::kHorizontal: {
      const float x = m.origin == 1 ? size.x * 0.5f - p.x : p.x + size.x * 0.5f;
      // With a width of 100 and an amount of 0.3, a pixel centre at 29.5 gives 1 and one at 30.5
      // gives 0.
      return Clamp01(m.amount * size.x - x + 0.5f);
    }
    case FillMask::Kind::kVertical: {
      const float y = m.origin == 1 ? size.y * 0.5f - p.y : p.y + size.y * 0.5f;
      return Clamp01(m.amount * size.y - y + 0.5f);
    }
    case FillMask::Kind::kRadial360: {
      const float startAngle[4] = {-engine::kPi / 2, 0, engine::kPi / 2, engine::kPi};
      const float start = startAngle[std::clamp(m.origin, 0, 3)];
      // The angle is measured from the start line in the fill direction and wrapped to [0, tau).
      // From the top, clockwise with an amount of 0.25, the quarter between top and right is
      // shown.
      float a = std::atan2(p.y, p.x) - start;
      if (m.clockwise) a = -a;
      const float tau = 2 * engine::kPi;
      a = std::fmod(a, tau);
      if (a < 0) a += tau;
      const float r = p.Length();
      const float limit = m.amount * tau;
      // Soft on both edges: the moving one at `limit` and the start line, which
      // pixels just before it (angles near a full turn) touch from outside.
      const float inside = std::min(Clamp01((limit - a) * r + 0.5f), Clamp01(a * r + 0.5f));
      return std::max(inside, Clamp01(0.5f - (tau - a) * r));
    }
    case FillMask::Kind::kNone:
      break;
  }
  return 1;
}

}  // namespace

Color Bitmap::At(int x, int y) const {
  // Reads outside the bitmap give a transparent colour, so neighbours can be sampled without a
  // bounds check.
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return Color::Bytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

// Rebuilds the vertices on each call. RasterizeShape calls Distance directly with a list it builds
// once.
float ShapeDistance(const ShapeCmd& shape, Vec2 p) { return Distance(shape, Vertices(shape), p); }

Bitmap RasterizeShape(const ShapeCmd& s, int padding) {
  Bitmap out;
  // Big boxes are drawn at most kMaxShapeBitmap wide; the renderer stretches them.
  const float scale = std::min({1.0f, kMaxShapeBitmap / std::max(s.size.x, 1.0f), kMaxShapeBitmap / std::max(s.size.y, 1.0f)});
  ShapeCmd shape = s;
  shape.size = s.size * scale;
  shape.radius = s.radius * scale;
  shape.outlineWidth = s.outlineWidth * scale;
  // Padding is added on each side after scaling and leaves room for the soft edge. Negative sizes
  // count as zero.
  out.width = static_cast<int>(std::ceil(std::max(shape.size.x, 0.0f))) + 2 * padding;
  out.height = static_cast<int>(std::ceil(std::max(shape.size.y, 0.0f))) + 2 * padding;
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  const std::vector<Vec2> verts = Vertices(shape);
  const Vec2 half = shape.size * 0.5f;
  const float ow = std::max(0.0f, shape.outlineWidth);
  const bool hasOutline = ow > 0 && shape.outline.a > 0;
  for (int j = 0; j < out.height; ++j) {
    // Row 0 is the top of the image while y points up, so the row index is subtracted. The added
    // 0.5 samples pixel centres.
    const float y = out.height * 0.5f - (j + 0.5f);
    // Vertical gradient: `fill` at the top, `fillBottom` at the bottom.
    Color fill = shape.fill;
    if (shape.fillBottom) {
      const float t = half.y > 0 ? Clamp01((y + half.y) / (2 * half.y)) : 1;
      fill = engine::Lerp(*shape.fillBottom, shape.fill, t);
    }
    for (int i = 0; i < out.width; ++i) {
      const Vec2 p{i + 0.5f - out.width * 0.5f, y};
      const float d = Distance(shape, verts, p);
      // Coverage is already zero from a distance of 0.5 outward, so these pixels stay transparent.
      if (d > 1) continue;
      const float shapeCov = Clamp01(0.5f - d);
      // The outline lies inside the shape: the fill starts `ow` further in, and the ring is the
      // shape coverage minus the fill coverage. With a width of 3, a pixel at d = -2 is all
      // outline and one at d = -4 all fill.
      const float fillCov = hasOutline ? Clamp01(0.5f - (d + ow)) : shapeCov;
      const float mask = MaskCoverage(shape.mask, p, shape.size);
      const float fa = fill.a * fillCov * mask;
      const float ra = hasOutline ? shape.outline.a * Clamp01(shapeCov - fillCov) * mask : 0;
      // Composites the outline over the fill. The colours below are divided by the combined alpha,
      // so the bitmap holds straight rather than premultiplied colour; the check for zero alpha
      // has to come before that division.
      const float a = ra + fa * (1 - ra);
      if (a <= 0) continue;
      const float r = (shape.outline.r * ra + fill.r * fa * (1 - ra)) / a;
      const float g = (shape.outline.g * ra + fill.g * fa * (1 - ra)) / a;
      const float b = (shape.outline.b * ra + fill.b * fa * (1 - ra)) / a;
      const size_t k = (static_cast<size_t>(j) * out.width + i) * 4;
      out.rgba[k] = static_cast<uint8_t>(std::lround(Clamp01(r) * 255));
      out.rgba[k + 1] = static_cast<uint8_t>(std::lround(Clamp01(g) * 255));
      out.rgba[k + 2] = static_cast<uint8_t>(std::lround(Clamp01(b) * 255));
      out.rgba[k + 3] = static_cast<uint8_t>(std::lround(Clamp01(a) * 255));
    }
  }
  return out;
}

}  // namespace render
