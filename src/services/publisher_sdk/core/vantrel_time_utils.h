#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace publisher_sdk {

class SdkClock;

// An instant, to the millisecond; shown and stored in the device's local time.
using VantrelDateTime = std::chrono::sys_time<std::chrono::milliseconds>;
// A calendar day of the device's local time, counted like UTC days from
// 1970-01-01 (so that days subtract).
using VantrelDate = std::chrono::sys_days;

// The SDK's time, read from its clock (so tests can set it). Any thread.
class VantrelTimeUtils {
 public:
  explicit VantrelTimeUtils(const SdkClock& clock) : clock_(clock) {}

  // UTC Unix time.
  int64_t CurrentTimeMillis() const;
  int64_t CurrentTimeSec() const;
  VantrelDateTime Now() const;
  // A steady clock in nanoseconds, for durations.
  static int64_t NanoTime();
  // The local calendar date of `date`, "yyyy-MM-dd" (the year unpadded).
  static std::string DateToString(VantrelDateTime date);
  static std::string DateToString(VantrelDate date);
  // The local calendar day of an instant, and the instant its local day
  // starts.
  static VantrelDate LocalDate(VantrelDateTime date);
  static VantrelDateTime LocalMidnight(VantrelDate date);

 private:
  const SdkClock& clock_;
};

}  // namespace publisher_sdk
