#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

// The shapes a sprite is drawn from (no art is shipped).
enum class Shape {
  kRect,
  kRounded,   // rectangle with corners of `radius`
  kEllipse,   // a circle when the box is square
  kTriangle,  // apex at the top middle
  kDiamond,
  kStar,      // `points` tips, inner radius `innerRatio` of the outer
  kHeart,
  kPill,      // rounded ends, as wide as the box is high (or the other way)
  kPolygon,   // `polygon` points in fractions of the box (0,0 bottom-left)
  kText,      // `text` centred, `textSize` of the box height, in `fill`
};

// One drawn layer of a sprite. Sizes are native pixels of the sprite.
struct SpriteLayer {
  Shape shape = Shape::kRect;
  Color fill = Color::White();
  // When set, the fill blends from `fill` at the top to this at the bottom.
  std::optional<Color> fillBottom;
  Color outline = Color::Clear();
  float outlineWidth = 0;
  float radius = 0;
  // The layer's box inside the sprite: insets from the left, top, right and
  // bottom edges, then moved by `offset`.
  float insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
  Vec2 offset{0, 0};
  float rotation = 0;  // degrees, counter-clockwise
  int points = 5;
  float innerRatio = 0.45f;
  std::vector<Vec2> polygon;
  std::string text;
  float textSize = 0.5f;
  bool bold = true;
};

// A named drawing: its native size and layers, back to front.
struct SpriteDef {
  std::string name;
  Vec2 size{100, 100};
  std::vector<SpriteLayer> layers;
  // Drawn for a name the catalogue does not know.
  bool placeholder = false;
};

// Sprite names to drawings, read from the "sprites" resource (JSON object:
// name -> drawing). A drawing is either one shape given at its top level or a
// "layers" list; "glyph" / "label" add a text on top. Example:
//   "icon_coin": { "size": [96, 96], "shape": "circle", "fill": "#FFC93C",
//                  "outline": "#C98A12", "outlineWidth": 6, "glyph": "$", "glyphColor": "#A86A00" }
class SpriteCatalogue {
 public:
  // Adds (or replaces) the drawings of a JSON text; false and `error` when the
  // text is not a JSON object. A malformed entry is skipped with an error line.
  bool LoadJson(std::string_view json, std::string* error = nullptr);
  void Add(SpriteDef def);
  const SpriteDef* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The drawing, or a magenta placeholder (the first miss of a name logs an
  // error and tells the miss handler).
  const SpriteDef& Get(std::string_view name) const;
  void SetMissHandler(std::function<void(std::string_view name)> handler) { onMiss_ = std::move(handler); }
  std::vector<std::string> Names() const;
  size_t size() const { return defs_.size(); }

 private:
  std::unordered_map<std::string, SpriteDef> defs_;
  mutable std::set<std::string, std::less<>> missing_;
  std::function<void(std::string_view)> onMiss_;
  SpriteDef placeholder_ = MakePlaceholder();
  static SpriteDef MakePlaceholder();
};

}  // namespace ui
