#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/publisher_sdk/store/data_save_load.h"
#include "services/publisher_sdk/store/store_codec.h"
#include "services/publisher_sdk/store/store_writer.h"

namespace publisher_sdk {

class VantrelSdk;

// The SDK's own key-value store: key to the JSON text of a typed value (see
// StoreCodec), kept in memory and written whole to data/Sdk/Data.txt at
// every stop of the app and whenever a part that must survive a kill asks
// (the logger's waiting queue), never at start-up. A key whose value is
// absent, empty or only white space counts as missing; Delete keeps the key
// with no value, written as null. A stored value that no longer reads as
// its type is deleted with a warning (GetOrSet writes the given value
// instead).
//
// Any thread. Each operation is atomic; hold Lock() around a read and the
// write that depends on it (a counter's GetOrSet then Save) so that no other
// thread writes between them. Computations run without the store's lock.
class VantrelData {
 public:
  static constexpr std::string_view DataFolder = "Sdk";
  static constexpr std::string_view DataFile = "Data";
  static constexpr const char* kClassTag = "VantrelData";

  // Loads the file (an empty store when it is missing or unreadable) and
  // registers the file's writing as the stop action of priority 99.
  explicit VantrelData(VantrelSdk& sdk);
  ~VantrelData();
  VantrelData(const VantrelData&) = delete;
  VantrelData& operator=(const VantrelData&) = delete;

  bool HasKey(std::string_view key) const;

  template <typename T>
  void Save(std::string_view key, const T& value) {
    SaveText(key, StoreCodec<T>::Encode(value));
  }
  void Delete(std::string_view key);

  template <typename T>
  T GetOrDefault(std::string_view key, T defaultValue);
  template <typename T>
  T GetOrSet(std::string_view key, T value);
  template <typename T>
  void ComputeIfPresent(std::string_view key, const std::function<void(T)>& computation);
  void ComputeIfAbsent(std::string_view key, const std::function<void()>& computation);
  template <typename T>
  void Compute(std::string_view key, const std::function<void(T)>& ifExists, const std::function<void()>& ifAbsent);

  // Hands a copy of the whole store, as it stands now, to the file's writer
  // and returns.
  void SaveData();
  // Asks the file's writer for a write and returns at once: the writer
  // copies the store as it stands when it gets to it, so a burst of changes
  // costs their callers no copy and ends in one write.
  void SaveDataSoon();
  // Runs under the store's lock before each copy for the file is taken:
  // a part that keeps its own state in memory writes it into the store
  // there, so the copy holds it as of that moment. Register before writes
  // can happen (as the part is made); it must outlive the store.
  void AddBeforeWrite(std::function<void(VantrelData&)> step);
  // Blocks until every copy handed over so far is in the file.
  void WaitForWrites();

  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(mutex_); }
  // A copy of the store as it stands.
  StoreMap Snapshot() const;

 private:
  // The value when the key counts as present.
  std::optional<std::string> PresentText(std::string_view key) const;
  void SaveText(std::string_view key, std::string text);
  void Warn(const std::exception_ptr& error) const;

  VantrelSdk& sdk_;
  StoreMap TakeForWrite();

  mutable std::recursive_mutex mutex_;
  StoreMap cache_;
  std::vector<std::function<void(VantrelData&)>> beforeWrite_;
  StoreWriter writer_;
};

template <typename T>
T VantrelData::GetOrDefault(std::string_view key, T defaultValue) {
  auto lock = Lock();
  const std::optional<std::string> text = PresentText(key);
  if (!text) return defaultValue;
  try {
    return StoreCodec<T>::Decode(*text);
  } catch (...) {
    Warn(std::current_exception());
    Delete(key);
    return defaultValue;
  }
}

template <typename T>
T VantrelData::GetOrSet(std::string_view key, T value) {
  auto lock = Lock();
  if (const std::optional<std::string> text = PresentText(key)) {
    try {
      return StoreCodec<T>::Decode(*text);
    } catch (...) {
      Warn(std::current_exception());
    }
  }
  Save(key, value);
  return value;
}

template <typename T>
void VantrelData::ComputeIfPresent(std::string_view key, const std::function<void(T)>& computation) {
  if (!computation) return;
  const std::optional<std::string> text = PresentText(key);
  if (!text) return;
  try {
    computation(StoreCodec<T>::Decode(*text));
  } catch (...) {
    Warn(std::current_exception());
    Delete(key);
  }
}

template <typename T>
void VantrelData::Compute(std::string_view key, const std::function<void(T)>& ifExists,
                          const std::function<void()>& ifAbsent) {
  const std::optional<std::string> text = PresentText(key);
  if (!text) {
    if (ifAbsent) ifAbsent();
    return;
  }
  if (!ifExists) return;
  try {
    ifExists(StoreCodec<T>::Decode(*text));
  } catch (...) {
    Warn(std::current_exception());
    Delete(key);
    if (ifAbsent) ifAbsent();
  }
}

}  // namespace publisher_sdk
