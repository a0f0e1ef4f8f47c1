/*
 * Turns the pack catalogue's JSON text into records and back, and works out where a pack's file
 * sits on the device and on the content server. Load fetches the table's text and hands it to
 * Parse, which reads it row by row and keeps those that pass. The device path and the server
 * address both end in LocalName, so they always agree on the file name. The server's base address
 * is kept per run, not in the records, so changing it also moves the NetPath of records already
 * parsed.
 */
#include "shell/content_packs/asset_bundle_database.h"

#include <algorithm>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/core/run_state.h"

#ifndef PERCHLINE_CONTENT_BASE_URL
// Used as the starting address without passing through SetBaseNetPath, so a build that defines its
// own value must itself keep the "AssetBundle/" ending.
#define PERCHLINE_CONTENT_BASE_URL "http://127.0.0.1:8765/AssetBundle/"
#endif

namespace shell {
namespace {

using json = engine::Json;

constexpr std::string_view kFolder = "AssetBundle";
constexpr std::string_view kExtension = ".ndata";

// The content server address of a run; records also work without an engine.
struct ContentServer {
  std::string baseNetPath = PERCHLINE_CONTENT_BASE_URL;
};

std::string& BaseNetPathSetting() { return engine::RunState<ContentServer>().baseNetPath; }

// Only contentName is required. The other fields take defaults when absent, but a present field of
// the wrong type throws, and Parse then drops the whole row, not just this content.
AssetBundleData::PackContentData ReadContent(const json& j) {
  AssetBundleData::PackContentData content;
  content.contentName = j.at("contentName").get<std::string>();
  content.contentPath = j.value("contentPath", std::string());
  content.dependentList = j.value("dependentList", std::vector<std::string>());
  content.isGiftDBParse = j.value("isGiftDBParse", false);
  return content;
}

AssetBundleData ReadRecord(const json& j) {
  AssetBundleData record;
  // The enum is based on int, so an unlisted number survives the cast: 42 stays 42, and
  // AssetBundleIdName gives "42".
  record.packId = static_cast<AssetBundleId>(j.at("packId").get<int>());
  record.packName = j.at("packName").get<std::string>();
  record.md5 = j.value("md5", std::string());
  record.md5Lz4 = j.value("md5Lz4", std::string());
  record.sha256 = j.value("sha256", std::string());
  for (const json& content : j.value("packContent", json::array())) {
    record.packContent.push_back(ReadContent(content));
  }
  return record;
}

}  // namespace

std::string AssetBundleIdName(AssetBundleId id) {
  switch (id) {
    case AssetBundleId::HomeDecorBasicPack:
      return "HomeDecorBasicPack";
    case AssetBundleId::HomeDecorForest:
      return "HomeDecorForest";
    case AssetBundleId::HomeDecorSweet:
      return "HomeDecorSweet";
    case AssetBundleId::HomeDecorSpring:
      return "HomeDecorSpring";
    case AssetBundleId::HomeDecorSummer:
      return "HomeDecorSummer";
    case AssetBundleId::HomeDecorAutumn:
      return "HomeDecorAutumn";
    case AssetBundleId::HomeDecorWinter:
      return "HomeDecorWinter";
    case AssetBundleId::HomeDecorCyberpunk:
      return "HomeDecorCyberpunk";
  }
  return std::to_string(static_cast<int>(id));
}

std::string AssetBundleData::LocalName() const { return packName + std::string(kExtension); }

std::string AssetBundleData::LocalPath() const { return LocalPath(device::Device::Current().persistentDataPath()); }

std::string AssetBundleData::LocalPath(const std::filesystem::path& dataFolder) const {
  std::string path = (dataFolder / kFolder / LocalName()).string();
  // On Windows the joins insert backslashes: "D:/data" would give
  // "D:/data\AssetBundle\HomeDecorForest.ndata" without this step.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string AssetBundleData::NetPath() const { return BaseNetPath() + LocalName(); }

// The pointer leads into packContent, so it holds only while the record lives and that list is
// unchanged.
const AssetBundleData::PackContentData* AssetBundleData::FindContent(std::string_view contentName) const {
  for (const PackContentData& content : packContent) {
    if (content.contentName == contentName) return &content;
  }
  return nullptr;
}

const std::string& AssetBundleData::BaseNetPath() { return BaseNetPathSetting(); }

bool AssetBundleData::SetBaseNetPath(std::string url) {
  constexpr std::string_view kEnding = "AssetBundle/";
  // The length test must come first: for a 7-character url, 7 - 12 would wrap to a huge position
  // and compare would throw.
  if (url.size() < kEnding.size() || url.compare(url.size() - kEnding.size(), kEnding.size(), kEnding) != 0) {
    engine::Log::Error(engine::Log::Line("Content server address \"", url, "\" does not end in ", kEnding));
    return false;
  }
  BaseNetPathSetting() = std::move(url);
  return true;
}

bool AssetBundleData::IsSafePackName(std::string_view name) {
  // Emptiness is tested first because front() needs a character. The limit leaves out the
  // extension, so a file name can reach 70 characters.
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  // Slashes and backslashes are not in the list, so a name cannot add a folder level to the path.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::optional<AssetBundleDatabase> AssetBundleDatabase::Parse(std::string_view text, std::string* error) {
  const json root = json::parse(text, nullptr, false);
  // The order matters: indexing a const Json is only valid on an object that has the key.
  if (root.is_discarded() || !root.is_object() || !root.contains("allData") || !root["allData"].is_array()) {
    if (error) *error = "not a pack catalogue (an object with the list \"allData\")";
    return std::nullopt;
  }
  AssetBundleDatabase database;
  size_t row = 0;
  for (const json& j : root["allData"]) {
    try {
      AssetBundleData record = ReadRecord(j);
      if (!AssetBundleData::IsSafePackName(record.packName)) {
        engine::Log::Error(engine::Log::Line("AssetBundleDatabase row ", row, ": unsafe pack name \"", record.packName,
                                             "\"; left out"));
      } else {
        database.allData.push_back(std::move(record));
      }
    } catch (const json::exception& e) {
      engine::Log::Error(engine::Log::Line("AssetBundleDatabase row ", row, ": ", e.what(), "; left out"));
    }
    // Skipped rows count too, so a logged number is the row's zero-based place in the table, not
    // in allData.
    ++row;
  }
  return database;
}

AssetBundleDatabase AssetBundleDatabase::Load(engine::Resources& resources) {
  const std::string* text = resources.LoadText(kResourceName);
  if (!text) {
    engine::Log::Error(engine::Log::Line("AssetBundleDatabase: the table \"", kResourceName, "\" is missing"));
    return {};
  }
  std::string error;
  auto database = Parse(*text, &error);
  if (!database) {
    engine::Log::Error(engine::Log::Line("AssetBundleDatabase: ", error));
    return {};
  }
  return std::move(*database);
}

// Keys must match those in ReadContent and ReadRecord; a field added on one side only is lost in a
// round trip.
std::string AssetBundleDatabase::ToJson() const {
  json rows = json::array();
  for (const AssetBundleData& record : allData) {
    json contents = json::array();
    for (const auto& content : record.packContent) {
      contents.push_back({{"contentName", content.contentName},
                          {"contentPath", content.contentPath},
                          {"dependentList", content.dependentList},
                          {"isGiftDBParse", content.isGiftDBParse}});
    }
    rows.push_back({{"packId", static_cast<int>(record.packId)},
                    {"packName", record.packName},
                    {"md5", record.md5},
                    {"md5Lz4", record.md5Lz4},
                    {"sha256", record.sha256},
                    {"packContent", std::move(contents)}});
  }
  return json{{"allData", std::move(rows)}}.dump(2) + "\n";
}

}  // namespace shell
