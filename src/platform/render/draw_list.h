#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/core/math.h"
#include "platform/ui/geometry.h"
#include "platform/ui/picture.h"

namespace render {

using engine::Color;
using engine::Vec2;
using ui::Rect;

// Everything below is in screen pixels of the logical screen, origin at the
// bottom-left, y up; angles are degrees counter-clockwise.

enum class ShapeKind { kRect, kRounded, kEllipse, kTriangle, kDiamond, kStar, kHeart, kPill, kPolygon };

// Hides part of a shape for progress bars and cool-downs.
struct FillMask {
  enum class Kind { kNone, kHorizontal, kVertical, kRadial360 };
  Kind kind = Kind::kNone;
  float amount = 1;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int origin = 0;
  bool clockwise = true;
  bool operator==(const FillMask&) const = default;
};

struct ShapeCmd {
  ShapeKind kind = ShapeKind::kRect;
  Vec2 center;
  Vec2 size;
  float rotation = 0;
  Color fill = Color::White();
  // When set, the fill blends from `fill` at the top to this at the bottom.
  std::optional<Color> fillBottom;
  Color outline = Color::Clear();
  float outlineWidth = 0;
  float radius = 0;
  int points = 5;
  float innerRatio = 0.45f;
  // kPolygon (and triangles from points): fractions of the box, (0,0) bottom-left.
  std::vector<Vec2> polygon;
  FillMask mask;
  // Multiplied in at draw time, so a fade does not redraw the shape.
  float alpha = 1;
};

struct TextCmd {
  std::string text;
  // The box the text sits in (before rotation about its centre).
  Rect box;
  float rotation = 0;
  float size = 40;
  bool bold = false;
  Color color = Color::White();
  // 0 left / 1 centre / 2 right; 0 top / 1 middle / 2 bottom.
  int halign = 1;
  int valign = 1;
  // A rim around each glyph drawn behind the text.
  Color outline = Color::Clear();
  float outlineWidth = 0;
  bool clip = false;
  float alpha = 1;
};

struct ImageCmd {
  std::shared_ptr<const ui::Picture> picture;
  Vec2 center;
  Vec2 size;
  float rotation = 0;
  Color tint = Color::White();
  // Part of the picture, in fractions with (0,0) bottom-left.
  Rect uv{0, 0, 1, 1};
  float alpha = 1;
};

struct PushClipCmd {
  Rect rect;
};
struct PopClipCmd {};

using DrawCommand = std::variant<ShapeCmd, TextCmd, ImageCmd, PushClipCmd, PopClipCmd>;

// One frame's drawing, back to front. The engine fills it (render::BuildFrame)
// and a renderer draws it; tests read it directly.
class DrawList {
 public:
  explicit DrawList(int width = 1080, int height = 1920) : width_(width), height_(height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  void Reset(int width, int height);
  Color background = Color::Bytes(30, 36, 52);

  // Multiplied into the alpha of everything added until the matching pop.
  void PushAlpha(float alpha);
  void PopAlpha();
  float alpha() const { return alphaStack_.empty() ? 1.0f : alphaStack_.back(); }

  void Add(ShapeCmd shape);
  void Add(TextCmd text);
  void Add(ImageCmd image);
  // Clip rectangles nest: each is cut by the ones around it.
  void PushClip(const Rect& rect);
  void PopClip();

  void FillRect(const Rect& r, Color fill);
  void StrokeRect(const Rect& r, Color outline, float width);
  void RoundedRect(const Rect& r, float radius, Color fill, Color outline = Color::Clear(), float outlineWidth = 0);
  void Circle(Vec2 center, float radius, Color fill, Color outline = Color::Clear(), float outlineWidth = 0);
  void Ellipse(Vec2 center, Vec2 size, Color fill, Color outline = Color::Clear(), float outlineWidth = 0);
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Color fill);
  void Polygon(std::span<const Vec2> points, Color fill, Color outline = Color::Clear(), float outlineWidth = 0);
  void Line(Vec2 from, Vec2 to, float width, Color color);
  void Text(std::string text, const Rect& box, float size, Color color, int halign = 1, int valign = 1,
            bool bold = false);
  void Image(std::shared_ptr<const ui::Picture> picture, const Rect& box, Color tint = Color::White());

  const std::vector<DrawCommand>& commands() const { return commands_; }
  size_t size() const { return commands_.size(); }
  void Clear();

 private:
  int width_, height_;
  std::vector<float> alphaStack_;
  std::vector<DrawCommand> commands_;
  int clipDepth_ = 0;
};

}  // namespace render
