#include "services/publisher_sdk/core/vantrel_time_utils.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "services/publisher_sdk/threads/sdk_clock.h"

namespace publisher_sdk {

int64_t VantrelTimeUtils::CurrentTimeMillis() const { return clock_.NowMillis(); }

int64_t VantrelTimeUtils::CurrentTimeSec() const { return clock_.NowMillis() / 1000; }

VantrelDateTime VantrelTimeUtils::Now() const { return VantrelDateTime(std::chrono::milliseconds(clock_.NowMillis())); }

int64_t VantrelTimeUtils::NanoTime() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string VantrelTimeUtils::DateToString(VantrelDateTime date) {
  const std::time_t seconds = static_cast<std::time_t>(
      std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count());
  std::tm local{};
  localtime_r(&seconds, &local);
  std::ostringstream out;
  out << (local.tm_year + 1900) << '-' << std::setw(2) << std::setfill('0') << (local.tm_mon + 1) << '-'
      << std::setw(2) << std::setfill('0') << local.tm_mday;
  return out.str();
}

}  // namespace publisher_sdk
