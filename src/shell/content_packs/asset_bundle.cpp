/*
 * Turns the bytes of a content pack into shared, typed assets and builds UI objects from its
 * templates. Decode has the format reader split the bytes into entries, decodes pictures and
 * skeletons into a table, then decodes templates, whose references are looked up in that table.
 * Helpers report bad content by throwing DecodeError, which Decode turns into a null result with a
 * message. Instantiate later walks a decoded node tree and creates objects from it, while Sprite
 * links a picture to the UI's catalogue by name.
 */
#include "shell/content_packs/asset_bundle.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/anim/skeleton_animation.h"
#include "platform/anim/skeleton_data.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/core/object.h"
#include "platform/ui/colors.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace shell {
namespace {

using json = engine::Json;

// No drawing, skeleton or template needs more; anything beyond is refused
// before the sprite and skeleton readers see it, so none of them converts an
// out-of-range number or walks an absurdly deep document.
constexpr double kMaxMagnitude = 1e6;
// The root counts as level 1, so a value inside 32 nested containers sits at level 33 and is
// refused.
constexpr size_t kMaxJsonDepth = 32;

struct DecodeError {
  std::string what;
};

// Parses an entry's JSON and checks its every number and its depth, without
// recursion (the document is hostile until proven otherwise).
json ParseEntry(const PackEntry& entry) {
  // With exceptions switched off, a syntax error yields a discarded value, which the next line
  // tests.
  json root = json::parse(entry.bytes, nullptr, false);
  if (root.is_discarded()) throw DecodeError{"not JSON"};
  // The stack points into `root`, which must not be changed while the walk runs.
  std::vector<std::pair<const json*, size_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxJsonDepth) throw DecodeError{"nested too deeply"};
    if (node->is_number()) {
      const double value = node->get<double>();
      // The limit itself passes: 1000000 and -1000000 are accepted, 1000001 is not.
      if (!std::isfinite(value) || std::fabs(value) > kMaxMagnitude) throw DecodeError{"a number is out of range"};
    } else if (node->is_structured()) {
      for (const json& child : *node) stack.emplace_back(&child, depth + 1);
    }
  }
  if (!root.is_object()) throw DecodeError{"not a JSON object"};
  return root;
}

std::string AssetName(std::string_view packName, std::string_view path) {
  return "AssetBundle/" + std::string(packName) + "/" + std::string(path);
}

std::shared_ptr<const TextureAsset> DecodeSprite(std::string_view packName, const PackEntry& entry) {
  const std::string name = AssetName(packName, entry.path);
  ui::SpriteCatalogue reader;
  // The reader takes a catalogue, so the entry is wrapped as one with a single member, keyed by
  // the full asset name. Finding that name afterwards is the test that the entry was a drawing.
  reader.LoadJson(json{{name, ParseEntry(entry)}}.dump());
  const ui::SpriteDef* drawing = reader.Find(name);
  if (!drawing) throw DecodeError{"not a sprite drawing"};
  return std::make_shared<const TextureAsset>(entry.path, *drawing);
}

std::shared_ptr<const SkeletonAsset> DecodeSkeleton(std::string_view packName, const PackEntry& entry) {
  const std::string name = AssetName(packName, entry.path);
  std::string error;
  auto set = anim::SkeletonDataSet::Parse(json{{"skeletons", {{name, ParseEntry(entry)}}}}.dump(), &error);
  if (!set) throw DecodeError{"not skeleton data: " + error};
  return std::make_shared<const SkeletonAsset>(entry.path, set->Find(name));
}

using AssetTable = std::map<std::string, std::shared_ptr<const PackAsset>, std::less<>>;

// A missing key gives the fallback, but a key that is present must hold exactly two numbers; even
// a null value throws.
engine::Vec2 PairOf(const json& j, const char* key, engine::Vec2 fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j[key];
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
    throw DecodeError{std::string(key) + " is not a pair of numbers"};
  }
  return {v[0].get<float>(), v[1].get<float>()};
}

// A missing key means no reference and gives nullptr. A path that exists but holds another kind
// fails the cast and throws the same error as an absent path, so a node cannot use a skeleton as
// its picture.
template <typename Asset>
std::shared_ptr<const Asset> Reference(const json& j, const char* key, const AssetTable& assets) {
  if (!j.contains(key)) return nullptr;
  if (!j[key].is_string()) throw DecodeError{std::string(key) + " is not a path"};
  const std::string path = j[key].get<std::string>();
  auto it = assets.find(path);
  auto asset = it == assets.end() ? nullptr : std::dynamic_pointer_cast<const Asset>(it->second);
  if (!asset) throw DecodeError{std::string(key) + " \"" + path + "\" is not in the pack"};
  return asset;
}

TemplateAsset::Node ReadNode(const json& j, const AssetTable& assets, int depth, size_t& nodes) {
  if (!j.is_object()) throw DecodeError{"a template node is not an object"};
  if (depth > TemplateAsset::kMaxDepth) throw DecodeError{"the template is nested too deeply"};
  // `nodes` is one counter shared by the whole tree, so the limit covers all branches together:
  // the 256th node is accepted and the 257th throws. Both limits are tested before the children
  // are read, which bounds the recursion.
  if (++nodes > TemplateAsset::kMaxNodes) throw DecodeError{"the template has too many nodes"};
  TemplateAsset::Node node;
  // A value of the wrong type makes the JSON library throw its own exception; Decode catches that
  // separately from DecodeError.
  node.name = j.value("name", std::string("Node"));
  node.position = PairOf(j, "position", node.position);
  node.size = PairOf(j, "size", node.size);
  node.scale = PairOf(j, "scale", node.scale);
  node.rotation = j.value("rotation", 0.0f);
  if (j.contains("color")) {
    auto color = j["color"].is_string() ? ui::ParseColor(j["color"].get<std::string>()) : std::nullopt;
    if (!color) throw DecodeError{"color is not a colour"};
    node.color = *color;
  }
  node.sprite = Reference<TextureAsset>(j, "sprite", assets);
  node.skeleton = Reference<SkeletonAsset>(j, "skeleton", assets);
  node.animation = j.value("animation", std::string());
  node.loop = j.value("loop", true);
  if (j.contains("children")) {
    if (!j["children"].is_array()) throw DecodeError{"children is not a list"};
    for (const json& child : j["children"]) node.children.push_back(ReadNode(child, assets, depth + 1, nodes));
  }
  return node;
}

std::shared_ptr<const TemplateAsset> DecodeTemplate(const PackEntry& entry, const AssetTable& assets) {
  size_t nodes = 0;
  return std::make_shared<const TemplateAsset>(entry.path, ReadNode(ParseEntry(entry), assets, 1, nodes));
}

// Creates the node's object, then its children under it, depth first. The recursion needs no limit
// of its own because ReadNode has already bounded the tree. The colour is applied only to a
// picture, so it has no effect on a node without one.
engine::Object* Build(engine::Engine& engine, const TemplateAsset::Node& node, engine::Object* parent,
                      ui::SpriteCatalogue& sprites) {
  engine::Object* object = engine.CreateObject(node.name, parent);
  object->SetLocalScale({node.scale.x, node.scale.y, 1});
  object->SetLocalRotation(node.rotation);
  object->AddComponentWith<ui::RectTransform>([&](ui::RectTransform& rect) {
    rect.Place({0.5f, 0.5f}, node.size, node.position);
  });
  if (node.sprite) {
    // The reference stays valid after the temporary Sprite is gone: the string belongs to the
    // texture, which the node keeps alive.
    const std::string& name = Sprite::Create(node.sprite).RegisterWith(sprites);
    object->AddComponentWith<ui::Image>([&](ui::Image& image) {
      image.sprite = name;
      image.color = node.color;
    });
  }
  if (node.skeleton) {
    auto* skeleton = object->AddComponentWith<anim::SkeletonGraphic>([&](anim::SkeletonGraphic& graphic) {
      graphic.startingAnimation = node.animation;
      graphic.startingLoop = node.loop;
    });
    skeleton->SetSkeletonData(node.skeleton->data());
  }
  for (const TemplateAsset::Node& child : node.children) Build(engine, child, object, sprites);
  return object;
}

}  // namespace

engine::Object* TemplateAsset::Instantiate(engine::Engine& engine, engine::Object* parent) const {
  engine::Engine::BuildScope scope(engine);
  return Build(engine, root_, parent, ui::UiSystem::Of(engine).sprites());
}

Sprite Sprite::Create(std::shared_ptr<const TextureAsset> texture) {
  Sprite sprite;
  // The size must be read before the next line moves `texture` away; in the other order this would
  // dereference a null pointer.
  sprite.rect = {0, 0, texture->width(), texture->height()};
  sprite.texture = std::move(texture);
  return sprite;
}

const std::string& Sprite::RegisterWith(ui::SpriteCatalogue& catalogue) const {
  // A drawing already registered under this name is left in place, so showing one picture many
  // times adds it once.
  if (!catalogue.Has(name())) catalogue.Add(texture->drawing());
  return name();
}

std::shared_ptr<const AssetBundle> AssetBundle::Decode(std::string_view packName, std::string_view bytes,
                                                       std::string* error) {
  std::string formatError;
  auto pack = ContentPackFormat::Read(bytes, &formatError);
  if (!pack) {
    if (error) *error = formatError;
    return nullptr;
  }
  auto bundle = std::make_shared<AssetBundle>();
  bundle->name_ = packName;
  // Names the entry being decoded in the error message. It is set before each decode call, so it
  // is not null in either handler.
  const PackEntry* current = nullptr;
  try {
    // Pictures and skeletons first: templates point at them.
    for (const PackEntry& entry : pack->entries) {
      current = &entry;
      if (entry.kind == PackEntryKind::kSprite) bundle->assets_[entry.path] = DecodeSprite(packName, entry);
      if (entry.kind == PackEntryKind::kSkeleton) bundle->assets_[entry.path] = DecodeSkeleton(packName, entry);
    }
    // A second pass lets a template stand before its pictures in the file and still find them.
    for (const PackEntry& entry : pack->entries) {
      current = &entry;
      if (entry.kind == PackEntryKind::kTemplate) bundle->assets_[entry.path] = DecodeTemplate(entry, bundle->assets_);
    }
  } catch (const DecodeError& e) {
    if (error) *error = current->path + ": " + e.what;
    // The partly filled bundle is dropped here, so the caller gets either a complete pack or
    // nullptr.
    return nullptr;
  } catch (const json::exception& e) {
    if (error) *error = current->path + ": " + e.what();
    return nullptr;
  }
  return bundle;
}

std::shared_ptr<const AssetBundle> AssetBundle::LoadFromFile(std::string_view packName,
                                                             const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (ec || size > ContentPackFormat::kMaxPackBytes) {
    if (error) *error = ec ? "cannot read " + path.string() : "larger than a pack may be";
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  // A file that became shorter since it was measured fails this read instead of leaving zero bytes
  // at the end.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    if (error) *error = "cannot read " + path.string();
    return nullptr;
  }
  return Decode(packName, bytes, error);
}

std::shared_ptr<const PackAsset> AssetBundle::LoadAsset(std::string_view path) const {
  auto it = assets_.find(path);
  return it == assets_.end() ? nullptr : it->second;
}

std::vector<std::string> AssetBundle::paths() const {
  std::vector<std::string> out;
  // The paths come out in sorted order, because the map is keyed by them.
  for (const auto& [path, _] : assets_) out.push_back(path);
  return out;
}

}  // namespace shell
