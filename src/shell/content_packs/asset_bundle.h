#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/math.h"
#include "platform/ui/geometry.h"
#include "platform/ui/sprites.h"
#include "shell/content_packs/content_pack_format.h"

namespace anim {
class SkeletonData;
}

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace shell {

// One object loaded from a pack. Shared and never changed once made, so a
// caller may keep it after the pack is closed.
class PackAsset {
 public:
  PackAsset(std::string path, PackEntryKind kind) : path_(std::move(path)), kind_(kind) {}
  virtual ~PackAsset() = default;
  PackAsset(const PackAsset&) = delete;
  PackAsset& operator=(const PackAsset&) = delete;

  const std::string& path() const { return path_; }
  PackEntryKind kind() const { return kind_; }

 private:
  std::string path_;
  PackEntryKind kind_;
};

// A picture: a sprite drawing (no art is shipped, so a picture is a drawing of
// shapes). Its drawing is named "AssetBundle/<packName>/<path>", the name the
// UI's sprite catalogue knows it by once a view shows it.
class TextureAsset final : public PackAsset {
 public:
  TextureAsset(std::string path, ui::SpriteDef drawing)
      : PackAsset(std::move(path), PackEntryKind::kSprite), drawing_(std::move(drawing)) {}

  const ui::SpriteDef& drawing() const { return drawing_; }
  const std::string& spriteName() const { return drawing_.name; }
  float width() const { return drawing_.size.x; }
  float height() const { return drawing_.size.y; }

 private:
  ui::SpriteDef drawing_;
};

class SkeletonAsset final : public PackAsset {
 public:
  SkeletonAsset(std::string path, std::shared_ptr<const anim::SkeletonData> data)
      : PackAsset(std::move(path), PackEntryKind::kSkeleton), data_(std::move(data)) {}

  const std::shared_ptr<const anim::SkeletonData>& data() const { return data_; }

 private:
  std::shared_ptr<const anim::SkeletonData> data_;
};

// A tree of UI objects (a decor item with its parts, a pet bird on its perch)
// that shows the pack's pictures and skeletons. Every picture and skeleton it
// names is an entry of the same pack, found when the pack is opened.
class TemplateAsset final : public PackAsset {
 public:
  struct Node {
    std::string name;
    engine::Vec2 position{0, 0};
    engine::Vec2 size{100, 100};
    engine::Vec2 scale{1, 1};
    float rotation = 0;
    engine::Color color = engine::Color::White();
    std::shared_ptr<const TextureAsset> sprite;
    std::shared_ptr<const SkeletonAsset> skeleton;
    std::string animation;
    bool loop = true;
    std::vector<Node> children;
  };

  // Deep and wide enough for any decor item, small enough that a hostile
  // template cannot exhaust the stack or memory.
  static constexpr int kMaxDepth = 8;
  static constexpr size_t kMaxNodes = 256;

  TemplateAsset(std::string path, Node root)
      : PackAsset(std::move(path), PackEntryKind::kTemplate), root_(std::move(root)) {}

  const Node& root() const { return root_; }
  // Builds the tree under `parent` (nullptr: at the scene root) and returns
  // its top object. Pictures join the UI's sprite catalogue on the way.
  engine::Object* Instantiate(engine::Engine& engine, engine::Object* parent = nullptr) const;

 private:
  Node root_;
};

// What a sprite request receives: the whole picture, pivot at its centre. A
// new one per request; the picture itself is shared.
struct Sprite {
  std::shared_ptr<const TextureAsset> texture;
  ui::Rect rect;
  engine::Vec2 pivot{0.5f, 0.5f};

  static Sprite Create(std::shared_ptr<const TextureAsset> texture);
  const std::string& name() const { return texture->spriteName(); }
  // Makes the picture known to the UI's sprite catalogue, so an Image can
  // show it by name(); returns name().
  const std::string& RegisterWith(ui::SpriteCatalogue& catalogue) const;
};

// An opened pack: every entry read, checked and decoded when it opens, so a
// pack is either whole or refused (never half there).
class AssetBundle {
 public:
  // The pack of these file bytes, or nullptr and the reason in `error`: the
  // file fails a check of its format, an entry's JSON does not read as its
  // kind, or a template names a picture or skeleton the pack lacks.
  static std::shared_ptr<const AssetBundle> Decode(std::string_view packName, std::string_view bytes,
                                                   std::string* error = nullptr);
  static std::shared_ptr<const AssetBundle> LoadFromFile(std::string_view packName, const std::filesystem::path& path,
                                                         std::string* error = nullptr);

  const std::string& name() const { return name_; }
  bool Contains(std::string_view path) const { return assets_.find(path) != assets_.end(); }
  // The object at the path, or nullptr.
  std::shared_ptr<const PackAsset> LoadAsset(std::string_view path) const;
  std::vector<std::string> paths() const;

 private:
  std::string name_;
  std::map<std::string, std::shared_ptr<const PackAsset>, std::less<>> assets_;
};

}  // namespace shell
