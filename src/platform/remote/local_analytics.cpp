/*
 * Turns analytics calls into one JSON line each in a log file under the device's data folder, and
 * keeps every accepted record in memory too. The public calls check the collection switch and,
 * where there is a name, the name, then build an AnalyticsRecord and hand it to Append, the one
 * place that writes. Values whose names look like credentials or account ids are hashed in the
 * written line, while records_ keeps them as given. Rejected names and failed writes end in a
 * warning, not in an error for the caller.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <type_traits>

#include "platform/device/device.h"
#include "platform/device/log_hash.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/remote/local_remote_platform.h"

namespace remote {
namespace {

using json = engine::Json;

// The emptiness test must come first, since front() on an empty view is undefined. "ga_level" is
// refused for its prefix, "game_level" passes because its first three characters are "gam".
bool IsValidName(std::string_view name, size_t maxLength) {
  if (name.empty() || name.size() > maxLength) return false;
  // The cast matters: a negative char passed to isalpha or isalnum is undefined behaviour, so
  // bytes above 127 go in as unsigned.
  if (!std::isalpha(static_cast<unsigned char>(name.front()))) return false;
  for (std::string_view reserved : {"firebase_", "google_", "ga_"}) {
    if (name.substr(0, reserved.size()) == reserved) return false;
  }
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// UTC with milliseconds: 1500 ms after the epoch splits into 1 second and a remainder of 500,
// giving "1970-01-01T00:00:01.500Z". strftime has no field for milliseconds, so they are appended
// in a second step.
std::string Iso8601(SystemTime time) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const size_t length = std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &utc);
  char withMs[48];
  std::snprintf(withMs, sizeof(withMs), "%.*s.%03dZ", static_cast<int>(length), text, static_cast<int>(ms % 1000));
  return withMs;
}

// The JSON form of a parameter for the log line. A sensitive one is first brought to text whatever
// its type, so the number 42 and the text "42" give the hash the same input.
json ValueJson(const Parameter& parameter) {
  if (IsSensitiveName(parameter.name)) {
    const std::string text = std::visit(
        [](const auto& v) -> std::string {
          // A text is taken as it is; dump() would put quotes and escapes around it and so change
          // the hash.
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
            return v;
          } else {
            return json(v).dump();
          }
        },
        parameter.value);
    return device::HashForLog(text);
  }
  return std::visit([](const auto& v) { return json(v); }, parameter.value);
}

}  // namespace

// Also the check for parameter names, in LogEvent.
bool IsValidEventName(std::string_view name) { return IsValidName(name, 40); }
bool IsValidUserPropertyName(std::string_view name) { return IsValidName(name, 24); }

// Case does not count, and the words match anywhere: "AuthToken" and "reset_password_count" are
// both sensitive. The id endings are a fixed list, so "last_player_id" is sensitive but "level_id"
// is not.
bool IsSensitiveName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view word : {"token", "secret", "password", "auth", "email"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  // Account and device ids, and keys, by how their names end.
  static constexpr std::array<std::string_view, 10> kEndings{
      "user_id", "player_id", "device_id", "account_id", "install_id", "advertising_id",
      "custom_id", "linked_id", "backend_id", "_key"};
  for (std::string_view ending : kEndings) {
    // The size test guards the subtraction, which would wrap around for a name shorter than the
    // ending.
    if (lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0) {
      return true;
    }
  }
  // These short words count only as the whole name; as endings they would also catch "grid" or
  // "monkey".
  return lower == "id" || lower == "uid" || lower == "key";
}

LocalAnalytics::LocalAnalytics(engine::Engine& engine) : engine_(engine) {}

void LocalAnalytics::LogEvent(std::string_view name) { LogEvent(name, {}); }

// A bad event name drops the whole event, a bad parameter name only that parameter, so an event
// can be recorded with fewer parameters than it was given.
void LocalAnalytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
  if (!enabled_) return;
  if (!IsValidEventName(name)) {
    engine::Log::Warning(engine::Log::Line("Analytics: event name \"", name, "\" is not accepted; dropped"));
    return;
  }
  AnalyticsRecord record;
  record.kind = AnalyticsRecord::Kind::kEvent;
  record.name = std::string(name);
  for (const Parameter& parameter : parameters) {
    if (!IsValidEventName(parameter.name)) {
      engine::Log::Warning(engine::Log::Line("Analytics: parameter \"", parameter.name, "\" of \"", name,
                                             "\" is not accepted; dropped"));
      continue;
    }
    record.parameters.push_back(parameter);
  }
  Append(std::move(record));
}

void LocalAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  if (!enabled_) return;
  if (!IsValidUserPropertyName(name)) {
    engine::Log::Warning(engine::Log::Line("Analytics: user property \"", name, "\" is not accepted; dropped"));
    return;
  }
  AnalyticsRecord record;
  record.kind = AnalyticsRecord::Kind::kUserProperty;
  record.name = std::string(name);
  record.value = std::string(value);
  Append(std::move(record));
}

// There is no name to check here, so any id is recorded, an empty one included.
void LocalAnalytics::SetUserId(std::string_view id) {
  if (!enabled_) return;
  AnalyticsRecord record;
  record.kind = AnalyticsRecord::Kind::kUserId;
  record.value = std::string(id);
  Append(std::move(record));
}

// Builds the line from the record before moving the record into records_; the order cannot be
// swapped.
void LocalAnalytics::Append(AnalyticsRecord record) {
  json line = json::object();
  line["time"] = Iso8601(clock_ ? clock_() : std::chrono::system_clock::now());
  switch (record.kind) {
    case AnalyticsRecord::Kind::kEvent: {
      line["event"] = record.name;
      json params = json::object();
      // A parameter name given twice stays twice in the record, but in the line the later value
      // replaces the earlier.
      for (const Parameter& parameter : record.parameters) params[parameter.name] = ValueJson(parameter);
      if (!params.empty()) line["params"] = std::move(params);
      break;
    }
    case AnalyticsRecord::Kind::kUserProperty:
      line["user_property"] = record.name;
      // The property's name decides whether its value is hashed; the user id below is hashed in
      // every case.
      line["value"] = IsSensitiveName(record.name) ? device::HashForLog(record.value) : record.value;
      break;
    case AnalyticsRecord::Kind::kUserId:
      line["user_id"] = device::HashForLog(record.value);
      break;
  }
  records_.push_back(std::move(record));

  // Without a data folder the record stays in memory only, and that is not warned about.
  const auto folder = device::Device::Of(engine_).persistentDataPath();
  if (folder.empty()) return;
  // The data folder may change between calls (a test's device, a second run).
  if (log_.path() != folder / kLogFile || !log_.is_open()) log_.Open(folder / kLogFile, logCap_);
  // A parameter that is not UTF-8 is written with replacement characters.
  if (!log_.Append(line.dump(-1, ' ', false, json::error_handler_t::replace))) {
    // The record is already in records_ by now, so a failed write loses the line but not the
    // record.
    engine::Log::Warning("Analytics: cannot append to analytics.log");
  }
}

}  // namespace remote
