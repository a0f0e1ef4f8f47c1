/*
 * Turns a JSON text into named drawings built from shape layers, and hands them out by name.
 * LoadJson passes each entry through ReadSprite, which builds layers with ReadLayer and
 * ReadTextOnTop on top of the small field readers. A reader that meets a bad value throws, and
 * LoadJson catches it per entry, so one bad drawing does not stop the rest. Lookups that must
 * return something go through Get, which falls back to a built-in placeholder and remembers which
 * names it has already reported.
 */
#include "platform/ui/sprites.h"

#include <algorithm>

#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/ui/colors.h"

namespace ui {
namespace {

using json = engine::Json;

// The match is exact and case-sensitive; an unknown name gives nullopt, which ReadLayer turns into
// an error.
std::optional<Shape> ShapeFromName(std::string_view name) {
  if (name == "rect") return Shape::kRect;
  if (name == "rounded") return Shape::kRounded;
  if (name == "circle" || name == "ellipse") return Shape::kEllipse;
  if (name == "triangle") return Shape::kTriangle;
  if (name == "diamond") return Shape::kDiamond;
  if (name == "star") return Shape::kStar;
  if (name == "heart") return Shape::kHeart;
  if (name == "pill") return Shape::kPill;
  if (name == "polygon") return Shape::kPolygon;
  if (name == "text") return Shape::kText;
  return std::nullopt;
}

// Reading errors carry the field name, so a bad catalogue entry says where.
struct BadField {
  // Holds the field's message only; LoadJson puts the sprite name in front when it logs.
  std::string what;
};

// The fallback stands in for an absent key only. A key that is present with a bad value, null
// included, throws, so a typo is reported instead of silently drawn in the default colour.
Color ColorField(const json& j, const char* key, Color fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_string()) throw BadField{std::string(key) + " is not a colour text"};
  auto c = ParseColor(v.get<std::string>());
  if (!c) throw BadField{std::string(key) + " \"" + v.get<std::string>() + "\" is not a colour"};
  return *c;
}

float NumberField(const json& j, const char* key, float fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_number()) throw BadField{std::string(key) + " is not a number"};
  return v.get<float>();
}

Vec2 PairField(const json& j, const char* key, Vec2 fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
    throw BadField{std::string(key) + " is not a pair of numbers"};
  }
  return {v[0].get<float>(), v[1].get<float>()};
}

// Reads one layer object; keys that are absent keep the defaults of SpriteLayer or the ones given
// here.
SpriteLayer ReadLayer(const json& j) {
  SpriteLayer layer;
  if (j.contains("shape")) {
    if (!j["shape"].is_string()) throw BadField{"shape is not a text"};
    auto shape = ShapeFromName(j["shape"].get<std::string>());
    if (!shape) throw BadField{"unknown shape \"" + j["shape"].get<std::string>() + "\""};
    layer.shape = *shape;
  }
  layer.fill = ColorField(j, "fill", layer.fill);
  // Set only when the key is there, because a set value is what turns the blend on.
  if (j.contains("fillBottom")) layer.fillBottom = ColorField(j, "fillBottom", layer.fill);
  layer.outline = ColorField(j, "outline", layer.outline);
  layer.outlineWidth = NumberField(j, "outlineWidth", 0);
  layer.radius = NumberField(j, "radius", 0);
  if (j.contains("inset")) {
    const json& v = j["inset"];
    if (v.is_number()) {
      // One number insets all four edges alike.
      layer.insetLeft = layer.insetTop = layer.insetRight = layer.insetBottom = v.get<float>();
    } else if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
      layer.insetLeft = v[0].get<float>();
      layer.insetTop = v[1].get<float>();
      layer.insetRight = v[2].get<float>();
      layer.insetBottom = v[3].get<float>();
    } else {
      throw BadField{"inset is neither a number nor [left, top, right, bottom]"};
    }
  }
  layer.offset = PairField(j, "offset", {0, 0});
  layer.rotation = NumberField(j, "rotation", 0);
  const float points = NumberField(j, "points", 5);
  // Star points: a drawing needs a handful; anything else is a typo (and a
  // float far outside int's range must not be converted).
  if (!(points >= 3 && points <= 64)) throw BadField{"points must be between 3 and 64"};
  // The fraction is dropped: 5.7 passes the range test and gives 5 points.
  layer.points = static_cast<int>(points);
  layer.innerRatio = NumberField(j, "inner", layer.innerRatio);
  if (j.contains("polygon")) {
    const json& v = j["polygon"];
    if (!v.is_array() || v.size() < 3) throw BadField{"polygon needs at least three points"};
    for (const json& p : v) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
        throw BadField{"polygon point is not a pair of numbers"};
      }
      layer.polygon.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    // A point list alone is enough to make a polygon; an explicit "shape" wins over it.
    if (!j.contains("shape")) layer.shape = Shape::kPolygon;
  }
  // Catches "shape": "polygon" given without a point list, which the check above never sees.
  if (layer.shape == Shape::kPolygon && layer.polygon.size() < 3) throw BadField{"polygon needs at least three points"};
  if (j.contains("text")) {
    if (!j["text"].is_string()) throw BadField{"text is not a text"};
    layer.text = j["text"].get<std::string>();
  }
  layer.textSize = NumberField(j, "textSize", layer.textSize);
  // A value that is not a boolean makes get throw json::exception, not BadField; LoadJson has a
  // second handler for that.
  if (j.contains("bold")) layer.bold = j["bold"].get<bool>();
  return layer;
}

// "glyph" (a symbol, large) and "label" (a word, smaller) are text layers on top.
void ReadTextOnTop(const json& j, const char* key, float defaultSize, SpriteDef& def) {
  if (!j.contains(key)) return;
  if (!j[key].is_string()) throw BadField{std::string(key) + " is not a text"};
  SpriteLayer layer;
  layer.shape = Shape::kText;
  layer.text = j[key].get<std::string>();
  // The companion keys are built from the base name: "glyph" reads "glyphColor", "glyphSize",
  // "glyphOffset" and "glyphBold".
  const std::string base(key);
  layer.fill = ColorField(j, (base + "Color").c_str(), Color::White());
  layer.textSize = NumberField(j, (base + "Size").c_str(), defaultSize);
  layer.offset = PairField(j, (base + "Offset").c_str(), {0, 0});
  if (j.contains(base + "Bold")) layer.bold = j[base + "Bold"].get<bool>();
  def.layers.push_back(std::move(layer));
}

// A "layers" list takes precedence over a shape at the top level. With neither, the drawing has
// only its glyph and label, if given.
SpriteDef ReadSprite(const std::string& name, const json& j) {
  if (!j.is_object()) throw BadField{"the drawing is not an object"};
  SpriteDef def;
  def.name = name;
  def.size = PairField(j, "size", def.size);
  if (def.size.x <= 0 || def.size.y <= 0) throw BadField{"size must be positive"};
  if (j.contains("layers")) {
    if (!j["layers"].is_array()) throw BadField{"layers is not a list"};
    for (const json& layer : j["layers"]) def.layers.push_back(ReadLayer(layer));
  } else if (j.contains("shape") || j.contains("polygon")) {
    // The sprite object itself is read as the layer, so "fill" or "outline" may stand right beside
    // "size".
    def.layers.push_back(ReadLayer(j));
  }
  // Layers are drawn back to front, so the label lies over the glyph and both lie over the shapes.
  ReadTextOnTop(j, "glyph", 0.6f, def);
  ReadTextOnTop(j, "label", 0.36f, def);
  return def;
}

}  // namespace

// Static because it initialises the placeholder_ member while the catalogue is still being
// constructed. The mark is pushed after the box so that it is drawn over it.
SpriteDef SpriteCatalogue::MakePlaceholder() {
  SpriteDef def;
  def.name = "(missing)";
  def.placeholder = true;
  SpriteLayer box;
  box.fill = Color::Bytes(255, 0, 255);
  box.outline = Color::Bytes(90, 0, 90);
  box.outlineWidth = 6;
  def.layers.push_back(box);
  SpriteLayer mark;
  mark.shape = Shape::kText;
  mark.text = "?";
  mark.fill = Color::White();
  mark.textSize = 0.6f;
  def.layers.push_back(mark);
  return def;
}

// Returns true even when some or all entries were skipped; false means only that the text as a
// whole was unusable.
bool SpriteCatalogue::LoadJson(std::string_view text, std::string* error) {
  // The last argument turns parse exceptions off, so broken text comes back as a discarded value.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    if (error) *error = "the sprite catalogue is not a JSON object";
    return false;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (!it.key().empty() && it.key()[0] == '_') continue;  // "_comment" and friends
    try {
      // Add runs only after the whole entry has been read, so a bad entry leaves an earlier
      // drawing of the same name untouched.
      Add(ReadSprite(it.key(), it.value()));
    } catch (const BadField& bad) {
      engine::Log::Error(engine::Log::Line("Sprite \"", it.key(), "\": ", bad.what));
    } catch (const json::exception& e) {
      engine::Log::Error(engine::Log::Line("Sprite \"", it.key(), "\": ", e.what()));
    }
  }
  return true;
}

void SpriteCatalogue::Add(SpriteDef def) {
  // The key is copied out first because def is moved from in the next statement.
  std::string name = def.name;
  defs_.insert_or_assign(std::move(name), std::move(def));
}

// The pointer leads into the map: a later Add of the same name changes the drawing behind it.
const SpriteDef* SpriteCatalogue::Find(std::string_view name) const {
  auto it = defs_.find(std::string(name));
  return it == defs_.end() ? nullptr : &it->second;
}

const SpriteDef& SpriteCatalogue::Get(std::string_view name) const {
  if (const SpriteDef* def = Find(name)) return *def;
  if (missing_.find(name) == missing_.end()) {
    // Recorded before the handler runs, so a handler that asks for the same name gets the
    // placeholder instead of being called again.
    missing_.emplace(name);
    if (onMiss_) onMiss_(name);
    engine::Log::Error(engine::Log::Line("No sprite \"", name, "\" in the sprite catalogue; drawing a placeholder"));
  }
  return placeholder_;
}

std::vector<std::string> SpriteCatalogue::Names() const {
  std::vector<std::string> names;
  names.reserve(defs_.size());
  for (const auto& [name, def] : defs_) names.push_back(name);
  // The map has no defined order; sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ui
