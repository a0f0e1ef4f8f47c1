/*
 * Fetches the remote configuration and serves it through typed getters that never wait for the
 * network. FetchData starts the fetch; its continuation either marks the fetch done or calls
 * Activate, which publishes the active keys and values in one step. Publishing replaces an
 * immutable snapshot inside a shared cell, so a getter loads one snapshot and works on it while
 * the task thread may install the next. StopLateActivation makes activations that end later leave
 * the published values alone. Store item texts take a separate path, straight from the cloud
 * client to the caller's callbacks.
 */
#include "shell/remote_config/remote_config_controller.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <ctime>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/remote/remote_platform.h"
#include "shell/core/singleton_component.h"

namespace shell {
namespace {

using engine::Log;

// The remote configuration of one engine. The task thread holds the cell and
// the stop flag through shared pointers, so a fetch that ends after the
// engine is gone publishes into nothing that matters.
struct RemoteConfigState {
  explicit RemoteConfigState(engine::Engine&) {}
  std::shared_ptr<RemoteValuesCell> values = std::make_shared<RemoteValuesCell>();
  // Atomic because StopLateActivation sets it while a continuation may be reading it on the task
  // thread.
  std::shared_ptr<std::atomic<bool>> lateActivationStopped = std::make_shared<std::atomic<bool>>(false);
  bool isInit = false;
  bool initSuccess = false;
};

RemoteConfigState& State() { return engine::Engine::Current().Extension<RemoteConfigState>(); }

std::string UtcText(remote::SystemTime time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
  // The reentrant form fills the local struct instead of a shared static one, which matters
  // because this runs on the task thread.
  gmtime_r(&seconds, &parts);
  // A date with a four-digit year takes 23 characters and the terminator, so 32 is enough.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// Leaves keys and config untouched, so values published earlier stay readable after a failed
// fetch.
void MarkFetchDone(RemoteValuesCell& values) {
  values.Update([](RemoteValues& v) { v.fetchDone = true; });
}

// The fetch-and-activate after a fetch whose status reads success. Task thread.
void Activate(remote::RemoteConfig& config, bool fetchFaulted, std::shared_ptr<RemoteValuesCell> values,
              std::shared_ptr<std::atomic<bool>> stopped) {
  // The continuation holds config by reference, so config must outlive the activation; the cell
  // and the flag are kept alive by their shared pointers.
  config.FetchAndActivateAsync().ContinueWith(
      [&config, fetchFaulted, values, stopped](const remote::Task<bool>& activation) {
        if (activation.isFaulted()) {
          Log::Error(Log::Line("Remote data activation failed: ", activation.error()));
          MarkFetchDone(*values);
          return;
        }
        // Logged before the values are published: a reader that sees
        // isFetchDone also sees the line.
        Log::Info(Log::Line("Remote data loaded and ready (last fetch time ", UtcText(config.info().fetchTime),
                            ")."));
        // The flag is read when the activation ends, so a stop set while the fetch was still
        // running also keeps the old values.
        if (!fetchFaulted && !stopped->load(std::memory_order_acquire)) {
          std::shared_ptr<const remote::ConfigSnapshot> active = config.active();
          // Keys, config and fetchDone change in a single update. A reader therefore cannot see
          // new keys beside an old config, or a finished fetch without its values.
          values->Update([&](RemoteValues& v) {
            v.keys.clear();
            for (const auto& [key, text] : active->values) v.keys.insert(key);
            v.config = active;
            v.fetchDone = true;
          });
        } else {
          MarkFetchDone(*values);
        }
      });
}

}  // namespace

const std::string* RemoteValues::Find(std::string_view key) const {
  // Checked before config is touched, so an empty key set never dereferences config. The returned
  // pointer is valid only while the snapshot that holds the text is alive.
  if (!keys.contains(key)) return nullptr;
  auto it = config->values.find(key);
  return it == config->values.end() ? nullptr : &it->second;
}

// The lock covers just the pointer copy; the caller then reads its snapshot without it, and later
// updates do not alter that snapshot.
std::shared_ptr<const RemoteValues> RemoteValuesCell::Load() const {
  std::lock_guard lock(mutex_);
  return current_;
}

// Copies the current snapshot, changes the copy and swaps it in. Holding the lock throughout keeps
// two concurrent updates from losing each other's change, so the callback must not call back into
// the same cell. If it throws, the old snapshot stays.
void RemoteValuesCell::Update(const std::function<void(RemoteValues&)>& change) {
  std::lock_guard lock(mutex_);
  auto next = std::make_shared<RemoteValues>(*current_);
  change(*next);
  current_ = std::move(next);
}

std::shared_ptr<RemoteValuesCell> RemoteConfigController::Values(engine::Engine& engine) {
  return engine.Extension<RemoteConfigState>().values;
}

void RemoteConfigController::RemoteConfigFirebaseInit() {
  RemoteConfigState& state = State();
  if (state.isInit) return;
  state.isInit = true;
  state.initSuccess = true;
  Log::Info("RemoteConfig configured and ready!");
}

bool RemoteConfigController::isInit() { return State().isInit; }
bool RemoteConfigController::InitSuccess() { return State().initSuccess; }

// Publishes the active configuration without fetching. It leaves fetchDone as it is and does not
// consult the stop flag.
void RemoteConfigController::ReloadFirebaseKeys() {
  std::shared_ptr<const remote::ConfigSnapshot> active =
      remote::RemotePlatform::Of(engine::Engine::Current()).config().active();
  State().values->Update([&](RemoteValues& v) {
    v.keys.clear();
    for (const auto& [key, text] : active->values) v.keys.insert(key);
    v.config = active;
  });
}

remote::Task<remote::Done> RemoteConfigController::FetchData() {
  RemoteConfigState& state = State();
  remote::RemoteConfig& config = remote::RemotePlatform::Of(engine::Engine::Current()).config();
  Log::Info("Fetching data...");
  remote::Task<remote::Done> fetch = config.FetchAsync(std::chrono::hours(6));
  fetch.ContinueWith([&config, values = state.values,
                      stopped = state.lateActivationStopped](const remote::Task<remote::Done>& task) {
    if (task.isCancelled()) {
      Log::Info("Fetch canceled.");
      // No return follows, so the status switch still runs. After a cancelled fetch with an
      // earlier success on record, fetchDone is already true here and Activate publishes the
      // values afterwards.
      MarkFetchDone(*values);
    } else if (task.isFaulted()) {
      Log::Info("Fetch encountered an error.");
      MarkFetchDone(*values);
    } else {
      // fetchDone is not set yet: with a success status it has to wait until Activate has
      // published the values.
      Log::Info("Fetch completed successfully!");
    }
    const remote::ConfigInfo info = config.info();
    switch (info.lastFetchStatus) {
      case remote::LastFetchStatus::kPending:
        Log::Info("Latest Fetch call still pending.");
        // A pending or failed status also counts as done, so code polling isFetchDone does not
        // wait for values that this fetch will not bring.
        MarkFetchDone(*values);
        break;
      case remote::LastFetchStatus::kFailure:
        if (info.lastFetchFailureReason == remote::FetchFailureReason::kThrottled) {
          Log::Info(Log::Line("Fetch throttled until ", UtcText(info.throttledEndTime)));
        } else {
          Log::Info("Fetch failed for unknown reason");
        }
        MarkFetchDone(*values);
        break;
      case remote::LastFetchStatus::kSuccess:
        // Also after a cancelled or faulted fetch when an earlier fetch left
        // the status at success; a faulted one keeps the key set as it was.
        Activate(config, task.isFaulted(), values, stopped);
        break;
    }
  });
  // This is the fetch itself, not its continuation: its completion does not mean that the values
  // are published, which isFetchDone tells.
  return fetch;
}

void RemoteConfigController::StopLateActivation() {
  // The release store pairs with the acquire load in Activate. Nothing here sets the flag back, so
  // it holds for the engine's later fetches too.
  State().lateActivationStopped->store(true, std::memory_order_release);
}

bool RemoteConfigController::isFetchDone() { return State().values->Load()->fetchDone; }

std::set<std::string, std::less<>> RemoteConfigController::firebaseRemoteKeys() {
  // Returns a copy, since the loaded snapshot may be released as soon as this statement ends.
  return State().values->Load()->keys;
}

int RemoteConfigController::GetIntConfig(std::string_view key, int defaultValue) {
  // Held in a local because the text found below points into this snapshot.
  std::shared_ptr<const RemoteValues> values = State().values->Load();
  const std::string* text = values->Find(key);
  if (!text) return defaultValue;
  const std::optional<int64_t> parsed = remote::ConfigValue(*text, remote::ValueSource::kRemote).LongValue();
  // The text is parsed as 64 bits and range-checked before narrowing: 3000000000 is above INT_MAX,
  // so it gives the default instead of a wrapped number.
  if (!parsed || *parsed < INT_MIN || *parsed > INT_MAX) return defaultValue;
  return static_cast<int>(*parsed);
}

float RemoteConfigController::GetFloatConfig(std::string_view key, float defaultValue) {
  std::shared_ptr<const RemoteValues> values = State().values->Load();
  const std::string* text = values->Find(key);
  if (!text) return defaultValue;
  const std::optional<double> parsed = remote::ConfigValue(*text, remote::ValueSource::kRemote).DoubleValue();
  // A double beyond a float's range has no float to become.
  if (!parsed || std::fabs(*parsed) > std::numeric_limits<float>::max()) return defaultValue;
  return static_cast<float>(*parsed);
}

bool RemoteConfigController::GetBoolConfig(std::string_view key, bool defaultValue) {
  std::shared_ptr<const RemoteValues> values = State().values->Load();
  const std::string* text = values->Find(key);
  if (!text) return defaultValue;
  // A key that is present but whose text is no boolean also reads as the default.
  return remote::ConfigValue(*text, remote::ValueSource::kRemote).BooleanValue().value_or(defaultValue);
}

std::string RemoteConfigController::GetStringConfig(std::string_view key, std::string_view defaultValue) {
  std::shared_ptr<const RemoteValues> values = State().values->Load();
  const std::string* text = values->Find(key);
  // A key sent with an empty text returns that empty text; the default is for missing keys only.
  return text ? *text : std::string(defaultValue);
}

void RemoteConfigController::LogPlayFabConfigError(const std::type_info& type, std::string_view message) {
  Log::Error(Log::Line("Get PlayFab Config Error: ", ShortTypeName(type), ": ", message));
}

void RemoteConfigController::GetStoreItemData(std::string_view catalogName, size_t storeIndex,
                                              std::function<void(const std::string&)> onText,
                                              std::function<void(const cloud::CloudError&)> onError) {
  cloud::GetStoreItemsRequest request;
  request.catalogVersion = std::string(catalogName);
  request.storeId = std::string(StoreIDPlayFab);
  cloud::CloudClient::Of(engine::Engine::Current())
      .GetStoreItems(
          request,
          [storeIndex, onText = std::move(onText), onError](const cloud::GetStoreItemsResult& result) {
            // Valid indexes end at size minus one: with 3 items, index 3 takes this branch and
            // reaches the caller through onError, like a failed request.
            if (storeIndex >= result.store.size()) {
              Log::Error(Log::Line("Get PlayFab Config Error: the store holds ", result.store.size(),
                                   " items, none at ", storeIndex));
              if (onError) onError(cloud::CloudError{cloud::ErrorCode::kUnknown, "No such item in the store"});
              return;
            }
            const std::string& text = result.store[storeIndex].customData;
            Log::Info(Log::Line("PlayFab Config:\n", text));
            // The callback gets a reference into the result, so it must copy whatever it keeps.
            if (onText) onText(text);
          },
          onError);
}

// Only logs; what to return in place of the unreadable record is left to the caller.
void RemoteConfigController::LogJsonError(const std::type_info& type, std::string_view key, std::string_view message) {
  Log::Error(Log::Line("GetJsonConfig ", ShortTypeName(type), " , key ", key, ", exception: ", message));
}

}  // namespace shell
