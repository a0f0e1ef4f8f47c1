#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Resources;
}

namespace shell {

// The content packs; stored and compared as their integer values, so a
// catalogue row may carry a value with no name here.
enum class AssetBundleId : int {
  HomeDecorBasicPack = 0,
  HomeDecorForest = 1,
  HomeDecorSweet = 2,
  HomeDecorSpring = 3,
  HomeDecorSummer = 4,
  HomeDecorAutumn = 5,
  HomeDecorWinter = 6,
  HomeDecorCyberpunk = 7,
};

// "HomeDecorForest", or the number for a value without a name.
std::string AssetBundleIdName(AssetBundleId id);

// One pack of the catalogue.
struct AssetBundleData {
  // One named content of a pack.
  struct PackContentData {
    // What callers ask for (exact, case-sensitive).
    std::string contentName;
    // The entry inside the pack.
    std::string contentPath;
    // Entries of the same pack loaded before this content.
    std::vector<std::string> dependentList;
    // Once loaded, the content becomes the icon of the reward that names it.
    bool isGiftDBParse = false;
  };

  AssetBundleId packId = AssetBundleId::HomeDecorBasicPack;
  // Stem of the pack's file name, here and on the server.
  std::string packName;
  std::vector<PackContentData> packContent;
  // Digests of the file as served, lower-case hex, compared as exact text: a
  // digest written in capitals never matches, so such a pack always fails.
  std::string md5;
  // Named for an LZ4-recompressed form of the pack; carried, never read.
  std::string md5Lz4;
  // Pinned beside the MD5, and checked with it.
  std::string sha256;

  // packName + ".ndata".
  std::string LocalName() const;
  // The data folder, "AssetBundle" and LocalName joined, with every backslash
  // made a forward slash. The folder is the device's persistent data folder
  // unless given.
  std::string LocalPath() const;
  std::string LocalPath(const std::filesystem::path& dataFolder) const;
  // BaseNetPath() + LocalName().
  std::string NetPath() const;

  // The first content of that name, or nullptr.
  const PackContentData* FindContent(std::string_view contentName) const;

  // The content server's base address, ending in "AssetBundle/". Its host is
  // a setting of the build (PERCHLINE_CONTENT_BASE_URL); the app's command
  // line and tests may point it elsewhere; each engine keeps its own. An address that does not end in
  // "AssetBundle/" is refused with an error line and the old one kept.
  static const std::string& BaseNetPath();
  static bool SetBaseNetPath(std::string url);

  // Whether a pack name may become a file name: letters, digits, '_', '-'
  // and '.', not starting with '.', at most 64 characters. Names come from
  // the catalogue only, and a row whose name fails this is never loaded.
  static bool IsSafePackName(std::string_view name);
};

// A reference to one content, kept in other features' designer data.
struct AssetBundleContent {
  AssetBundleId packId = AssetBundleId::HomeDecorBasicPack;
  std::string contentName;
};

// The designers' catalogue of packs, the table "tables/AssetBundleDatabase":
// {"allData": [ {"packId", "packName", "md5", "md5Lz4", "sha256",
//   "packContent": [ {"contentName", "contentPath", "dependentList",
//   "isGiftDBParse"} ]} ]}. The packs and this table are made together by
// perchline-packtool, so the digests always belong to the shipped packs.
struct AssetBundleDatabase {
  static constexpr const char* kResourceName = "tables/AssetBundleDatabase";

  std::vector<AssetBundleData> allData;

  // The catalogue, or nothing (and `error`) for text that is not one. A row
  // with an unsafe pack name, or with fields of the wrong type, is left out
  // with an error line: the rest still loads.
  static std::optional<AssetBundleDatabase> Parse(std::string_view text, std::string* error = nullptr);
  // The built-in table; empty (and an error line) when missing or broken.
  static AssetBundleDatabase Load(engine::Resources& resources);
  // Pretty JSON in the table's form (the pack tool writes the table with it).
  std::string ToJson() const;
};

}  // namespace shell
