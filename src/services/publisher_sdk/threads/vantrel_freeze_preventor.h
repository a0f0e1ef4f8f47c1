#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace publisher_sdk {

class SdkClock;

// A bounded wait for a condition, checked every `checkIntervalMillis`.
class VantrelFreezePreventor {
 public:
  static constexpr int64_t MaxWaitTimeTime = 1000;  // milliseconds

  // Returns once `condition` holds; throws ThreadException "<name> not
  // responding" when it still does not after MaxWaitTimeTime.
  static void Wait(SdkClock& clock, const std::function<bool()>& condition, std::string_view name,
                   int64_t checkIntervalMillis);
};

}  // namespace publisher_sdk
