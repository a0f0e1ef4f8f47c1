/*
 * Reads the SDK's clock and converts between instants and local calendar days. Both directions use
 * the C library's time zone rules, so results depend on the device's zone.
 */
#include "services/publisher_sdk/core/vantrel_time_utils.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "services/publisher_sdk/threads/sdk_clock.h"

namespace publisher_sdk {

int64_t VantrelTimeUtils::CurrentTimeMillis() const { return clock_.NowMillis(); }

int64_t VantrelTimeUtils::CurrentTimeSec() const { return clock_.NowMillis() / 1000; }

VantrelDateTime VantrelTimeUtils::Now() const { return VantrelDateTime(std::chrono::milliseconds(clock_.NowMillis())); }

// The steady clock's starting point is unspecified, so only differences between two readings mean
// something.
int64_t VantrelTimeUtils::NanoTime() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string VantrelTimeUtils::DateToString(VantrelDateTime date) { return DateToString(LocalDate(date)); }

std::string VantrelTimeUtils::DateToString(VantrelDate date) {
  const std::chrono::year_month_day day{date};
  std::ostringstream out;
  // The width applies to one output only and is set again for the day: 5 March 2024 gives
  // "2024-03-05".
  out << static_cast<int>(day.year()) << '-' << std::setw(2) << std::setfill('0')
      << static_cast<unsigned>(day.month()) << '-' << std::setw(2) << std::setfill('0')
      << static_cast<unsigned>(day.day());
  return out.str();
}

VantrelDate VantrelTimeUtils::LocalDate(VantrelDateTime date) {
  // Floor rounds down before 1970 too: -1 ms becomes second -1, not 0, and so stays in the earlier
  // day.
  const std::time_t seconds = static_cast<std::time_t>(
      std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count());
  std::tm local{};
  localtime_r(&seconds, &local);
  return VantrelDate{std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
}

VantrelDateTime VantrelTimeUtils::LocalMidnight(VantrelDate date) {
  const std::chrono::year_month_day day{date};
  std::tm local{};
  local.tm_year = static_cast<int>(day.year()) - 1900;
  local.tm_mon = static_cast<int>(static_cast<unsigned>(day.month())) - 1;
  local.tm_mday = static_cast<int>(static_cast<unsigned>(day.day()));
  // -1 lets mktime work out whether daylight saving applies on that day; 0 would claim standard
  // time.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  return VantrelDateTime(std::chrono::seconds(seconds));
}

}  // namespace publisher_sdk
