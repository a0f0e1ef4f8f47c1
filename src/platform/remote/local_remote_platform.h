#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/reply_queue.h"
#include "platform/engine/logging/capped_log_file.h"
#include "platform/device/service_knobs.h"
#include "platform/remote/remote_platform.h"

namespace engine {
class Engine;
}

namespace remote {

// The remote configuration of a local run. The "server" is the resource
// "remote_config" (a JSON object of key to value; numbers, booleans and
// records are read as their JSON text), then the file
// "remote_config_override.json" in the data folder (same form; a null value
// removes a key), then the values a test sets. Fetched and active values,
// the fetch time and the last status are kept in
// "remote_config_state.json" in the data folder, read when the service is
// made (set the device's data path first).
//
// A fetch is answered after the latency, on the main thread; then its task
// ends and its continuations run on the task thread. Test settings are for
// the main thread.
class LocalRemoteConfig final : public RemoteConfig {
 public:
  static constexpr const char* kServerResource = "remote_config";
  static constexpr const char* kOverrideFile = "remote_config_override.json";
  static constexpr const char* kStateFile = "remote_config_state.json";

  LocalRemoteConfig(engine::Engine& engine, std::weak_ptr<TaskContext> context, device::ReplyQueue& replies);

  Task<Done> FetchAsync(std::chrono::seconds cacheExpiry) override;
  Task<bool> ActivateAsync() override;
  Task<bool> FetchAndActivateAsync() override;
  std::shared_ptr<const ConfigSnapshot> active() const override;
  ConfigInfo info() const override;

  // Offline and failing fetches fault with the reason "error"; the latency
  // delays each answer. The device being offline counts as offline too.
  device::ServiceKnobs& knobs() { return knobs_; }
  // Fetches that need the server are refused as throttled until `duration`
  // from now.
  void ThrottleFor(std::chrono::seconds duration);
  // How the next fetch ends: normally, cancelled (nothing else changes), or
  // with the last fetch status left pending.
  enum class NextFetch { kNormal, kCancelled, kLeftPending };
  void ScriptNextFetch(NextFetch next) { nextFetch_ = next; }
  // Changes the server's values on top of the resource and override file.
  void SetServerValue(std::string key, std::string text);
  void RemoveServerValue(std::string key);
  // The wall clock of fetch times, the cache expiry and throttling.
  void SetClock(std::function<SystemTime()> clock);
  // Fetches that reached the server (not served from the cache).
  int serverFetches() const;

 private:
  struct Outcome {
    TaskStatus status = TaskStatus::kCompleted;
    std::string error;
  };
  // Main thread, when the latency is over.
  Outcome RunFetch(std::chrono::seconds cacheExpiry);
  bool RunActivate();
  bool IsOffline();
  SystemTime Now() const;
  std::map<std::string, std::string, std::less<>> ServerValues();
  std::filesystem::path DataFile(const char* name) const;
  void Load();
  void Save();  // with mutex_ held

  engine::Engine& engine_;
  std::weak_ptr<TaskContext> context_;
  device::ReplyQueue& replies_;
  device::ServiceKnobs knobs_;
  NextFetch nextFetch_ = NextFetch::kNormal;
  std::map<std::string, std::optional<std::string>> serverEdits_;
  std::function<SystemTime()> clock_;

  mutable std::mutex mutex_;
  std::shared_ptr<const ConfigSnapshot> fetched_;  // null: nothing fetched yet
  bool fetchedIsActive_ = false;
  std::shared_ptr<const ConfigSnapshot> active_ = std::make_shared<const ConfigSnapshot>();
  ConfigInfo info_;
  int serverFetches_ = 0;
};

// What the local analytics took in, in order.
struct AnalyticsRecord {
  enum class Kind { kEvent, kUserProperty, kUserId };
  Kind kind = Kind::kEvent;
  std::string name;  // event or property name
  std::vector<Parameter> parameters;
  std::string value;  // property value or user id
};

// Analytics of a local run: every accepted call is kept in memory for tests
// and appended as one JSON line to "analytics.log" in the data folder, which
// is capped like the game's log (older lines move to "analytics.log.1"). In
// the file, the user id and any value whose name says it is a token, a
// secret or an account id appear only as device::HashForLog of the value.
// There are no offline, latency or failure settings: like the platform,
// which queues events while offline, it takes every call as it comes.
class LocalAnalytics final : public Analytics {
 public:
  static constexpr const char* kLogFile = "analytics.log";

  explicit LocalAnalytics(engine::Engine& engine);

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void SetUserId(std::string_view id) override;
  void SetCollectionEnabled(bool enabled) override { enabled_ = enabled; }

  const std::vector<AnalyticsRecord>& records() const { return records_; }
  void SetClock(std::function<SystemTime()> clock) { clock_ = std::move(clock); }
  // The size at which "analytics.log" moves aside (tests use a small one).
  void SetLogCapForTesting(std::uintmax_t bytes) { logCap_ = bytes; }

 private:
  void Append(AnalyticsRecord record);

  engine::Engine& engine_;
  engine::CappedLogFile log_;
  std::uintmax_t logCap_ = engine::CappedLogFile::kDefaultMaxBytes;
  bool enabled_ = true;
  std::vector<AnalyticsRecord> records_;
  std::function<SystemTime()> clock_;
};

// Whether a parameter or property of this name carries a secret or an
// account id: it contains "token", "secret", "password", "auth" or "email",
// ends in an account or device id ("user_id", "player_id", ...) or "_key",
// or is "id", "uid" or "key".
bool IsSensitiveName(std::string_view name);

// Push messaging of a local run: tests (and the developer tools) raise the
// events; they arrive on the main thread after the latency. Offline, raised
// events are lost, as pushes to an unreachable phone are.
class LocalMessaging final : public Messaging {
 public:
  LocalMessaging(engine::Engine& engine, device::ReplyQueue& replies);

  engine::Subject<std::string>& tokenReceived() override { return tokenReceived_; }
  engine::Subject<PushMessage>& messageReceived() override { return messageReceived_; }

  void RaiseTokenReceived(std::string token);
  void RaiseMessageReceived(PushMessage message);
  device::ServiceKnobs& knobs() { return knobs_; }

 private:
  bool IsOffline();

  engine::Engine& engine_;
  device::ReplyQueue& replies_;
  device::ServiceKnobs knobs_;
  engine::Subject<std::string> tokenReceived_;
  engine::Subject<PushMessage> messageReceived_;
};

// The remote platform of a local run and of tests.
class LocalRemotePlatform final : public RemotePlatform {
 public:
  explicit LocalRemotePlatform(engine::Engine& engine);
  ~LocalRemotePlatform() override;

  // Installs a fresh local platform on the engine and returns it.
  static LocalRemotePlatform& InstallOn(engine::Engine& engine);

  Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
  RemoteConfig& config() override { return *config_; }
  Analytics& analytics() override { return *analytics_; }
  Messaging& messaging() override { return *messaging_; }

  LocalRemoteConfig& localConfig() { return *config_; }
  LocalAnalytics& localAnalytics() { return *analytics_; }
  LocalMessaging& localMessaging() { return *messaging_; }

  // The dependency check answers with this status after the latency; a
  // failure set on the knobs faults it. It needs no network.
  void SetDependencyStatus(DependencyStatus status) { dependencyStatus_ = status; }
  device::ServiceKnobs& knobs() { return knobs_; }

 private:
  device::ReplyQueue replies_;
  std::shared_ptr<TaskContext> context_;
  device::ServiceKnobs knobs_;
  DependencyStatus dependencyStatus_ = DependencyStatus::kAvailable;
  std::unique_ptr<LocalRemoteConfig> config_;
  std::unique_ptr<LocalAnalytics> analytics_;
  std::unique_ptr<LocalMessaging> messaging_;
};

}  // namespace remote
