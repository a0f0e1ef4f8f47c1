#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace publisher_sdk {

class VantrelLogUtils;

// The store's content: key to the JSON text of its value, nothing for a
// deleted key (written as null).
using StoreMap = std::map<std::string, std::optional<std::string>, std::less<>>;

// The SDK's files under the persistent data path: folder F, file N is
// <persistent>/data/F/N.txt, one JSON object of key to text (or null).
// Without a data folder nothing is read or written. Any thread.
class DataSaveLoad {
 public:
  explicit DataSaveLoad(const VantrelLogUtils& log) : log_(log) {}

  // The paths of the engine, taken on the main thread.
  void SetPaths(std::filesystem::path persistentDataPath, std::filesystem::path streamingAssetsPath);
  std::filesystem::path PersistentDataPath() const;
  std::filesystem::path StreamingAssetsPath() const;

  // <persistent>/data/<folder>, and the file <name>.txt in it when a name is
  // given; empty without a data folder.
  std::filesystem::path GetFilePath(std::string_view folder, std::string_view file) const;

  // Writes the whole map so that a crash leaves the old file or the new one,
  // never a part (a temporary file renamed over it). False on a failure,
  // which is logged.
  bool Save(const StoreMap& data, std::string_view folder, std::string_view file) const;
  // The map in the file; nothing, with warnings, when the folder or the
  // file is missing or the text is not such a map.
  std::optional<StoreMap> Load(std::string_view folder, std::string_view file) const;

  // The file's text and back. Parse throws std::runtime_error for a text
  // that is not one JSON object of texts (numbers and true/false count as
  // their text, null as a deleted key).
  static std::string Serialize(const StoreMap& data);
  static StoreMap Parse(std::string_view text);

 private:
  const VantrelLogUtils& log_;
  mutable std::mutex mutex_;
  std::filesystem::path persistentDataPath_;
  std::filesystem::path streamingAssetsPath_;
};

}  // namespace publisher_sdk
