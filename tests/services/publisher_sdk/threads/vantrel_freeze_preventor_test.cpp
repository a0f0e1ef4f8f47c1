/*
 * Runs VantrelFreezePreventor::Wait on a clock that moves only when the waiter sleeps, so both
 * outcomes, success and giving up, are exact and take no real time.
 */
#include "services/publisher_sdk/threads/vantrel_freeze_preventor.h"

#include <gtest/gtest.h>

#include "services/publisher_sdk/core/vantrel_exceptions.h"
#include "services/publisher_sdk/threads/sdk_clock.h"

namespace publisher_sdk {
namespace {

// Time passes exactly as long as the waiter sleeps.
class SleepingClock final : public SdkClock {
 public:
  int64_t NowMillis() const override { return now; }
  int64_t SteadyMillis() const override { return now; }
  void Sleep(int64_t millis) override {
    now += millis;
    ++sleeps;
  }
  void Interrupt() override {}
  void Resume() override {}
  int64_t now = 0;
  int sleeps = 0;
};

TEST(VantrelFreezePreventor, ReturnsOnceTheConditionHoldsOrGivesUpAfterOneSecond) {
  SleepingClock clock;
  int checks = 0;
  // The checks fail twice and hold the third time, with one sleep between checks, hence two
  // sleeps.
  VantrelFreezePreventor::Wait(clock, [&] { return ++checks == 3; }, "Config", 100);
  EXPECT_EQ(clock.sleeps, 2);

  SleepingClock stuck;
  try {
    // The sleep after the check at 900 still runs in full, so the wait ends at 1200.
    VantrelFreezePreventor::Wait(stuck, [] { return false; }, "Config", 300);
    FAIL() << "no exception";
  } catch (const ThreadException& e) {
    EXPECT_STREQ(e.what(), "Config not responding");
  }
  // Checks at 0, 300, 600 and 900 ms.
  EXPECT_EQ(stuck.now, 1200);
}

}  // namespace
}  // namespace publisher_sdk
