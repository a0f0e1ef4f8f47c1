#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/content_packs/asset_bundle_database.h"
#include "shell/content_packs/content_pack_format.h"

namespace packtool {

// The source of one pack: a folder holding "pack.json" (its id, name and the
// catalogue's contents) and the entries as files "<path>.<kind>.json", where
// kind is sprite, template or skeleton and <path> (relative, '/'-separated)
// becomes the entry's path inside the pack.
//
//   pack.json   {"packId": 1, "packName": "home_decor_forest",
//                "contents": [{"contentName": "Forest_Sofa", "contentPath": "decor/sofa",
//                              "dependentList": [], "isGiftDBParse": false}]}
struct PackSource {
  shell::AssetBundleData record;  // without digests
  std::vector<shell::PackEntry> entries;
};

// Reads a pack folder. Any other file in it is an error, so nothing is left
// out of a pack by accident. Entry bytes are the JSON re-written compactly,
// so a pack does not change when only the layout of a source file does.
std::optional<PackSource> ReadPackFolder(const std::filesystem::path& folder, std::string* error);

// The pack file, refused (nothing, and `error`) unless it opens as the game
// opens it and every content and dependency the catalogue names is in it.
std::optional<std::string> BuildPack(const PackSource& source, std::string* error);

// The catalogue row of a built pack: the source's row with its digests.
shell::AssetBundleData RecordFor(const PackSource& source, const std::string& packBytes);

// The folders directly under `root` that hold a "pack.json", by name.
std::vector<std::filesystem::path> PackFolders(const std::filesystem::path& root);

}  // namespace packtool
