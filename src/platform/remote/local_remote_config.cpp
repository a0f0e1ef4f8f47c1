/*
 * Stands in for a remote configuration service within the process: it assembles the server's
 * values from a resource, an override file and edits held in memory. A fetch puts them in
 * fetched_, and only activation makes them the active_ snapshot that readers get. The async calls
 * queue a reply after the configured latency, and the work happens in RunFetch and RunActivate
 * when that reply runs. mutex_ guards the snapshots and info_. The constructor loads the saved
 * state, and fetches and activations save it again.
 */
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/device/device.h"
#include "platform/engine/storage/atomic_file.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/remote/local_remote_platform.h"

namespace remote {
namespace {

namespace fs = std::filesystem;
using json = engine::Json;
using Values = std::map<std::string, std::string, std::less<>>;

// A remote value is text; a number, a boolean or a record in the file is
// kept as its JSON text.
std::optional<std::string> TextOf(const json& value) {
  // A null has no text, which ApplyObject takes as a removal. A string loses its JSON quotes,
  // while 1.5 becomes "1.5" and [1, 2] becomes "[1,2]".
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// Deeper than any configuration value nests: a value is kept as its JSON
// text, and writing that text walks the value recursively.
constexpr int kDeepestValue = 32;

// The text as JSON, or discarded: also for text with a NUL byte (the reader
// would stop there and take the rest unread) or nested deeper than any value.
json ParseGuarded(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return json(json::value_t::discarded);
  try {
    // The callback keeps every element; it is there for the depth test. Throwing stops the parse
    // at once, and the catch below turns that, like a syntax error, into a discarded value.
    return json::parse(text, [](int depth, json::parse_event_t, json&) {
      if (depth > kDeepestValue) throw std::length_error("nested too deeply");
      return true;
    });
  } catch (const std::exception&) {
    return json(json::value_t::discarded);
  }
}

// Applies a JSON object of key to value onto `values`; a null removes the
// key. False (and nothing applied) when the text is not such an object.
bool ApplyObject(std::string_view text, Values& values) {
  // A discarded value is not an object either, so a parse failure and a wrong top-level type leave
  // by the same return, before `values` is touched.
  const json parsed = ParseGuarded(text);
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

// A file that cannot be opened reads as empty text, which ParseGuarded then discards, so callers
// see it as not being a JSON object. Binary mode keeps the bytes as stored.
std::string ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The milliseconds under `field` when they are a whole number that a time
// point holds; anything else (another type, a fraction, a number beyond the
// clock's range) reads as missing.
std::optional<int64_t> MillisecondsField(const json& state, const char* field) {
  using Ms = std::chrono::milliseconds;
  // The limits are those of the clock's own tick, because FromMilliseconds converts to it and
  // would overflow beyond them. With nanosecond ticks the most is 9223372036854 ms.
  static const int64_t kMost = std::chrono::duration_cast<Ms>(SystemTime::duration::max()).count();
  static const int64_t kLeast = std::chrono::duration_cast<Ms>(SystemTime::duration::min()).count();
  const auto found = state.find(field);
  if (found == state.end() || !found->is_number_integer()) return std::nullopt;
  // The parser stores a non-negative number as unsigned. It has to be compared as such: one above
  // the int64_t range would turn negative if read as signed, and could slip past the upper limit.
  if (found->is_number_unsigned()) {
    const uint64_t value = found->get<uint64_t>();
    if (value > static_cast<uint64_t>(kMost)) return std::nullopt;
    return static_cast<int64_t>(value);
  }
  const int64_t value = found->get<int64_t>();
  if (value < kLeast || value > kMost) return std::nullopt;
  return value;
}

bool BoolField(const json& state, const char* field, bool fallback) {
  const auto found = state.find(field);
  return found != state.end() && found->is_boolean() ? found->get<bool>() : fallback;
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

// Entries that are not strings are skipped rather than converted, since ValuesToJson writes
// nothing but strings.
std::shared_ptr<const ConfigSnapshot> SnapshotFromJson(const json& values, int64_t fetchTimeMs) {
  auto snapshot = std::make_shared<ConfigSnapshot>();
  for (const auto& [key, value] : values.items()) {
    if (value.is_string()) snapshot->values[key] = value.get<std::string>();
  }
  snapshot->fetchTime = FromMilliseconds(fetchTimeMs);
  return snapshot;
}

// Finds the value by comparing the stored text with name(e) for each candidate, so reading uses
// the same names Save writes. An unknown name, or a field that is not text, gives the fallback.
template <typename Enum, size_t N>
Enum EnumFromName(const json& state, const char* field, const std::array<Enum, N>& all,
                  std::string_view (*name)(Enum), Enum fallback) {
  const auto found = state.find(field);
  if (found == state.end() || !found->is_string()) return fallback;
  const std::string& text = found->get_ref<const std::string&>();
  for (Enum e : all) {
    if (name(e) == text) return e;
  }
  return fallback;
}

}  // namespace

// Loads the saved state at once, so values activated in an earlier run are there before any fetch.
LocalRemoteConfig::LocalRemoteConfig(engine::Engine& engine, std::weak_ptr<TaskContext> context,
                                     device::ReplyQueue& replies)
    : engine_(engine), context_(std::move(context)), replies_(replies) {
  Load();
}

// Only the latency is read at the call. Failures, the offline state, throttling and the cache are
// judged when the reply runs, so a change made in between still affects this fetch.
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
    // A failure set on the knobs ends the call before RunActivate, so the snapshots and the saved
    // state stay as they were.
    if (auto failure = knobs_.TakeNextFailure()) {
      source.SetError(failure->message);
      return;
    }
    source.SetResult(RunActivate());
  });
  return source.task();
}

// One delay covers both steps. A fetch answered from the cache also goes on to activate, so the
// result is true if the cached values were not active yet. A failed or cancelled fetch leaves the
// active values alone.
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

// Hands out shared ownership of a const snapshot: a reader may keep it after a later activation
// has replaced active_.
std::shared_ptr<const ConfigSnapshot> LocalRemoteConfig::active() const {
  std::lock_guard lock(mutex_);
  return active_;
}

ConfigInfo LocalRemoteConfig::info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

// Changes the state in memory only; the end time reaches the state file with the next Save. The
// end itself is no longer throttled: 60 seconds set at second 100 refuse a fetch at 159 and let
// one through at 160.
void LocalRemoteConfig::ThrottleFor(std::chrono::seconds duration) {
  const SystemTime end = Now() + duration;
  std::lock_guard lock(mutex_);
  info_.throttledEndTime = end;
}

// Edits take effect at the next fetch that reaches the server values, not in snapshots already
// fetched. serverEdits_ is used without mutex_, so calling this from another thread while a fetch
// runs would be a race.
void LocalRemoteConfig::SetServerValue(std::string key, std::string text) { serverEdits_[std::move(key)] = std::move(text); }

// An empty optional is kept as a mark to remove the key. Erasing the edit instead would let the
// resource's or the override file's value show through again.
void LocalRemoteConfig::RemoveServerValue(std::string key) { serverEdits_[std::move(key)] = std::nullopt; }

void LocalRemoteConfig::SetClock(std::function<SystemTime()> clock) { clock_ = std::move(clock); }

int LocalRemoteConfig::serverFetches() const {
  std::lock_guard lock(mutex_);
  return serverFetches_;
}

SystemTime LocalRemoteConfig::Now() const { return clock_ ? clock_() : std::chrono::system_clock::now(); }

// Either the service's own switch or the device being offline is enough.
bool LocalRemoteConfig::IsOffline() { return knobs_.offline() || !device::Device::Of(engine_).isOnline(); }

// Decides a fetch in a fixed order: cancelled, injected failure, fresh cache, offline, throttled,
// then the server. So a fresh cache answers with success even when offline or throttled. Failures
// change the status and the reason but leave fetched_ and the fetch time alone.
LocalRemoteConfig::Outcome LocalRemoteConfig::RunFetch(std::chrono::seconds cacheExpiry) {
  // The exchange makes the setting last for one fetch. A cancelled one returns before it takes a
  // failure from the knobs, changes info_ or saves.
  const NextFetch next = std::exchange(nextFetch_, NextFetch::kNormal);
  if (next == NextFetch::kCancelled) return {TaskStatus::kCancelled, {}};
  const SystemTime now = Now();
  const std::optional<device::ServiceError> failure = knobs_.TakeNextFailure();
  const bool offline = IsOffline();
  bool cached = false;
  {
    std::lock_guard lock(mutex_);
    // The age must be below the expiry: with 3600 seconds, values fetched at second 1000 still
    // serve at 4599 and are fetched again at 4600. An expiry of zero therefore goes past the cache
    // even for values fetched just now. A fetch time without a snapshot does not count as a cache.
    cached = !failure && fetched_ && now - info_.fetchTime < cacheExpiry;
  }
  // The server's values are read outside the lock: readers on other threads
  // never wait for a file.
  std::optional<Values> values;
  // The last branch below dereferences `values`, so this condition must hold whenever that branch
  // is reached. Throttling is not part of it: a throttled fetch reads the values and drops them.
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
    // Builds a new snapshot instead of changing the old one, which active_ and readers may still
    // share.
    auto snapshot = std::make_shared<ConfigSnapshot>();
    snapshot->values = std::move(*values);
    snapshot->fetchTime = now;
    fetched_ = std::move(snapshot);
    // Clearing the flag is what lets the next RunActivate publish these values, even if they equal
    // the active ones.
    fetchedIsActive_ = false;
    info_.fetchTime = now;
    info_.lastFetchStatus = LastFetchStatus::kSuccess;
    info_.lastFetchFailureReason = FetchFailureReason::kNone;
    ++serverFetches_;
  }
  // Overrides only the recorded status. The outcome, and any values just fetched, stand as they
  // are, so the caller's task still completes.
  if (next == NextFetch::kLeftPending) info_.lastFetchStatus = LastFetchStatus::kPending;
  Save();
  return outcome;
}

// True only when the active values were replaced; with nothing fetched, or the last fetch already
// active, it returns false and does not save.
bool LocalRemoteConfig::RunActivate() {
  std::lock_guard lock(mutex_);
  if (!fetched_ || fetchedIsActive_) return false;
  // Published whole: a reader holds either the old snapshot or this one.
  active_ = fetched_;
  fetchedIsActive_ = true;
  Save();
  return true;
}

// Layers three sources, later ones winning: the resource, the override file, then the edits in
// memory. With {"a":1,"b":true} in the resource and {"b":null,"c":"x"} in the file, the result is
// a = "1" and c = "x"; an edit may then change or remove either. A missing or malformed layer is
// skipped and the others still apply.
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
  // A missing file is the normal case and passes silently. The error_code overload keeps a file
  // system error from throwing; it then counts as no file.
  if (!overrideFile.empty() && fs::is_regular_file(overrideFile, ec) && !ApplyObject(ReadWholeFile(overrideFile), values)) {
    engine::Log::Error(engine::Log::Line("Remote config: ", overrideFile.string(), " is not a JSON object; ignored"));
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

// Gives an empty path when the device has no data folder. Callers must test for that; Load and
// Save then do nothing and the state lives in memory only.
fs::path LocalRemoteConfig::DataFile(const char* name) const {
  const fs::path folder = device::Device::Of(engine_).persistentDataPath();
  return folder.empty() ? fs::path() : folder / name;
}

// Restores what Save wrote. With no file, or one that is not a JSON object, the members keep their
// initial values.
void LocalRemoteConfig::Load() {
  const fs::path file = DataFile(kStateFile);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return;
  json state;
  try {
    state = ParseGuarded(ReadWholeFile(file));
  } catch (const std::exception& error) {  // out of memory on a huge file
    engine::Log::Warning(engine::Log::Line("Remote config: ", file.string(), " cannot be read (", error.what(),
                                           "); starting afresh"));
    return;
  }
  if (!state.is_object()) {
    engine::Log::Warning(engine::Log::Line("Remote config: ", file.string(), " is unreadable; starting afresh"));
    return;
  }
  static constexpr std::array kStatuses{LastFetchStatus::kSuccess, LastFetchStatus::kFailure, LastFetchStatus::kPending};
  static constexpr std::array kReasons{FetchFailureReason::kNone, FetchFailureReason::kThrottled,
                                       FetchFailureReason::kError};
  // Each field of another type, or a time beyond the clock's range, reads as
  // missing; the rest of the state stands.
  std::lock_guard lock(mutex_);
  // One stored time serves both the fetched snapshot and info_.fetchTime, so the two agree after a
  // restart as they do after a fetch.
  const int64_t fetchMs = MillisecondsField(state, "fetch_time_ms").value_or(0);
  if (auto fetched = state.find("fetched"); fetched != state.end() && fetched->is_object()) {
    fetched_ = SnapshotFromJson(*fetched, fetchMs);
  }
  if (auto active = state.find("active"); active != state.end() && active->is_object()) {
    active_ = SnapshotFromJson(*active, MillisecondsField(state, "active_fetch_time_ms").value_or(0));
  }
  // The two snapshots are separate objects after loading even when they were one before, so this
  // flag, not a comparison of pointers, tells whether the fetched values are active.
  fetchedIsActive_ = BoolField(state, "fetched_is_active", false);
  info_.fetchTime = FromMilliseconds(fetchMs);
  // A missing time reads as 0, the epoch, which lies in the past for a present-day clock and so
  // means no throttling.
  info_.throttledEndTime = FromMilliseconds(MillisecondsField(state, "throttled_end_ms").value_or(0));
  info_.lastFetchStatus =
      EnumFromName(state, "last_fetch_status", kStatuses, LastFetchStatusName, LastFetchStatus::kPending);
  info_.lastFetchFailureReason =
      EnumFromName(state, "last_failure_reason", kReasons, FetchFailureReasonName, FetchFailureReason::kNone);
}

// Takes no lock itself: both callers already hold mutex_, and locking again here would hang on an
// ordinary mutex. active_ is dereferenced without a test and must never be null; fetched_ may be,
// and its field is then left out.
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
  std::string error;
  // The replace handler is needed because an edit may hold text that is not UTF-8, on which dump()
  // would otherwise throw. A failed write is only warned about; the state in memory stays in
  // force.
  if (!engine::WriteFileAtomically(file, state.dump(2, ' ', false, json::error_handler_t::replace), &error)) {
    engine::Log::Warning(engine::Log::Line("Remote config: cannot write ", file.string(), ": ", error));
  }
}

}  // namespace remote
