#include <array>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/remote/local_remote_platform.h"

namespace remote {
namespace {

namespace fs = std::filesystem;
using json = engine::Json;
using Values = std::map<std::string, std::string, std::less<>>;

// A remote value is text; a number, a boolean or a record in the file is
// kept as its JSON text.
std::optional<std::string> TextOf(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// Applies a JSON object of key to value onto `values`; a null removes the
// key. False (and nothing applied) when the text is not such an object.
bool ApplyObject(std::string_view text, Values& values) {
  const json parsed = json::parse(text, nullptr, false);
  if (!parsed.is_object()) return false;
  for (const auto& [key, value] : parsed.items()) {
    if (auto textValue = TextOf(value)) {
      values[key] = std::move(*textValue);
    } else {
      values.erase(key);
    }
  }
  return true;
}

int64_t ToMilliseconds(SystemTime time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

SystemTime FromMilliseconds(int64_t ms) { return SystemTime(std::chrono::milliseconds(ms)); }

json ValuesToJson(const Values& values) {
  json out = json::object();
  for (const auto& [key, value] : values) out[key] = value;
  return out;
}

std::shared_ptr<const ConfigSnapshot> SnapshotFromJson(const json& values, int64_t fetchTimeMs) {
  auto snapshot = std::make_shared<ConfigSnapshot>();
  for (const auto& [key, value] : values.items()) {
    if (value.is_string()) snapshot->values[key] = value.get<std::string>();
  }
  snapshot->fetchTime = FromMilliseconds(fetchTimeMs);
  return snapshot;
}

template <typename Enum, size_t N>
Enum EnumFromName(const json& state, const char* field, const std::array<Enum, N>& all,
                  std::string_view (*name)(Enum), Enum fallback) {
  const std::string text = state.value(field, std::string());
  for (Enum e : all) {
    if (name(e) == text) return e;
  }
  return fallback;
}

}  // namespace

LocalRemoteConfig::LocalRemoteConfig(engine::Engine& engine, std::weak_ptr<TaskContext> context,
                                     device::ReplyQueue& replies)
    : engine_(engine), context_(std::move(context)), replies_(replies) {
  Load();
}

Task<Done> LocalRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiry) {
  TaskSource<Done> source(context_);
  replies_.After(knobs_.latency(), [this, source, cacheExpiry]() mutable {
    const Outcome outcome = RunFetch(cacheExpiry);
    if (outcome.status == TaskStatus::kCancelled) {
      source.SetCancelled();
    } else if (outcome.status == TaskStatus::kFaulted) {
      source.SetError(outcome.error);
    } else {
      source.SetResult(Done{});
    }
  });
  return source.task();
}

Task<bool> LocalRemoteConfig::ActivateAsync() {
  TaskSource<bool> source(context_);
  replies_.After(knobs_.latency(), [this, source]() mutable {
    if (auto failure = knobs_.TakeNextFailure()) {
      source.SetError(failure->message);
      return;
    }
    source.SetResult(RunActivate());
  });
  return source.task();
}

Task<bool> LocalRemoteConfig::FetchAndActivateAsync() {
  TaskSource<bool> source(context_);
  replies_.After(knobs_.latency(), [this, source]() mutable {
    const Outcome outcome = RunFetch(kDefaultCacheExpiry);
    if (outcome.status == TaskStatus::kCancelled) {
      source.SetCancelled();
    } else if (outcome.status == TaskStatus::kFaulted) {
      source.SetError(outcome.error);
    } else {
      source.SetResult(RunActivate());
    }
  });
  return source.task();
}

std::shared_ptr<const ConfigSnapshot> LocalRemoteConfig::active() const {
  std::lock_guard lock(mutex_);
  return active_;
}

ConfigInfo LocalRemoteConfig::info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void LocalRemoteConfig::ThrottleFor(std::chrono::seconds duration) {
  const SystemTime end = Now() + duration;
  std::lock_guard lock(mutex_);
  info_.throttledEndTime = end;
}

void LocalRemoteConfig::SetServerValue(std::string key, std::string text) { serverEdits_[std::move(key)] = std::move(text); }

void LocalRemoteConfig::RemoveServerValue(std::string key) { serverEdits_[std::move(key)] = std::nullopt; }

void LocalRemoteConfig::SetClock(std::function<SystemTime()> clock) { clock_ = std::move(clock); }

int LocalRemoteConfig::serverFetches() const {
  std::lock_guard lock(mutex_);
  return serverFetches_;
}

SystemTime LocalRemoteConfig::Now() const { return clock_ ? clock_() : std::chrono::system_clock::now(); }

bool LocalRemoteConfig::IsOffline() { return knobs_.offline() || !device::Device::Of(engine_).isOnline(); }

LocalRemoteConfig::Outcome LocalRemoteConfig::RunFetch(std::chrono::seconds cacheExpiry) {
  const NextFetch next = std::exchange(nextFetch_, NextFetch::kNormal);
  if (next == NextFetch::kCancelled) return {TaskStatus::kCancelled, {}};
  const SystemTime now = Now();
  const std::optional<device::ServiceError> failure = knobs_.TakeNextFailure();
  const bool offline = IsOffline();
  bool cached = false;
  {
    std::lock_guard lock(mutex_);
    cached = !failure && fetched_ && now - info_.fetchTime < cacheExpiry;
  }
  // The server's values are read outside the lock: readers on other threads
  // never wait for a file.
  std::optional<Values> values;
  if (!failure && !cached && !offline) values = ServerValues();

  std::lock_guard lock(mutex_);
  Outcome outcome;
  auto fail = [&](FetchFailureReason reason, std::string message) {
    info_.lastFetchStatus = LastFetchStatus::kFailure;
    info_.lastFetchFailureReason = reason;
    outcome = {TaskStatus::kFaulted, std::move(message)};
  };
  if (failure) {
    fail(FetchFailureReason::kError, failure->message);
  } else if (cached) {
    info_.lastFetchStatus = LastFetchStatus::kSuccess;
    info_.lastFetchFailureReason = FetchFailureReason::kNone;
  } else if (offline) {
    fail(FetchFailureReason::kError, "The remote configuration server cannot be reached");
  } else if (now < info_.throttledEndTime) {
    fail(FetchFailureReason::kThrottled, "Fetches are throttled");
  } else {
    auto snapshot = std::make_shared<ConfigSnapshot>();
    snapshot->values = std::move(*values);
    snapshot->fetchTime = now;
    fetched_ = std::move(snapshot);
    fetchedIsActive_ = false;
    info_.fetchTime = now;
    info_.lastFetchStatus = LastFetchStatus::kSuccess;
    info_.lastFetchFailureReason = FetchFailureReason::kNone;
    ++serverFetches_;
  }
  if (next == NextFetch::kLeftPending) info_.lastFetchStatus = LastFetchStatus::kPending;
  Save();
  return outcome;
}

bool LocalRemoteConfig::RunActivate() {
  std::lock_guard lock(mutex_);
  if (!fetched_ || fetchedIsActive_) return false;
  // Published whole: a reader holds either the old snapshot or this one.
  active_ = fetched_;
  fetchedIsActive_ = true;
  Save();
  return true;
}

Values LocalRemoteConfig::ServerValues() {
  Values values;
  const std::string* base = engine_.resources().LoadText(kServerResource);
  if (!base) {
    engine::Log::Warning("Remote config: no resource \"remote_config\"; the server has no values");
  } else if (!ApplyObject(*base, values)) {
    engine::Log::Error("Remote config: the resource \"remote_config\" is not a JSON object; the server has no values");
  }
  const fs::path overrideFile = DataFile(kOverrideFile);
  std::error_code ec;
  if (!overrideFile.empty() && fs::is_regular_file(overrideFile, ec)) {
    std::ifstream in(overrideFile);
    std::stringstream text;
    text << in.rdbuf();
    if (!ApplyObject(text.str(), values)) {
      engine::Log::Error(engine::Log::Line("Remote config: ", overrideFile.string(), " is not a JSON object; ignored"));
    }
  }
  for (const auto& [key, edit] : serverEdits_) {
    if (edit) {
      values[key] = *edit;
    } else {
      values.erase(key);
    }
  }
  return values;
}

fs::path LocalRemoteConfig::DataFile(const char* name) const {
  const fs::path folder = device::Device::Of(engine_).persistentDataPath();
  return folder.empty() ? fs::path() : folder / name;
}

void LocalRemoteConfig::Load() {
  const fs::path file = DataFile(kStateFile);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return;
  std::ifstream in(file);
  const json state = json::parse(in, nullptr, false);
  if (!state.is_object()) {
    engine::Log::Warning(engine::Log::Line("Remote config: ", file.string(), " is unreadable; starting afresh"));
    return;
  }
  static constexpr std::array kStatuses{LastFetchStatus::kSuccess, LastFetchStatus::kFailure, LastFetchStatus::kPending};
  static constexpr std::array kReasons{FetchFailureReason::kNone, FetchFailureReason::kThrottled,
                                       FetchFailureReason::kError};
  std::lock_guard lock(mutex_);
  const int64_t fetchMs = state.value("fetch_time_ms", int64_t{0});
  if (state.contains("fetched") && state["fetched"].is_object()) fetched_ = SnapshotFromJson(state["fetched"], fetchMs);
  if (state.contains("active") && state["active"].is_object()) {
    active_ = SnapshotFromJson(state["active"], state.value("active_fetch_time_ms", int64_t{0}));
  }
  fetchedIsActive_ = state.value("fetched_is_active", false);
  info_.fetchTime = FromMilliseconds(fetchMs);
  info_.throttledEndTime = FromMilliseconds(state.value("throttled_end_ms", int64_t{0}));
  info_.lastFetchStatus =
      EnumFromName(state, "last_fetch_status", kStatuses, LastFetchStatusName, LastFetchStatus::kPending);
  info_.lastFetchFailureReason =
      EnumFromName(state, "last_failure_reason", kReasons, FetchFailureReasonName, FetchFailureReason::kNone);
}

void LocalRemoteConfig::Save() {
  const fs::path file = DataFile(kStateFile);
  if (file.empty()) return;
  json state = json::object();
  if (fetched_) state["fetched"] = ValuesToJson(fetched_->values);
  state["fetch_time_ms"] = ToMilliseconds(info_.fetchTime);
  state["fetched_is_active"] = fetchedIsActive_;
  state["active"] = ValuesToJson(active_->values);
  state["active_fetch_time_ms"] = ToMilliseconds(active_->fetchTime);
  state["last_fetch_status"] = LastFetchStatusName(info_.lastFetchStatus);
  state["last_failure_reason"] = FetchFailureReasonName(info_.lastFetchFailureReason);
  state["throttled_end_ms"] = ToMilliseconds(info_.throttledEndTime);
  // Written beside and renamed over, so a crash leaves the old state or the new.
  const fs::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << state.dump(2);
    if (!out) {
      engine::Log::Warning(engine::Log::Line("Remote config: cannot write ", temporary.string()));
      return;
    }
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) engine::Log::Warning(engine::Log::Line("Remote config: cannot replace ", file.string(), ": ", ec.message()));
}

}  // namespace remote
