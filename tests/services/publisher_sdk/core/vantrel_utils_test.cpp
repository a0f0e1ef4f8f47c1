// The SDK's small utilities: its log lines and its time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/core/vantrel_time_utils.h"
#include "services/publisher_sdk/threads/sdk_clock.h"
#include "support/log_capture.h"

namespace publisher_sdk {
namespace {

using test_support::LogCapture;
using Level = LogCapture::Level;

// Each call gives one line at its own level: with a colour the text is wrapped in a tag, without
// one it goes out as it is.
TEST(VantrelLogUtils, TagsLinesWithTheirColourAndWritesNothingWhileOff) {
  LogCapture log;
  VantrelLogUtils sdkLog;
  sdkLog.Info("Sdk Initialize Started", kCoreColor);
  sdkLog.Warning("plain");
  sdkLog.Error(std::make_exception_ptr(std::runtime_error("no route")), kDwhColor);
  // An empty exception pointer holds nothing to rethrow and must write no line, which is why one
  // error is expected below and not two.
  sdkLog.Error(std::exception_ptr());
  EXPECT_THAT(log.lines(Level::kInfo), ::testing::ElementsAre("<color=#ecbd77> Sdk Initialize Started </color>"));
  EXPECT_THAT(log.lines(Level::kWarning), ::testing::ElementsAre("plain"));
  EXPECT_THAT(log.lines(Level::kError), ::testing::ElementsAre("<color=#35adcf> no route </color>"));

  log.Clear();
  sdkLog.SetEnableLog(false);
  sdkLog.Info("hidden", kCoreColor);
  sdkLog.Warning("hidden");
  sdkLog.Error(std::make_exception_ptr(std::runtime_error("hidden")));
  EXPECT_TRUE(log.lines().empty());
  sdkLog.SetEnableLog(true);
  sdkLog.Info("back");
  EXPECT_TRUE(log.Has("back"));
}

// The process's time zone for one scope.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Copied into a string because the pointer from getenv may not survive the setenv that
    // follows.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      // An unset TZ means the system's default zone, which an empty value does not, so the
      // variable is removed if it was not there before.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(VantrelTimeUtils, DatesAreTheLocalCalendarDayWithMonthAndDayPadded) {
  // POSIX counts the offset westwards, hence the minus sign for a zone ahead of UTC.
  const TimeZone zone("XYZ-7");  // seven hours ahead of UTC
  struct Case {
    int64_t unixMillis;
    const char* date;
  };
  // Seven hours are added before the day is taken: 20:00 becomes 03:00 on the 5th, while 16:00
  // becomes 23:00 and stays on the 4th. The last case shows that the year is not padded.
  for (const Case& c : {Case{1704398400000, "2024-01-05"},    // 2024-01-04 20:00 UTC
                        Case{1704384000000, "2024-01-04"},    // 2024-01-04 16:00 UTC
                        Case{1733011199999, "2024-12-01"},    // 2024-11-30 23:59:59.999 UTC
                        Case{-30610274400000, "999-12-31"}}) {  // 999-12-31 10:00 UTC (Gregorian)
    SCOPED_TRACE(c.unixMillis);
    EXPECT_EQ(VantrelTimeUtils::DateToString(VantrelDateTime(std::chrono::milliseconds(c.unixMillis))), c.date);
  }
}

TEST(VantrelTimeUtils, ReadsTheSdkClock) {
  ManualSdkClock clock(1'700'000'123'456);
  const VantrelTimeUtils time(clock);
  EXPECT_EQ(time.CurrentTimeMillis(), 1'700'000'123'456);
  // The remaining 456 ms are cut off.
  EXPECT_EQ(time.CurrentTimeSec(), 1'700'000'123);
  clock.Advance(1'000);
  EXPECT_EQ(time.Now().time_since_epoch().count(), 1'700'000'124'456);
  const int64_t before = VantrelTimeUtils::NanoTime();
  // Two readings in quick succession may be equal, so this asks for no step back rather than an
  // increase.
  EXPECT_GE(VantrelTimeUtils::NanoTime(), before);
}

}  // namespace
}  // namespace publisher_sdk
