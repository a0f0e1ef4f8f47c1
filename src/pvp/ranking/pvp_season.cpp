/*
 * Reads the duel season's settings from JSON and its dates from text. FromJson keeps the dates as
 * plain strings, and they are parsed only when StartDate, EndDate or EndSeason is called, each
 * with its own fallback for text that ParseSeasonDate refuses.
 */
#include "pvp/ranking/pvp_season.h"

#include <charconv>

#include "platform/engine/data/json.h"

namespace pvp {
namespace {

// Reads exactly count decimal digits, with no sign or space allowed; out changes only on success.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = value;
  return true;
}

device::DateTime UtcNow() { return device::UnbiasedClock::Current().UtcNow(); }

}  // namespace

std::optional<device::DateTime> ParseSeasonDate(std::string_view text) {
  // yyyy-MM-ddTHH:mm[:ss][Z]
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length is tested first, which keeps the fixed positions within the text;
  // "2024-05-01T10:00" has exactly 16 characters.
  if (text.size() < 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':') return std::nullopt;
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
      !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute)) {
    return std::nullopt;
  }
  size_t at = 16;
  if (at < text.size() && text[at] == ':') {
    if (!Digits(text, at + 1, 2, second)) return std::nullopt;
    at += 3;
  }
  if (at < text.size() && text[at] == 'Z') ++at;
  // Anything left over is refused, so an offset such as "+07:00" gives no date.
  if (at != text.size()) return std::nullopt;
  return device::DateTime::TryFromCivil(year, month, day, hour, minute, second, 0, device::DateTimeKind::kUtc);
}

device::DateTime PlayfabConfig::StartDate() const { return ParseSeasonDate(time_start).value_or(UtcNow()); }

device::DateTime PlayfabConfig::EndDate() const {
  // An unreadable end becomes the earliest date, long past, while the start and the season's end
  // fall back to the present moment.
  return ParseSeasonDate(timeEnd).value_or(device::DateTime::MinValue());
}

device::DateTime PVP1Config::EndSeason() const { return ParseSeasonDate(timeEndSeason).value_or(UtcNow()); }

std::optional<PVP1Config> PVP1Config::FromJson(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // returns nullopt below.
  const engine::Json json = engine::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  PVP1Config c;
  auto integer = [&](const char* key, int& out) {
    // A key that is absent or of another type leaves the default, so one bad field does not lose
    // the whole record.
    if (json.contains(key) && json[key].is_number_integer()) out = json[key].get<int>();
  };
  auto str = [&](const char* key, std::string& out) {
    if (json.contains(key) && json[key].is_string()) out = json[key].get<std::string>();
  };
  integer("version", c.version);
  integer("min_level", c.min_level);
  str("time_start", c.time_start);
  str("timeEnd", c.timeEnd);
  str("timeEndSeason", c.timeEndSeason);
  if (json.contains("clampRewardPvP") && json["clampRewardPvP"].is_boolean()) {
    c.clampRewardPvP = json["clampRewardPvP"].get<bool>();
  }
  return c;
}

}  // namespace pvp
