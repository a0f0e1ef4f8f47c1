/*
 * Turns rectangles, ellipses, polygons, lines, text and pictures into one flat, ordered list of
 * draw commands. The shape helpers fill a command struct and hand it to Add, which multiplies in
 * the current group alpha and appends it, so call order is paint order. Alpha levels leave no
 * command of their own, while clip pushes and pops are recorded and have to be replayed in
 * sequence.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

void DrawList::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  Clear();
}

// Open alpha and clip levels are dropped along with the commands, so an unbalanced push cannot
// leak into the next frame. The background colour is kept.
void DrawList::Clear() {
  commands_.clear();
  alphaStack_.clear();
  clipDepth_ = 0;
}

// The stack stores running products: pushing 0.5 and then 0.4 leaves 0.2 on top, so alpha() reads
// one entry and a pop restores the outer level.
void DrawList::PushAlpha(float a) { alphaStack_.push_back(alpha() * a); }

void DrawList::PopAlpha() {
  if (!alphaStack_.empty()) alphaStack_.pop_back();
}

void DrawList::Add(ShapeCmd shape) {
  shape.alpha *= alpha();
  commands_.emplace_back(std::move(shape));
}

void DrawList::Add(TextCmd text) {
  text.alpha *= alpha();
  commands_.emplace_back(std::move(text));
}

void DrawList::Add(ImageCmd image) {
  image.alpha *= alpha();
  commands_.emplace_back(std::move(image));
}

void DrawList::PushClip(const Rect& rect) {
  ++clipDepth_;
  commands_.emplace_back(PushClipCmd{rect});
}

void DrawList::PopClip() {
  // An unmatched pop is dropped, so the list never closes more clips than it opened.
  if (clipDepth_ == 0) return;
  --clipDepth_;
  commands_.emplace_back(PopClipCmd{});
}

void DrawList::FillRect(const Rect& r, Color fill) {
  ShapeCmd s;
  s.center = r.center();
  s.size = r.size();
  s.fill = fill;
  Add(std::move(s));
}

void DrawList::StrokeRect(const Rect& r, Color outline, float width) {
  ShapeCmd s;
  s.center = r.center();
  s.size = r.size();
  // A new ShapeCmd is filled white, so the fill has to be cleared to leave just the outline.
  s.fill = Color::Clear();
  s.outline = outline;
  s.outlineWidth = width;
  Add(std::move(s));
}

void DrawList::RoundedRect(const Rect& r, float radius, Color fill, Color outline, float outlineWidth) {
  ShapeCmd s;
  s.kind = ShapeKind::kRounded;
  s.center = r.center();
  s.size = r.size();
  s.radius = radius;
  s.fill = fill;
  s.outline = outline;
  s.outlineWidth = outlineWidth;
  Add(std::move(s));
}

void DrawList::Circle(Vec2 center, float radius, Color fill, Color outline, float outlineWidth) {
  Ellipse(center, {radius * 2, radius * 2}, fill, outline, outlineWidth);
}

void DrawList::Ellipse(Vec2 center, Vec2 size, Color fill, Color outline, float outlineWidth) {
  ShapeCmd s;
  s.kind = ShapeKind::kEllipse;
  s.center = center;
  s.size = size;
  s.fill = fill;
  s.outline = outline;
  s.outlineWidth = outlineWidth;
  Add(std::move(s));
}

void DrawList::Triangle(Vec2 a, Vec2 b, Vec2 c, Color fill) {
  const Vec2 points[3] = {a, b, c};
  Polygon(points, fill);
}

void DrawList::Polygon(std::span<const Vec2> points, Color fill, Color outline, float outlineWidth) {
  if (points.size() < 3) return;
  Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 mx{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (Vec2 p : points) {
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  ShapeCmd s;
  s.kind = ShapeKind::kPolygon;
  s.center = (mn + mx) * 0.5f;
  // The floor of 1 keeps the divisions below from dividing by zero when the points lie on a
  // horizontal or vertical line.
  s.size = {std::max(mx.x - mn.x, 1.0f), std::max(mx.y - mn.y, 1.0f)};
  // Points (10,20), (30,20), (10,60) give size 20x40, centre (20,40) and fractions (0,0), (1,0),
  // (0,1).
  for (Vec2 p : points) s.polygon.push_back({(p.x - mn.x) / s.size.x, (p.y - mn.y) / s.size.y});
  s.fill = fill;
  s.outline = outline;
  s.outlineWidth = outlineWidth;
  Add(std::move(s));
}

void DrawList::Line(Vec2 from, Vec2 to, float width, Color color) {
  const Vec2 d = to - from;
  ShapeCmd s;
  s.kind = ShapeKind::kPill;
  s.center = (from + to) * 0.5f;
  // The extra width gives each round cap half a width beyond its endpoint: (0,0) to (30,40) at
  // width 4 becomes a 54x4 pill.
  s.size = {d.Length() + width, width};
  s.rotation = std::atan2(d.y, d.x) / engine::kDeg2Rad;
  s.fill = color;
  Add(std::move(s));
}

void DrawList::Text(std::string text, const Rect& box, float size, Color color, int halign, int valign, bool bold) {
  TextCmd t;
  t.text = std::move(text);
  t.box = box;
  t.size = size;
  t.color = color;
  t.halign = halign;
  t.valign = valign;
  t.bold = bold;
  Add(std::move(t));
}

void DrawList::Image(std::shared_ptr<const ui::Picture> picture, const Rect& box, Color tint) {
  ImageCmd i;
  i.picture = std::move(picture);
  i.center = box.center();
  i.size = box.size();
  i.tint = tint;
  Add(std::move(i));
}

}  // namespace render
