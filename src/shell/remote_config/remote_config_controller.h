#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/cloud/cloud_client.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/remote/remote_config.h"
#include "platform/remote/task.h"

namespace engine {
class Engine;
}

namespace shell {

// What the typed getters read: the keys that the last activation delivered,
// the configuration they came with, and whether the start-up fetch has ended.
// A value is never changed once published, so a reader always sees keys,
// values and the flag of one moment together.
struct RemoteValues {
  std::set<std::string, std::less<>> keys;
  std::shared_ptr<const remote::ConfigSnapshot> config = std::make_shared<const remote::ConfigSnapshot>();
  bool fetchDone = false;

  // The remote text of a delivered key, or nullptr.
  const std::string* Find(std::string_view key) const;
};

// The current RemoteValues, shared between the main thread (the getters, the
// consent step's poll) and the task thread that ends the fetch. A writer
// builds the next value completely and then replaces the current one in one
// step; a reader takes the current one whole. Any thread.
class RemoteValuesCell {
 public:
  std::shared_ptr<const RemoteValues> Load() const;
  // Copies the current value, lets `change` edit the copy and publishes it.
  void Update(const std::function<void(RemoteValues&)>& change);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const RemoteValues> current_ = std::make_shared<const RemoteValues>();
};

// Typed remote values with the default given at the call site, and the
// start-up fetch that brings them. A value comes from the platform only when
// its key is among those delivered by the last activation (or, before any,
// those activated in an earlier run and reloaded at start-up); otherwise the
// caller's default holds.
//
// State belongs to the running engine (a test's engine starts with none).
// The getters are for the main thread; the fetch ends on the platform's task
// thread and publishes there.
class RemoteConfigController {
 public:
  RemoteConfigController() = delete;

  // ---- start-up ----
  // Once per run: marks the platform hooked up and logs it.
  static void RemoteConfigFirebaseInit();
  static bool isInit();
  static bool InitSuccess();
  // Replaces the key set with every key of the platform's active configuration.
  static void ReloadFirebaseKeys();
  // Starts the fetch with a six-hour cache; returns the platform's fetch task.
  // The end of the fetch (and the activation after a successful one) runs on
  // the platform's task thread and ends with isFetchDone set.
  static remote::Task<remote::Done> FetchData();
  // The start-up chain ran out of time: an activation that ends later still
  // sets isFetchDone but no longer replaces the values this run has been
  // reading (the run keeps one set of values from then on).
  static void StopLateActivation();

  // True once the start-up fetch has ended, whatever its outcome. Any thread.
  static bool isFetchDone();
  // The delivered keys (a copy).
  static std::set<std::string, std::less<>> firebaseRemoteKeys();

  // ---- typed values ----
  // The remote text as a decimal int (blanks around it allowed); the default
  // when the key is not delivered or the text is no int.
  static int GetIntConfig(std::string_view key, int defaultValue);
  // The text as a number with a point as decimal separator, on any locale.
  static float GetFloatConfig(std::string_view key, float defaultValue);
  // "true"/"1"/"yes"/"on" and "false"/"0"/"no"/"off" (any case); any other
  // text reads as the default.
  static bool GetBoolConfig(std::string_view key, bool defaultValue);
  static std::string GetStringConfig(std::string_view key, std::string_view defaultValue);
  // A JSON record (T with from_json, e.g. SHELL_JSON_RECORD): fields matched
  // by name, unknown ones ignored, missing ones left at T's initial values.
  // False and `result` untouched when the key is not delivered or its text is
  // empty; text that is not such a record is no record too, with one error
  // line naming the type and the key.
  template <typename T>
  static bool GetJsonConfig(std::string_view key, T& result);

  // ---- the backend's title records ----
  // The store that holds them.
  static constexpr std::string_view StoreIDPlayFab = "Config";
  // A record edited on the backend: the custom data of the item at
  // `storeIndex` of the store "Config" in the catalogue `catalogName`, read
  // as a T (JSON object, fields by name). onSuccess with it (after the log
  // line "PlayFab Config:" and the text); a backend error goes to onError as
  // it came. A store without that item, or data that is no such record, is
  // a failure too (logged), so that a caller always hears one answer.
  template <typename T>
  static void GetPlayFabConfig(std::string_view catalogName, std::function<void(T)> onSuccess,
                               std::function<void(const cloud::CloudError&)> onError, size_t storeIndex = 0);

  // The engine's published values (tests, and readers off the main thread).
  static std::shared_ptr<RemoteValuesCell> Values(engine::Engine& engine);

 private:
  static void LogJsonError(const std::type_info& type, std::string_view key, std::string_view message);
  static void LogPlayFabConfigError(const std::type_info& type, std::string_view message);
  // The custom data text of that store item, logged.
  static void GetStoreItemData(std::string_view catalogName, size_t storeIndex,
                               std::function<void(const std::string&)> onText,
                               std::function<void(const cloud::CloudError&)> onError);
};

template <typename T>
void RemoteConfigController::GetPlayFabConfig(std::string_view catalogName, std::function<void(T)> onSuccess,
                                              std::function<void(const cloud::CloudError&)> onError,
                                              size_t storeIndex) {
  GetStoreItemData(
      catalogName, storeIndex,
      [onSuccess, onError, type = &typeid(T)](const std::string& text) {
        try {
          const engine::OrderedJson json = engine::OrderedJson::parse(text);
          if (!json.is_object()) throw std::invalid_argument("not a JSON object");
          T record{};
          json.get_to(record);
          if (onSuccess) onSuccess(std::move(record));
        } catch (const std::exception& error) {
          LogPlayFabConfigError(*type, error.what());
          if (onError) onError(cloud::CloudError{cloud::ErrorCode::kUnknown, "The title record cannot be read"});
        }
      },
      onError);
}

template <typename T>
bool RemoteConfigController::GetJsonConfig(std::string_view key, T& result) {
  std::shared_ptr<const RemoteValues> values = Values(engine::Engine::Current())->Load();
  const std::string* text = values->Find(key);
  if (!text || text->empty()) return false;
  try {
    T record{};
    engine::OrderedJson::parse(*text).get_to(record);
    result = std::move(record);
    return true;
  } catch (const std::exception& error) {
    LogJsonError(typeid(T), key, error.what());
    return false;
  }
}

}  // namespace shell
