/*
 * Converts single values to JSON text and back, one StoreCodec specialisation per type. Decode
 * parses the text, checks that the JSON kind fits the type and throws std::runtime_error when it
 * does not, so a wrong value never turns silently into a default. Whole numbers share
 * DecodeInteger, and dates go through ParseDate and DaysFromCivil. Dates are written as local time
 * with an offset, which lets them be read back as the same moment in another time zone.
 */
#include "services/publisher_sdk/store/store_codec.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "platform/engine/data/json.h"

namespace publisher_sdk {
namespace {

using engine::Json;

Json ParseJson(std::string_view json) {
  // With exceptions turned off, a syntax error gives a discarded value, which is turned into a
  // runtime_error here. The message quotes at most 80 bytes of the input.
  Json value = Json::parse(json, nullptr, false);
  if (value.is_discarded()) throw std::runtime_error("Not JSON: " + std::string(json.substr(0, 80)));
  return value;
}

std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

template <typename Int>
Int DecodeInteger(std::string_view json) {
  const Json value = ParseJson(json);
  // The parser stores non-negative whole numbers as unsigned and negative ones as signed, so each
  // needs its own range check. For int, 3000000000 is above 2147483647 and falls through to the
  // throw, as does 5.0, which is parsed as a floating-point number.
  if (value.is_number_unsigned()) {
    const auto n = value.get<uint64_t>();
    if (n <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<int64_t>();
    if (n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max()) return static_cast<Int>(n);
  }
  throw std::runtime_error("Not a whole number in range: " + std::string(json.substr(0, 80)));
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: -1 gives
  // era -1, and yoe is 399, never negative.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: April is month 1 and gives (153 + 2) / 5 = 31, the length of March.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. For that date the
  // era is 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reads exactly count digits, and writes out only on success. Callers ask for 2 or 4 digits, so
// the int cannot overflow.
bool Digits(std::string_view text, size_t at, size_t count, int* out) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *out = value;
  return true;
}

VantrelDateTime ParseDate(std::string_view text) {
  auto fail = [&]() -> VantrelDateTime { throw std::runtime_error("Not a date: " + std::string(text.substr(0, 80))); };
  int year, month, day, hour, minute, second;
  // The length test comes before the first direct index, so the fixed positions up to 18 are
  // within the text. "2024-01-02T03:04:05" is exactly 19 characters.
  if (!Digits(text, 0, 4, &year) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, &month) ||
      text[7] != '-' || !Digits(text, 8, 2, &day) || (text[10] != 'T' && text[10] != ' ') ||
      !Digits(text, 11, 2, &hour) || text[13] != ':' || !Digits(text, 14, 2, &minute) || text[16] != ':' ||
      !Digits(text, 17, 2, &second)) {
    return fail();
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return fail();
  size_t at = 19;
  int64_t millis = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    int64_t scale = 100;
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // The first digit is worth 100 ms, so ".5" gives 500 and ".1234567" gives 123: after three
      // digits scale is 0 and later ones add nothing.
      millis += (text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == start) return fail();
  }
  // The written clock time taken as if it were UTC. It is final for "Z" and gets corrected for a
  // numeric offset; the branch without an offset does not use it.
  const int64_t localMillis =
      (DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
       minute * 60 + second) * 1000 + millis;
  if (at == text.size()) {
    // No offset: the device's local time at that moment.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime work out for itself whether daylight saving applies on that
    // date.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return fail();
    return VantrelDateTime(std::chrono::milliseconds(static_cast<int64_t>(seconds) * 1000 + millis));
  }
  if (text[at] == 'Z' && at + 1 == text.size()) return VantrelDateTime(std::chrono::milliseconds(localMillis));
  int offsetHours, offsetMinutes;
  // The offset must be the last six characters, as in "+02:00"; anything after it is refused.
  if ((text[at] != '+' && text[at] != '-') || at + 6 != text.size() || !Digits(text, at + 1, 2, &offsetHours) ||
      text[at + 3] != ':' || !Digits(text, at + 4, 2, &offsetMinutes) || offsetHours > 14 || offsetMinutes > 59) {
    return fail();
  }
  // Local time runs ahead of UTC by a positive offset, so it is subtracted: 12:00:00+02:00 takes
  // off 7200000 ms and gives 10:00:00 UTC.
  const int64_t offset = (offsetHours * 60 + offsetMinutes) * 60'000 * (text[at] == '-' ? -1 : 1);
  return VantrelDateTime(std::chrono::milliseconds(localMillis - offset));
}

}  // namespace

std::string StoreCodec<int>::Encode(int value) { return std::to_string(value); }
int StoreCodec<int>::Decode(std::string_view json) { return DecodeInteger<int>(json); }

std::string StoreCodec<int64_t>::Encode(int64_t value) { return std::to_string(value); }
int64_t StoreCodec<int64_t>::Decode(std::string_view json) { return DecodeInteger<int64_t>(json); }

std::string StoreCodec<bool>::Encode(bool value) { return value ? "true" : "false"; }
bool StoreCodec<bool>::Decode(std::string_view json) {
  const Json value = ParseJson(json);
  if (!value.is_boolean()) throw std::runtime_error("Not true or false: " + std::string(json.substr(0, 80)));
  return value.get<bool>();
}

std::string StoreCodec<double>::Encode(double value) {
  // JSON has no form for infinity or NaN; the library would write null, which Decode refuses.
  if (!std::isfinite(value)) throw std::runtime_error("Not a finite number");
  return Dump(Json(value));
}
double StoreCodec<double>::Decode(std::string_view json) {
  const Json value = ParseJson(json);
  // A whole number such as 5 is accepted too, since any JSON number converts to double.
  if (!value.is_number()) throw std::runtime_error("Not a number: " + std::string(json.substr(0, 80)));
  return value.get<double>();
}

std::string StoreCodec<std::string>::Encode(const std::string& value) { return Dump(Json(value)); }
std::string StoreCodec<std::string>::Decode(std::string_view json) {
  const Json value = ParseJson(json);
  if (!value.is_string()) throw std::runtime_error("Not a text: " + std::string(json.substr(0, 80)));
  return value.get<std::string>();
}

std::string StoreCodec<VantrelDateTime>::Encode(VantrelDateTime value) {
  const int64_t millis = value.time_since_epoch().count();
  // Rounds down for times before 1970 so that the fraction stays within 0 to 999: -1 ms gives
  // second -1 and fraction 999.
  const int64_t seconds = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
  const int fraction = static_cast<int>(millis - seconds * 1000);
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  const long offset = local.tm_gmtoff / 60;
  // The sign is printed on its own, so hours and minutes come from the absolute value: -210
  // minutes gives "-03:30".
  const long offsetAbs = offset < 0 ? -offset : offset;
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string out = text;
  // Trailing zeros are dropped, so 500 ms becomes ".5". As the fraction is above zero, a non-zero
  // digit stops the loop before it reaches the dot.
  if (fraction > 0) {
    std::snprintf(text, sizeof text, ".%03d", fraction);
    std::string digits = text;
    while (digits.back() == '0') digits.pop_back();
    out += digits;
  }
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', offsetAbs / 60, offsetAbs % 60);
  out += text;
  return Dump(Json(out));
}

VantrelDateTime StoreCodec<VantrelDateTime>::Decode(std::string_view json) {
  const Json value = ParseJson(json);
  if (!value.is_string()) throw std::runtime_error("Not a date: " + std::string(json.substr(0, 80)));
  return ParseDate(value.get_ref<const std::string&>());
}

}  // namespace publisher_sdk
