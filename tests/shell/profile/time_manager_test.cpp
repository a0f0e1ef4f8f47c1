/*
 * Checks the date arithmetic, duration and countdown helpers of TimeManager, and the GameTimer.
 * The date and duration tests pass all times in and need no engine. The text tests build a small
 * engine whose frames are stepped by hand, with a fixed translation table for the day texts; the
 * clock tests add a fixed zone and a settable clock on top. Two notions of time stay apart: frame
 * time, which moves with Step, and calendar time, which moves when a test sets the clock.
 */
#include "shell/profile/time_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/support/prefs_fixtures.h"
#include "support/log_capture.h"

namespace shell {
namespace {

using device::DateTime;
using device::DateTimeKind;
using test_support::LogCapture;
using testing::ZoneScope;

// Calendar inputs are local, since days and weeks are counted in the player's own time.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, ms, DateTimeKind::kLocal);
}

// ---- dates ----

TEST(TimeManagerDatesTest, TheWeekOfADateIsNamedByItsMonday) {
  LogCapture log;
  struct Case {
    DateTime time;
    DateTime monday;
    const char* dayName;
  };
  // 3 March 2024 is a Sunday.
  const Case cases[] = {
      {At(2024, 3, 3, 15, 45), At(2024, 3, 4), "Sunday"},    {At(2024, 3, 4, 0, 0), At(2024, 3, 4), "Monday"},
      {At(2024, 3, 5, 23, 59), At(2024, 3, 4), "Tuesday"},   {At(2024, 3, 6, 12), At(2024, 3, 4), "Wednesday"},
      {At(2024, 3, 7, 12), At(2024, 3, 4), "Thursday"},      {At(2024, 3, 8, 12), At(2024, 3, 4), "Friday"},
      {At(2024, 3, 9, 23, 59, 59), At(2024, 3, 4), "Saturday"}, {At(2024, 3, 10, 0, 0, 1), At(2024, 3, 11), "Sunday"},
      {At(2023, 12, 31, 9), At(2024, 1, 1), "Sunday"},       {At(2024, 3, 1, 9), At(2024, 2, 26), "Friday"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dayName);
    // The log is compared as a whole, so lines of the case before have to go first.
    log.Clear();
    // Sunday is taken forward to the next day, the other days back to the Monday before: Sunday 3
    // March and Saturday 9 March both give 4 March, Sunday 10 March gives 11 March. The time of
    // day is dropped, so the result can serve as a name for the week.
    const DateTime monday = TimeManager::ParseTimeStartWeek(c.time);
    EXPECT_EQ(monday, c.monday);
    EXPECT_EQ(monday.kind(), DateTimeKind::kLocal);
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("time.DayOfWeek ") + c.dayName});
  }
  // The weekly reset falls between Saturday and Sunday.
  EXPECT_EQ(TimeManager::ParseTimeStartWeek(At(2024, 3, 3)), TimeManager::ParseTimeStartWeek(At(2024, 3, 9, 23)));
  EXPECT_NE(TimeManager::ParseTimeStartWeek(At(2024, 3, 9, 23)), TimeManager::ParseTimeStartWeek(At(2024, 3, 10)));
}

TEST(TimeManagerDatesTest, DayStartsEndsAndMonthEnds) {
  EXPECT_EQ(TimeManager::ParseTimeStartDay(At(2024, 2, 29, 13, 5, 9, 7)), At(2024, 2, 29));
  EXPECT_EQ(TimeManager::ParseTimeStartDay(At(2024, 2, 29, 13)).kind(), DateTimeKind::kLocal);
  EXPECT_EQ(TimeManager::EndOfDay(At(2024, 2, 29, 10)), At(2024, 2, 29, 23, 59, 59, 999));
  // The result is midnight at the start of the last day, not its end; the leap year gives 29
  // February.
  EXPECT_EQ(TimeManager::GetLastDayOfMonth(At(2024, 2, 10, 8)), At(2024, 2, 29));
  EXPECT_EQ(TimeManager::GetLastDayOfMonth(At(2023, 2, 28, 8)), At(2023, 2, 28));
  EXPECT_EQ(TimeManager::GetLastDayOfMonth(At(2024, 12, 31, 15)), At(2024, 12, 31));
  EXPECT_EQ(TimeManager::GetLastDayOfMonth(At(2024, 4, 1)), At(2024, 4, 30));

  // What counts is the calendar date and not the time between: two minutes across midnight pass
  // the day, almost 24 hours within one date do not. A second date before the first gives false.
  EXPECT_TRUE(TimeManager::IsPassTheDay(At(2024, 3, 1, 23, 59), At(2024, 3, 2, 0, 1)));
  EXPECT_FALSE(TimeManager::IsPassTheDay(At(2024, 3, 1, 0, 1), At(2024, 3, 1, 23, 59)));
  EXPECT_FALSE(TimeManager::IsPassTheDay(At(2024, 3, 2), At(2024, 3, 1)));
}

TEST(TimeManagerDatesTest, WeeksOfTheMonthStartOnMonday) {
  struct Case {
    DateTime date;
    int week;
  };
  // Week 1 begins with the first Monday. In March 2024 that is the 4th, so the 31st lies in the
  // week of the 25th, the fourth. 1 March belongs to the week of 26 February, the fourth Monday of
  // that month. 2 January 2021 goes back over the year's end to 28 December, again the fourth.
  const Case cases[] = {
      {At(2024, 3, 4), 1},   {At(2024, 3, 10, 23), 1}, {At(2024, 3, 11), 2}, {At(2024, 3, 31), 4},
      // Before the month's first Monday: counted from the month before.
      {At(2024, 3, 1), 4},   {At(2024, 3, 3), 4},
      {At(2024, 1, 1), 1},   {At(2021, 1, 2), 4},      {At(2021, 1, 31), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.date.year() << "-" << c.date.month() << "-" << c.date.day());
    EXPECT_EQ(TimeManager::GetWeekNumberOfMonth(c.date), c.week);
  }
}

TEST(TimeManagerDatesTest, CalculateTime2AddsSecondsAndLogsTheTicks) {
  LogCapture log;
  const DateTime time = At(2024, 3, 1, 12);
  EXPECT_EQ(TimeManager::CalculateTime2(time, 90, 3), At(2024, 3, 1, 12, 1, 30));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{std::to_string(time.ticks()), std::to_string(time.ticks() + 90)}));
}

// ---- durations ----

TEST(TimeManagerDurationsTest, WholeSecondsTruncatedTowardsZero) {
  const DateTime start = At(2024, 3, 1, 12);
  // 1.9 seconds tells cutting off from rounding: the result is 1, and backwards -1, where rounding
  // down would give -2. CaculateTime drops the sign, CaculateTime2 keeps it as second argument
  // minus first.
  const DateTime nearlyTwo = start.AddMilliseconds(1900);
  EXPECT_EQ(TimeManager::CaculateTime(start, nearlyTwo), 1);
  EXPECT_EQ(TimeManager::CaculateTime(nearlyTwo, start), 1);
  EXPECT_EQ(TimeManager::CaculateTime2(start, nearlyTwo), 1);
  EXPECT_EQ(TimeManager::CaculateTime2(nearlyTwo, start), -1);
  // Longer than a day, so that a result taken from the time of day alone, 2 hours, would be
  // noticed.
  const DateTime later = start.AddHours(26);
  EXPECT_EQ(TimeManager::CaculateTime(start, later), 26 * 3600);
  EXPECT_EQ(TimeManager::CaculateTime(later, start), 26 * 3600);
  EXPECT_EQ(TimeManager::CaculateTime2(later, start), -26 * 3600);

  EXPECT_EQ(TimeManager::CaculatePing(start, start.AddMilliseconds(1250)), 250);
  EXPECT_EQ(TimeManager::CaculatePing(start.AddMilliseconds(1250), start), -250);

  // 3599.5 seconds are left and the half is cut off. At midnight itself the whole new day, 86400
  // seconds, is still to come.
  EXPECT_EQ(TimeManager::TimeLeftPassTheDay(At(2024, 3, 1, 23, 0, 0, 500)), 3599);
  EXPECT_EQ(TimeManager::TimeLeftPassTheDay(At(2024, 3, 1)), 86400);
}

// ---- countdown texts ----

class CountdownTest : public ::testing::Test {
 protected:
  CountdownTest() {
    engine::EngineConfig config;
    // The engine gets a pointer to the clock, so frameClock is declared before world: it is built
    // first and destroyed last.
    config.clock = &frameClock;
    world = std::make_unique<engine::Engine>(std::move(config));
    // An empty scene is enough, as tests that need an object create it themselves.
    world->scenes().Register("A", [](engine::Engine&) {});
    world->scenes().LoadScene("A");
    Step();
    // The loader ignores its argument and returns the same two entries, key and text split by a
    // tab, so the day texts depend on no language file.
    Localization::Current().SetLoader([](std::string_view) -> std::optional<std::string> {
      return std::string("s_day_hour\t{0}d {1}h\ns_days\t{0} days\n");
    });
  }

  // The clock moves before the frame runs, so that the frame sees the time as passed. Sixty steps
  // make one second, which the frame counts below rely on.
  void Step() {
    frameClock.Tick();
    world->Frame();
  }

  engine::ManualClock frameClock;
  std::unique_ptr<engine::Engine> world;
  LogCapture log;
};

struct TextCase {
  int64_t seconds;
  const char* text;
};

TEST_F(CountdownTest, ShowTimeHasAnUnpaddedHour) {
  // The hour is written as 00 below one hour and without padding from there on. From 86400 the
  // localized day text takes over and drops the rest: 90061 = 86400 + 3600 + 61 gives 1d 1h.
  // Negative time shows as zero.
  const TextCase cases[] = {{0, "00:00:00"},      {5, "00:00:05"},      {59, "00:00:59"},     {60, "00:01:00"},
                            {3599, "00:59:59"},   {3600, "1:00:00"},    {36000, "10:00:00"},  {86399, "23:59:59"},
                            {86400, "1d 0h"},     {90061, "1d 1h"},     {3 * 86400 + 7200, "3d 2h"}, {-5, "00:00:00"}};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TimeManager::ShowTime(c.seconds), c.text);
  }
}

TEST_F(CountdownTest, ShowTime2DropsTheHoursUnderAnHour) {
  // The hour field appears at 3600, so 3599 is still 59:59. Days begin at 86400, as in ShowTime.
  const TextCase cases[] = {{0, "00:00"},    {59, "00:59"},      {60, "01:00"},       {600, "10:00"},
                            {3599, "59:59"}, {3600, "1:00:00"},  {86399, "23:59:59"}, {86400 + 3600 * 5, "1d 5h"}};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TimeManager::ShowTime2(c.seconds), c.text);
  }
}

TEST_F(CountdownTest, ShowTime3PadsTheHourAndCountsWholeDays) {
  // The hour has two digits throughout, and days are cut to whole ones: one second short of four
  // days is still 3 days.
  const TextCase cases[] = {{59, "00:00:59"},    {61, "00:01:01"},     {3600, "01:00:00"}, {36000, "10:00:00"},
                            {86399, "23:59:59"}, {86400, "1 days"},    {3 * 86400 + 86399, "3 days"}};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TimeManager::ShowTime3(c.seconds), c.text);
  }
}

TEST_F(CountdownTest, ShortForms) {
  const TextCase minutes[] = {{5, "00:05"}, {59, "00:59"}, {60, "00:00"}, {4000, "00:00"}, {100000, "00:00"}};
  for (const TextCase& c : minutes) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TimeManager::ShowMinutesTime(c.seconds), c.text);
  }
  // The largest unit in use has no padding and those below it have two digits: 185 = 3 * 60 + 5.
  // Hours do not turn into days, so 90000 seconds are 25h.
  const TextCase spelled[] = {{12, "12 s"}, {185, "3m:05s"}, {3723, "1h:02m:03s"}, {90000, "25h:00m:00s"}};
  for (const TextCase& c : spelled) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TimeManager::ToDateTimeString(c.seconds), c.text);
  }
}

TEST_F(CountdownTest, TheTextWritingFormLeavesDaysAlone) {
  ui::Text* text = world->CreateObject("Countdown")->AddComponent<ui::Text>();
  // Leading units that are zero are left out, and the first one shown has no padding.
  const TextCase cases[] = {{5, "5"}, {65, "1:05"}, {3605, "1:00:05"}, {86399, "23:59:59"}};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    TimeManager::ShowTime(*text, c.seconds);
    EXPECT_EQ(text->text, c.text);
  }
  // From a full day on the text is not written at all; what is seen here is left over from the
  // last case above.
  TimeManager::ShowTime(*text, 86400);
  EXPECT_EQ(text->text, "23:59:59");
}

TEST_F(CountdownTest, TheOptimalCountdownRewritesOncePerSecond) {
  ui::Text* text = world->CreateObject("Countdown")->AddComponent<ui::Text>();
  float remaining = 3.5f;
  float timer = 0;
  int frames = 0;
  // Stops at the first write, so frames holds how long it took; the bound of 120 keeps a text that
  // never comes from hanging the test.
  while (text->text.empty() && frames < 120) {
    Step();
    TimeManager::ShowTimeTextOptimal(remaining, timer, *text);
    ++frames;
  }
  // After a second 2.5 of the 3.5 seconds remain, and the fraction is cut off in the text.
  EXPECT_EQ(text->text, "00:00:02");
  EXPECT_EQ(timer, 0.0f);
  EXPECT_NEAR(remaining, 2.5f, 0.05f);
  // The timer adds up float frame times, so the write may come a frame early or late.
  EXPECT_NEAR(frames, 60, 1);

  // More than a day left: once an hour, so not within two seconds.
  text->text.clear();
  // 90000 seconds are 25 hours, over the limit of a day, and 120 frames are the two seconds in
  // which nothing may be written.
  remaining = 90000;
  for (int i = 0; i < 120; ++i) {
    Step();
    TimeManager::ShowTimeTextOptimal(remaining, timer, *text);
  }
  EXPECT_TRUE(text->text.empty());
}

// ---- clocks ----

class TimeManagerClockTest : public CountdownTest {
 protected:
  void SetUp() override { ASSERT_TRUE(zone.available()) << "no rules for Europe/Berlin: tzdata is not installed"; }

  ZoneScope zone{"Europe/Berlin"};
  // 20:30 UTC is 22:30 in Berlin in July.
  device::SettableClock clock{DateTime::FromCivil(2021, 7, 1, 20, 30, 0, 0, DateTimeKind::kUtc)};
  // Declared after clock, so it goes first on destruction and the clock it refers to outlives it.
  device::ScopedClock useClock{clock};
};

TEST_F(TimeManagerClockTest, TheDayEndsAtLocalMidnightOfTheUnbiasedClock) {
  // 22:30 local: an hour and a half left, whatever the device clock says.
  clock.SetDeviceSkew(std::chrono::duration_cast<device::Ticks>(std::chrono::hours(5)));
  // With the skew of five hours counted in, local time would be 03:30 and the text 20:30:00.
  EXPECT_EQ(TimeManager::GetStringTimeUntilEndDay(), "01:30:00");
  clock.SetLocalNow(At(2021, 7, 1, 0, 0, 1));
  EXPECT_EQ(TimeManager::GetStringTimeUntilEndDay(), "23:59:59");
}

TEST_F(TimeManagerClockTest, RealTimeIsTheDeviceClock) {
  clock.SetDeviceSkew(std::chrono::duration_cast<device::Ticks>(std::chrono::hours(24)));
  const DateTime real = TimeManager::GetCurrentRealTime();
  // 22:30 local plus the skew of 24 hours: here, unlike for the end of the day, the device's error
  // is meant to show.
  EXPECT_EQ(real, At(2021, 7, 2, 22, 30));
  EXPECT_EQ(real.kind(), DateTimeKind::kLocal);
}

// ---- game timer ----

TEST_F(CountdownTest, TheGameTimerCountsGameTimeSinceItsStart) {
  GameTimer& timer = GameTimer::Instance();
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_EQ(timer.SecondsTime(), 2);
  // Starting moves the origin to now, so the two seconds counted before it drop out.
  timer.StartTimer();
  EXPECT_EQ(timer.SecondsTime(), 0);
  for (int i = 0; i < 90; ++i) Step();
  // 90 frames are 1.5 seconds; SecondsTime cuts that to 1 while ElapsedTime keeps the fraction.
  EXPECT_EQ(timer.SecondsTime(), 1);
  EXPECT_NEAR(timer.ElapsedTime(), 1.5f, 1e-4f);

  // Frames go on at time scale 0 but game time does not, so the timer stands still as in a paused
  // game.
  world->time().SetTimeScale(0);
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_EQ(timer.SecondsTime(), 1);
  world->time().SetTimeScale(1);
  for (int i = 0; i < 60; ++i) Step();
  // The count goes on from 1.5 seconds: one more makes 2.5, shown as 2. Had the stopped frames
  // counted, it would be 4.
  EXPECT_EQ(timer.SecondsTime(), 2);
  EXPECT_EQ(&GameTimer::Instance(), &timer);
}

}  // namespace
}  // namespace shell
