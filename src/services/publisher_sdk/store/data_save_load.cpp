/*
 * Keeps each store as one JSON file below the persistent data path. SetPaths must run first,
 * because until then GetFilePath gives an empty path and both Save and Load stop there. Save turns
 * the map into text with Serialize and hands it to an atomic write; Load reads the whole file and
 * hands it to Parse. Failures on the way are logged and come back as false or nullopt. The mutex
 * guards the two paths alone, not the files.
 */
#include "services/publisher_sdk/store/data_save_load.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/engine/storage/atomic_file.h"
#include "platform/engine/data/json.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"

namespace publisher_sdk {

using engine::Json;

void DataSaveLoad::SetPaths(std::filesystem::path persistentDataPath, std::filesystem::path streamingAssetsPath) {
  // Both paths change under one lock, and the getters return copies, so no caller holds a
  // reference into a path being replaced.
  std::lock_guard lock(mutex_);
  persistentDataPath_ = std::move(persistentDataPath);
  streamingAssetsPath_ = std::move(streamingAssetsPath);
}

std::filesystem::path DataSaveLoad::PersistentDataPath() const {
  std::lock_guard lock(mutex_);
  return persistentDataPath_;
}

std::filesystem::path DataSaveLoad::StreamingAssetsPath() const {
  std::lock_guard lock(mutex_);
  return streamingAssetsPath_;
}

std::filesystem::path DataSaveLoad::GetFilePath(std::string_view folder, std::string_view file) const {
  // The root is fetched through the locking getter, and this method must not hold mutex_ itself:
  // std::mutex is not recursive, so a second lock would deadlock.
  const std::filesystem::path root = PersistentDataPath();
  if (root.empty()) return {};
  std::filesystem::path path = root / "data" / std::string(folder);
  if (!file.empty()) path /= std::string(file) + ".txt";
  return path;
}

std::string DataSaveLoad::Serialize(const StoreMap& data) {
  Json object = Json::object();
  // Each value is already JSON text and is stored as a JSON string around it, so the number 5 is
  // written as "5" in quotes. A deleted key keeps its place as null.
  for (const auto& [key, value] : data) object[key] = value ? Json(*value) : Json(nullptr);
  // Texts are kept as UTF-8; a byte sequence that is not UTF-8 becomes U+FFFD
  // rather than failing the whole file.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

StoreMap DataSaveLoad::Parse(std::string_view text) {
  Json object;
  try {
    object = Json::parse(text);
  } catch (const engine::JsonError& e) {
    // The JSON library's error is rethrown as std::runtime_error, so callers of Parse have one
    // type to catch.
    throw std::runtime_error(e.what());
  }
  if (!object.is_object()) throw std::runtime_error("The stored data is not a JSON object");
  StoreMap data;
  for (const auto& [key, value] : object.items()) {
    if (value.is_null()) {
      data[key] = std::nullopt;
    } else if (value.is_string()) {
      data[key] = value.get<std::string>();
    } else if (value.is_primitive()) {
      // Unquoted numbers and booleans are turned back into their JSON text: a bare 5 gives the
      // same entry as "5".
      data[key] = value.dump();
    } else {
      // One nested object or array refuses the whole file; a partly filled map is never returned.
      throw std::runtime_error("The stored value of \"" + key + "\" is not a text");
    }
  }
  return data;
}

bool DataSaveLoad::Save(const StoreMap& data, std::string_view folder, std::string_view file) const {
  const std::filesystem::path path = GetFilePath(folder, file);
  if (path.empty()) return false;
  try {
    std::error_code ec;
    // A folder that already exists is not an error here. A real failure is thrown to the catch
    // below, so it is logged like a failed write.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw std::runtime_error("Cannot create " + path.parent_path().string() + ": " + ec.message());
    std::string error;
    if (!engine::WriteFileAtomically(path, Serialize(data), &error)) throw std::runtime_error(error);
    log_.Info("Save data to: " + path.string(), kCoreColor);
    return true;
  } catch (const std::exception& e) {
    log_.Warning("Failed to save data to: " + path.string(), kCoreColor);
    log_.Error(e, kCoreColor);
    return false;
  }
}

std::optional<StoreMap> DataSaveLoad::Load(std::string_view folder, std::string_view file) const {
  const std::filesystem::path path = GetFilePath(folder, file);
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  // The error_code overload returns false for a missing folder and does not throw, which matters
  // because this check stands outside the try block.
  if (!std::filesystem::is_directory(path.parent_path(), ec)) {
    log_.Warning("File or path does not exist! " + path.string(), kCoreColor);
    return std::nullopt;
  }
  try {
    // Binary mode hands the bytes to Parse without any newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw std::runtime_error("Cannot read " + path.string());
    log_.Info("Loading all data from: " + path.string(), kCoreColor);
    // An empty file reaches Parse as an empty text, which is not JSON, so it ends in the warnings
    // below and nullopt.
    return Parse(bytes.str());
  } catch (const std::exception& e) {
    log_.Warning("Failed to load data from: " + path.string(), kCoreColor);
    log_.Warning(e.what(), kCoreColor);
    return std::nullopt;
  }
}

}  // namespace publisher_sdk
