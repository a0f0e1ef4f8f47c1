/*
 * Turns a folder of JSON files into the bytes of one content pack and its catalogue row.
 * ReadPackFolder collects the descriptor and the entries into a PackSource, BuildPack encodes
 * those entries and checks the decoded result against the descriptor, and RecordFor adds digests
 * of the finished bytes. The steps run in that order, since each takes the result of the one
 * before. Expected problems are reported as an empty optional plus a message through the error
 * pointer, and the first problem ends the step.
 */
#include "pack_source.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/data/json.h"
#include "shell/content_packs/asset_bundle.h"
#include "shell/content_packs/md5_utilities.h"

namespace packtool {
namespace {

namespace fs = std::filesystem;
using json = engine::Json;

// Gives nullopt only when the file cannot be opened. An empty file gives an empty string:
// inserting no characters sets a fail flag on out, but str() still works.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A null error pointer is allowed and drops the message. The functions below return optionals, so
// they ignore the false and return nullopt themselves.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

std::optional<PackSource> ReadPackFolder(const fs::path& folder, std::string* error) {
  const auto descriptorText = ReadFile(folder / "pack.json");
  if (!descriptorText) {
    Fail(error, (folder / "pack.json").string() + ": cannot read");
    return std::nullopt;
  }
  PackSource source;
  try {
    // This parse throws on bad JSON, and at() and get() throw on a missing key or a wrong type.
    // All of these derive from json::exception, so the one catch below covers the whole
    // descriptor.
    const json descriptor = json::parse(*descriptorText);
    source.record.packId = static_cast<shell::AssetBundleId>(descriptor.at("packId").get<int>());
    source.record.packName = descriptor.at("packName").get<std::string>();
    for (const json& c : descriptor.at("contents")) {
      shell::AssetBundleData::PackContentData content;
      content.contentName = c.at("contentName").get<std::string>();
      content.contentPath = c.at("contentPath").get<std::string>();
      // The last two fields may be left out, unlike the name and path above. A field that is
      // present with the wrong type still throws.
      content.dependentList = c.value("dependentList", std::vector<std::string>());
      content.isGiftDBParse = c.value("isGiftDBParse", false);
      source.record.packContent.push_back(std::move(content));
    }
  } catch (const json::exception& e) {
    Fail(error, (folder / "pack.json").string() + ": " + e.what());
    return std::nullopt;
  }
  if (!shell::AssetBundleData::IsSafePackName(source.record.packName)) {
    Fail(error, (folder / "pack.json").string() + ": unsafe pack name \"" + source.record.packName + "\"");
    return std::nullopt;
  }

  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  // Directory iteration has no specified order. Sorting fixes the order of the entries, so the
  // same sources do not give different pack bytes and digests on another machine.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string relative = fs::relative(file, folder).generic_string();
    // The relative path is compared, so only the descriptor at the top is skipped. A pack.json in
    // a subfolder matches none of the endings below and is refused.
    if (relative == "pack.json") continue;
    const std::string name = file.filename().string();
    std::optional<shell::PackEntryKind> kind;
    std::string suffix;
    for (auto candidate :
         {shell::PackEntryKind::kSprite, shell::PackEntryKind::kTemplate, shell::PackEntryKind::kSkeleton}) {
      const std::string ending = "." + std::string(shell::PackEntryKindName(candidate)) + ".json";
      // The size must be strictly greater so that something is left as the entry's name: a file
      // called just ".sprite.json" is refused.
      if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
        kind = candidate;
        suffix = ending;
      }
    }
    if (!kind) {
      Fail(error, file.string() + ": not a .sprite.json, .template.json or .skeleton.json file");
      return std::nullopt;
    }
    const auto text = ReadFile(file);
    if (!text) {
      Fail(error, file.string() + ": cannot read");
      return std::nullopt;
    }
    // The false turns exceptions off, so a bad file comes back as a discarded value and can be
    // reported with its own path.
    const json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
      Fail(error, file.string() + ": not JSON");
      return std::nullopt;
    }
    // For "decor/sofa.sprite.json" the path has 22 characters and the suffix 12, so the first 10,
    // "decor/sofa", become the entry path.
    source.entries.push_back({relative.substr(0, relative.size() - suffix.size()), *kind, parsed.dump()});
  }
  return source;
}

std::optional<std::string> BuildPack(const PackSource& source, std::string* error) {
  std::string problem;
  auto bytes = shell::ContentPackFormat::Write(source.entries, &problem);
  if (!bytes) {
    Fail(error, source.record.packName + ": " + problem);
    return std::nullopt;
  }
  // The fresh bytes are decoded again, and the checks below ask the decoded bundle rather than
  // source.entries, so they test what the pack really holds.
  auto bundle = shell::AssetBundle::Decode(source.record.packName, *bytes, &problem);
  if (!bundle) {
    Fail(error, source.record.packName + ": does not open: " + problem);
    return std::nullopt;
  }
  std::set<std::string> names;
  for (const auto& content : source.record.packContent) {
    // insert reports false in second when the name is already in the set. The set covers this one
    // pack only.
    if (!names.insert(content.contentName).second) {
      Fail(error, source.record.packName + ": content \"" + content.contentName + "\" named twice");
      return std::nullopt;
    }
    if (!bundle->Contains(content.contentPath)) {
      Fail(error, source.record.packName + ": " + content.contentName + ": no entry \"" + content.contentPath + "\"");
      return std::nullopt;
    }
    for (const std::string& dependency : content.dependentList) {
      if (!bundle->Contains(dependency)) {
        Fail(error, source.record.packName + ": " + content.contentName + ": no dependency \"" + dependency + "\"");
        return std::nullopt;
      }
    }
    // LoadAsset is dereferenced directly, which relies on the Contains check of the same path
    // above.
    if (content.isGiftDBParse && bundle->LoadAsset(content.contentPath)->kind() != shell::PackEntryKind::kSprite) {
      Fail(error, source.record.packName + ": " + content.contentName + ": a reward icon must be a sprite");
      return std::nullopt;
    }
  }
  return bytes;
}

shell::AssetBundleData RecordFor(const PackSource& source, const std::string& packBytes) {
  // The row is copied, so the source keeps its record without digests. The digests must come from
  // the final bytes, because any later change to the pack would no longer match them.
  shell::AssetBundleData record = source.record;
  record.md5 = shell::MD5Utilities::CalculateMD5(packBytes);
  record.sha256 = shell::MD5Utilities::CalculateSHA256(packBytes);
  return record;
}

std::vector<fs::path> PackFolders(const fs::path& root) {
  std::vector<fs::path> folders;
  for (const auto& item : fs::directory_iterator(root)) {
    // Only direct subfolders count, and one without a pack.json is passed over without an error.
    if (item.is_directory() && fs::is_regular_file(item.path() / "pack.json")) folders.push_back(item.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

}  // namespace packtool
