/*
 * Turns a layered sprite into shape and text commands appended to a draw list, in the order of its
 * layers. A layer's insets are cut from the paint box, the offset of its centre is mirrored and
 * then rotated about the sprite's centre, and its colours are tinted or replaced by the solid
 * colour. A flip is carried out through the centre, rotation, polygon points, gradient colours and
 * mask of a command, so a new shape kind needs a way to be mirrored through these.
 */
#include "platform/render/sprite_paint.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/geometry.h"

namespace render {
namespace {

ShapeKind KindOf(ui::Shape shape) {
  switch (shape) {
    case ui::Shape::kRect:
      return ShapeKind::kRect;
    case ui::Shape::kRounded:
      return ShapeKind::kRounded;
    case ui::Shape::kEllipse:
      return ShapeKind::kEllipse;
    case ui::Shape::kTriangle:
      return ShapeKind::kTriangle;
    case ui::Shape::kDiamond:
      return ShapeKind::kDiamond;
    case ui::Shape::kStar:
      return ShapeKind::kStar;
    case ui::Shape::kHeart:
      return ShapeKind::kHeart;
    case ui::Shape::kPill:
      return ShapeKind::kPill;
    // PaintSprite deals with text layers before it calls this, so kText is listed to complete the
    // switch.
    case ui::Shape::kPolygon:
    case ui::Shape::kText:
      return ShapeKind::kPolygon;
  }
  return ShapeKind::kRect;
}

Vec2 Rotate(Vec2 v, float degrees) {
  const float r = degrees * engine::kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// A half turn of the mask this returns is the given mask mirrored top to
// bottom.
FillMask MirroredLeftToRight(FillMask m) {
  // A horizontal origin of 0 becomes 1. A radial origin of 1 swaps with 3 while 0 and 2 stay, and
  // the sweep reverses because a mirror turns clockwise into anticlockwise.
  switch (m.kind) {
    case FillMask::Kind::kHorizontal:
      m.origin = 1 - m.origin;
      break;
    case FillMask::Kind::kRadial360:
      if (m.origin == 1 || m.origin == 3) m.origin = 4 - m.origin;
      m.clockwise = !m.clockwise;
      break;
    case FillMask::Kind::kVertical:
    case FillMask::Kind::kNone:
      break;
  }
  return m;
}

}  // namespace

void PaintSprite(const ui::SpriteDef& def, const SpritePaint& p, DrawList& out) {
  if (p.size.x <= 0 || p.size.y <= 0) return;
  // Stretching 100 by 50 to 200 by 200 gives sx 2 and sy 4; radii and outlines take the smaller,
  // 2, so they stay even on both axes.
  const float sx = p.sliced ? p.unitScale : p.size.x / def.size.x;
  const float sy = p.sliced ? p.unitScale : p.size.y / def.size.y;
  const float s = std::min(sx, sy);
  // One mirror reverses the sense of a layer's own rotation; two together amount to a half turn
  // and leave it as it was.
  const bool mirrored = p.flipX != p.flipY;
  for (const ui::SpriteLayer& layer : def.layers) {
    // The layer's box in the paint box, from its bottom-left corner.
    const float x0 = layer.insetLeft * sx, x1 = p.size.x - layer.insetRight * sx;
    const float y0 = layer.insetBottom * sy, y1 = p.size.y - layer.insetTop * sy;
    if (x1 <= x0 || y1 <= y0) continue;
    // In a box 100 wide at scale 1, a left inset of 20 alone puts the layer's centre at 60, an
    // offset of 10.
    Vec2 offset{(x0 + x1) * 0.5f - p.size.x * 0.5f + layer.offset.x * sx,
                (y0 + y1) * 0.5f - p.size.y * 0.5f + layer.offset.y * sy};
    // Mirrored before the rotation below, so a flip acts along the sprite's own axes.
    if (p.flipX) offset.x = -offset.x;
    if (p.flipY) offset.y = -offset.y;
    const Vec2 center = p.center + Rotate(offset, p.rotation);
    const float rotation = p.rotation + (mirrored ? -layer.rotation : layer.rotation);
    const Vec2 size{x1 - x0, y1 - y0};
    // A solid colour keeps the layer's transparency: alpha 0.5 over a layer of 0.5 gives 0.25.
    const Color fill = p.solid ? ui::WithAlpha(*p.solid, p.solid->a * layer.fill.a) : ui::Multiply(layer.fill, p.tint);

    if (layer.shape == ui::Shape::kText) {
      if (layer.text.empty()) continue;
      TextCmd t;
      t.text = layer.text;
      t.box = {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
      t.rotation = rotation;
      t.size = std::max(1.0f, layer.textSize * size.y);
      t.bold = layer.bold;
      t.color = fill;
      t.alpha = p.alpha;
      if (layer.outlineWidth > 0 && !p.solid) {
        t.outline = ui::Multiply(layer.outline, p.tint);
        t.outlineWidth = layer.outlineWidth * s;
      }
      out.Add(std::move(t));
      continue;
    }

    ShapeCmd cmd;
    cmd.kind = KindOf(layer.shape);
    cmd.center = center;
    cmd.size = size;
    // These shapes are symmetric left to right but not top to bottom:
    // mirrored top to bottom, one is turned half round instead (a polygon
    // mirrors its points below).
    const bool halfTurn = p.flipY && (layer.shape == ui::Shape::kTriangle || layer.shape == ui::Shape::kStar ||
                                      layer.shape == ui::Shape::kHeart);
    cmd.rotation = halfTurn ? rotation + 180 : rotation;
    cmd.fill = fill;
    if (layer.fillBottom && !p.solid) {
      cmd.fillBottom = ui::Multiply(*layer.fillBottom, p.tint);
      // The half turn already brings the bottom colour up.
      if (p.flipY && !halfTurn) std::swap(cmd.fill, *cmd.fillBottom);
    }
    cmd.outline = p.solid ? ui::WithAlpha(*p.solid, p.solid->a * layer.outline.a) : ui::Multiply(layer.outline, p.tint);
    cmd.outlineWidth = layer.outlineWidth * s;
    cmd.radius = layer.radius * s;
    cmd.points = layer.points;
    cmd.innerRatio = layer.innerRatio;
    cmd.polygon = layer.polygon;
    if (p.flipX || p.flipY) {
      // The points are fractions of the box, so 0.2 mirrors to 0.8; this changes the command's
      // copy, not the sprite.
      for (Vec2& v : cmd.polygon) {
        if (p.flipX) v.x = 1 - v.x;
        if (p.flipY) v.y = 1 - v.y;
      }
    }
    cmd.mask = halfTurn ? MirroredLeftToRight(p.mask) : p.mask;
    cmd.alpha = p.alpha;
    out.Add(std::move(cmd));
  }
}

}  // namespace render
