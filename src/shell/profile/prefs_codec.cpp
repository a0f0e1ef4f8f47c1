#include "shell/profile/prefs_codec.h"

#include <bit>
#include <charconv>
#include <cstdio>

namespace shell {
namespace {

using device::DateTime;
using device::DateTimeKind;

constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr uint64_t kKindUtc = 0x4000'0000'0000'0000ull;
constexpr uint64_t kLocalMask = 0x8000'0000'0000'0000ull;
// One more than the largest tick count the 62 bits hold: a local value whose
// UTC ticks fall before year 1 is stored as this plus its (negative) ticks.
constexpr int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;

// The blanks a stored number may carry around it.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int64_t ToBinary(const DateTime& time) {
  if (time.kind() == DateTimeKind::kLocal) {
    int64_t stored = time.ticks() - device::LocalOffsetForLocal(time).count();
    if (stored < 0) stored += kTicksCeiling;
    return std::bit_cast<int64_t>(static_cast<uint64_t>(stored) | kLocalMask);
  }
  const uint64_t kind = time.kind() == DateTimeKind::kUtc ? kKindUtc : 0;
  return std::bit_cast<int64_t>(static_cast<uint64_t>(time.ticks()) | kind);
}

std::optional<DateTime> FromBinary(int64_t data) {
  const uint64_t bits = std::bit_cast<uint64_t>(data);
  if ((bits & kLocalMask) == 0) {
    const int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    if (ticks > DateTime::kMaxTicks) return std::nullopt;
    return DateTime(ticks, (bits & kKindUtc) ? DateTimeKind::kUtc : DateTimeKind::kUnspecified);
  }
  int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
  if (ticks > kTicksCeiling - DateTime::kTicksPerDay) ticks -= kTicksCeiling;
  // UTC ticks beyond the calendar take the offset of its first or last day.
  int64_t offset;
  bool ambiguousDst = false;
  if (ticks < 0) {
    offset = device::LocalOffsetForLocal(DateTime::MinValue()).count();
  } else if (ticks > DateTime::kMaxTicks) {
    offset = device::LocalOffsetForLocal(DateTime::MaxValue()).count();
  } else {
    const device::LocalOffset local = device::LocalOffsetAtUtc(DateTime(ticks, DateTimeKind::kUtc));
    offset = local.offset.count();
    ambiguousDst = local.ambiguousDst;
  }
  ticks += offset;
  // A time just before year 1 wraps to the same time of day on the first day.
  if (ticks < 0) ticks += DateTime::kTicksPerDay;
  if (ticks < 0 || ticks > DateTime::kMaxTicks) return std::nullopt;
  return DateTime(ticks, DateTimeKind::kLocal, ambiguousDst);
}

std::string EncodeTickDate(const DateTime& time) { return std::to_string(ToBinary(time)); }

std::optional<DateTime> DecodeTickDate(std::string_view text) {
  text = Trim(text);
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  int64_t data = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), data);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return FromBinary(data);
}

std::string FormatInvariantDate(const DateTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", time.month(), time.day(), time.year(),
                time.hour(), time.minute(), time.second());
  return text;
}

std::optional<DateTime> ParseInvariantDate(std::string_view text) {
  // MM/dd/yyyy HH:mm:ss
  if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const auto month = Digits(text, 0, 2), day = Digits(text, 3, 2), year = Digits(text, 6, 4);
  const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  if (!month || !day || !year || !hour || !minute || !second) return std::nullopt;
  return DateTime::TryFromCivil(*year, *month, *day, *hour, *minute, *second);
}

DateTime ReadTickDate(VersionedPrefs& prefs, std::string_view key, int daysBack, WriteMode mode,
                      const device::UnbiasedClock& clock) {
  if (prefs.HasKey(key)) {
    if (std::optional<DateTime> stored = DecodeTickDate(prefs.GetString(key))) return *stored;
    VersionedPrefs::ReportBadValue(key, "does not hold a tick date");
  }
  const DateTime value = clock.Now().AddDays(-daysBack);
  WriteTickDate(prefs, key, value, mode);
  prefs.Save();
  // A wall time that a change to summer time skips reads back an hour off;
  // answer what every later read will answer.
  return FromBinary(ToBinary(value)).value_or(value);
}

void WriteTickDate(VersionedPrefs& prefs, std::string_view key, const DateTime& time, WriteMode mode) {
  prefs.Write(mode, key, std::string_view(EncodeTickDate(time)));
}

DateTime ReadInvariantDate(const VersionedPrefs& prefs, std::string_view key, const DateTime& fallback,
                           DateParse parse) {
  // The default goes through the text form too, so it reads as a stored one
  // would: whole seconds, no kind.
  const DateTime fallbackAsText = ParseInvariantDate(FormatInvariantDate(fallback)).value_or(DateTime());
  if (!prefs.HasKey(key)) return fallbackAsText;
  if (std::optional<DateTime> stored = ParseInvariantDate(prefs.GetString(key))) return *stored;
  VersionedPrefs::ReportBadValue(key, "does not hold a date as MM/dd/yyyy HH:mm:ss");
  return parse == DateParse::kLenient ? DateTime::MinValue() : fallbackAsText;
}

void WriteInvariantDate(VersionedPrefs& prefs, std::string_view key, const DateTime& time, WriteMode mode) {
  prefs.Write(mode, key, std::string_view(FormatInvariantDate(time)));
}

std::string DumpJson(const Json& value) {
  // Text that is not UTF-8 is written with replacement characters rather
  // than failing the write.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> ParseStoredJson(std::string_view key, std::string_view text) {
  if (text.empty()) return std::nullopt;
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    VersionedPrefs::ReportBadValue(key, "does not hold readable JSON");
    return std::nullopt;
  }
  return json;
}

}  // namespace shell
