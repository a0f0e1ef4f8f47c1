#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace publisher_sdk {

class SdkClock;

// An instant, to the millisecond; shown and stored in the device's local time.
using VantrelDateTime = std::chrono::sys_time<std::chrono::milliseconds>;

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

 private:
  const SdkClock& clock_;
};

}  // namespace publisher_sdk
