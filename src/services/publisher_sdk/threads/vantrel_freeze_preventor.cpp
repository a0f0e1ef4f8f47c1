/*
 * Polls a condition, sleeping on the given clock between checks, and throws once the allowed
 * waiting is used up.
 */
#include "services/publisher_sdk/threads/vantrel_freeze_preventor.h"

#include <algorithm>
#include <string>

#include "services/publisher_sdk/core/vantrel_exceptions.h"
#include "services/publisher_sdk/threads/sdk_clock.h"

namespace publisher_sdk {

void VantrelFreezePreventor::Wait(SdkClock& clock, const std::function<bool()>& condition, std::string_view name,
                                  int64_t checkIntervalMillis) {
  // An interval of 0 would never use up the time.
  const int64_t interval = std::max<int64_t>(1, checkIntervalMillis);
  // Adds up the sleep asked for, not the time elapsed: with an interval of 300 it checks at 0,
  // 300, 600 and 900, sleeps once more, then throws.
  for (int64_t waited = 0; waited <= MaxWaitTimeTime; waited += interval) {
    if (condition()) return;
    clock.Sleep(interval);
  }
  throw ThreadException(std::string(name) + " not responding");
}

}  // namespace publisher_sdk
