#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/task.h"

namespace remote {

using SystemTime = std::chrono::system_clock::time_point;

// Where a value came from: no such key (kStatic), or the active configuration.
enum class ValueSource { kStatic, kRemote };

// One value of the configuration. Remote values are text; the typed readings
// are strict and say "no value" instead of guessing.
class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

  const std::string& StringValue() const { return text_; }
  ValueSource source() const { return source_; }

  // "1", "true", "t", "yes", "y", "on" are true and "0", "false", "f", "no",
  // "n", "off" and the empty text false, in any letter case; anything else
  // has no boolean reading.
  std::optional<bool> BooleanValue() const;
  // A decimal integer, blanks allowed around it ("12 " is 12, "12x" and
  // "1.0" are not integers).
  std::optional<int64_t> LongValue() const;
  // A finite decimal number with a point as the separator, whatever the
  // locale ("1.5", " -2e3 "); "1,5", "inf" and "nan" are not numbers.
  std::optional<double> DoubleValue() const;

 private:
  std::string text_;
  ValueSource source_ = ValueSource::kStatic;
};

// An activated configuration: every key with its text. Never changed once
// published, so a reader on any thread sees one whole configuration.
struct ConfigSnapshot {
  std::map<std::string, std::string, std::less<>> values;
  // When the values were fetched (the epoch for none).
  SystemTime fetchTime{};
};

enum class LastFetchStatus {
  kSuccess,
  kFailure,
  // No fetch has ended yet.
  kPending,
};
enum class FetchFailureReason { kNone, kThrottled, kError };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::kPending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::kNone;
  // Until when fetches are refused after throttling (the epoch for never).
  SystemTime throttledEndTime{};
  // When the values last fetched successfully arrived (the epoch for never).
  SystemTime fetchTime{};
};

// The remote configuration service: fetch values from the server (or take
// those fetched within the cache expiry), activate them, read them.
//
// Fetched values wait until an activation makes them the active
// configuration; the active configuration survives restarts, so values
// activated in an earlier run can be read before any fetch. Every call may
// come from any thread; task continuations run on the service's task thread
// or, when asked, on the main thread.
class RemoteConfig {
 public:
  // The cache expiry of FetchAndActivateAsync.
  static constexpr std::chrono::seconds kDefaultCacheExpiry = std::chrono::hours(12);

  virtual ~RemoteConfig() = default;

  // Fetches unless a fetch younger than `cacheExpiry` succeeded; faults when
  // offline, throttled or failing (see info() for why).
  virtual Task<Done> FetchAsync(std::chrono::seconds cacheExpiry) = 0;
  // Makes the fetched values active; true when they were new.
  virtual Task<bool> ActivateAsync() = 0;
  virtual Task<bool> FetchAndActivateAsync() = 0;

  virtual std::shared_ptr<const ConfigSnapshot> active() const = 0;
  virtual ConfigInfo info() const = 0;

  // The active value of a key (kStatic and empty when there is none).
  ConfigValue GetValue(std::string_view key) const;
  // Every key of the active configuration, sorted.
  std::vector<std::string> Keys() const;
};

std::string_view LastFetchStatusName(LastFetchStatus status);
std::string_view FetchFailureReasonName(FetchFailureReason reason);

}  // namespace remote
