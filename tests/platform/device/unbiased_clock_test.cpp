/*
 * Checks DateTime's tick arithmetic, its conversions between UTC and local wall time, and the
 * clocks built on both. Conversions are compared with fixed civil dates or sent back through their
 * inverse. The zone tests change TZ, which the whole process shares, so they run on a fixture that
 * saves it before and restores it after. The clock tests set a fixed moment where they can, and
 * allow a minute of slack where the real system clock runs.
 */
#include "platform/device/unbiased_clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace device {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kHour = DateTime::kTicksPerHour;

// Utc and Local differ in the kind they attach, not in the fields: month and day count from 1, and
// milliseconds are fixed at 0.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, 0, DateTimeKind::kUtc);
}
DateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, 0, DateTimeKind::kLocal);
}

// Runs a test in one time zone, and puts the process's zone back after.
class ZoneTest : public ::testing::Test {
 protected:
  void UseZone(const char* zone) {
    // The C library quietly falls back to UTC for a zone it has no rules for, so a missing file is
    // reported here and not as a puzzling wrong offset later.
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone))
        << "no time-zone rules for " << zone << " (tzdata is not installed)";
    setenv("TZ", zone, 1);
    tzset();
  }
  void SetUp() override {
    // The value is copied because getenv's pointer may go stale once setenv replaces TZ.
    if (const char* old = getenv("TZ")) previous_ = old;
  }
  void TearDown() override {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      // Unset means the system's own zone, so a TZ that was absent must become absent again.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

// ---- calendar ----

struct CivilCase {
  int year, month, day, hour, minute, second, millisecond;
  // Counted in steps of 100 ns from the start of year 1: 1970 begins after 719,162 days, times
  // 86,400 s, times 10,000,000.
  int64_t ticks;
  // 0 is Sunday, as on 31 October 2021.
  int dayOfWeek;
};

TEST(DateTimeTest, CivilFieldsMatchTheTickCount) {
  const CivilCase cases[] = {
      {1, 1, 1, 0, 0, 0, 0, 0, 1},
      {1970, 1, 1, 0, 0, 0, 0, 621'355'968'000'000'000, 4},
      {2020, 1, 1, 0, 0, 0, 0, 637'134'336'000'000'000, 3},
      {2024, 2, 29, 13, 5, 9, 0, 638'448'087'090'000'000, 4},
      {2021, 10, 31, 2, 30, 0, 0, 637'712'442'000'000'000, 0},
      {1900, 3, 1, 0, 0, 0, 0, 599'317'056'000'000'000, 4},
      {9999, 12, 31, 23, 59, 59, 999, 3'155'378'975'999'990'000, 5},
  };
  for (const CivilCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
    const DateTime time = DateTime::FromCivil(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
    EXPECT_EQ(time.ticks(), c.ticks);
    EXPECT_EQ(time.year(), c.year);
    EXPECT_EQ(time.month(), c.month);
    EXPECT_EQ(time.day(), c.day);
    EXPECT_EQ(time.hour(), c.hour);
    EXPECT_EQ(time.minute(), c.minute);
    EXPECT_EQ(time.second(), c.second);
    EXPECT_EQ(time.millisecond(), c.millisecond);
    EXPECT_EQ(time.dayOfWeek(), c.dayOfWeek);
  }
}

// A century year is a leap year just when 400 divides it, so 29 February exists in 2000 and not in
// 1900. Hour 24 and second 60 are refused, not carried into the next day or minute.
TEST(DateTimeTest, FieldsOutOfRangeGiveNoDate) {
  EXPECT_FALSE(DateTime::TryFromCivil(2023, 2, 29));
  EXPECT_TRUE(DateTime::TryFromCivil(2000, 2, 29));
  EXPECT_FALSE(DateTime::TryFromCivil(1900, 2, 29));
  EXPECT_FALSE(DateTime::TryFromCivil(2024, 13, 1));
  EXPECT_FALSE(DateTime::TryFromCivil(2024, 4, 31));
  EXPECT_FALSE(DateTime::TryFromCivil(2024, 1, 0));
  EXPECT_FALSE(DateTime::TryFromCivil(0, 1, 1));
  EXPECT_FALSE(DateTime::TryFromCivil(10000, 1, 1));
  EXPECT_FALSE(DateTime::TryFromCivil(2024, 1, 1, 24));
  EXPECT_FALSE(DateTime::TryFromCivil(2024, 1, 1, 0, 60));
  EXPECT_FALSE(DateTime::TryFromCivil(2024, 1, 1, 0, 0, 60));
  EXPECT_FALSE(DateTime::TryFromCivil(2024, 1, 1, 0, 0, 0, 1000));
}

TEST(DateTimeTest, ArithmeticIsWallClockAndStopsAtTheEnds) {
  const DateTime leap = DateTime::FromCivil(2024, 2, 28, 23, 0, 0);
  EXPECT_EQ(leap.AddHours(1).day(), 29);
  EXPECT_EQ(leap.AddDays(2).month(), 3);
  EXPECT_EQ(leap.AddDays(2).day(), 1);
  EXPECT_EQ(leap.date().hour(), 0);
  EXPECT_EQ(leap.timeOfDay(), std::chrono::duration_cast<Ticks>(23h));
  EXPECT_EQ(DateTime::MaxValue().AddDays(1), DateTime::MaxValue());
  EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
  // The day count times the ticks in a day does not fit in 64 bits here, so the limit has to be
  // applied before that multiplication overflows.
  EXPECT_EQ(DateTime::MinValue().AddDays(INT64_MIN), DateTime::MinValue());
  EXPECT_EQ(DateTime::MinValue().AddDays(INT64_MAX), DateTime::MaxValue());
  EXPECT_EQ((leap.AddSeconds(90) - leap).count(), 90 * DateTime::kTicksPerSecond);
  EXPECT_EQ(leap.AddDays(1).kind(), DateTimeKind::kUnspecified);
  EXPECT_EQ(Local(2024, 1, 1).AddDays(1).kind(), DateTimeKind::kLocal);
}

TEST(DateTimeTest, SystemClockMomentsAreUtc) {
  const DateTime epoch = DateTime::FromSystem(std::chrono::system_clock::time_point{});
  EXPECT_EQ(epoch.ticks(), DateTime::kUnixEpochTicks);
  EXPECT_EQ(epoch.kind(), DateTimeKind::kUtc);
  const DateTime moment = Utc(2024, 2, 29, 13, 5, 9);
  EXPECT_EQ(DateTime::FromSystem(moment.ToSystem()), moment);
}

// ---- time zone ----

TEST_F(ZoneTest, BerlinOffsetsFollowSummerTime) {
  UseZone("Europe/Berlin");
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2021, 1, 15, 12)).offset, 1h);
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2021, 7, 15, 12)).offset, 2h);
  // Summer time starts at 01:00 UTC on 28 March 2021 and ends at 01:00 UTC on 31 October.
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2021, 3, 28, 0, 59, 59)).offset, 1h);
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2021, 3, 28, 1)).offset, 2h);
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2021, 10, 31, 0, 59, 59)).offset, 2h);
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2021, 10, 31, 1)).offset, 1h);
}

TEST_F(ZoneTest, TheSummerPassOfARepeatedHourIsMarked) {
  UseZone("Europe/Berlin");
  // 00:30 and 01:30 UTC both show 02:30 local on 31 October 2021.
  const LocalOffset summerPass = LocalOffsetAtUtc(Utc(2021, 10, 31, 0, 30));
  const LocalOffset standardPass = LocalOffsetAtUtc(Utc(2021, 10, 31, 1, 30));
  EXPECT_TRUE(summerPass.ambiguousDst);
  EXPECT_FALSE(standardPass.ambiguousDst);
  // 23:30 UTC is 01:30 summer time, half an hour before the repeated hour from 02:00 to 03:00
  // begins.
  EXPECT_FALSE(LocalOffsetAtUtc(Utc(2021, 10, 30, 23, 30)).ambiguousDst);
  EXPECT_FALSE(LocalOffsetAtUtc(Utc(2021, 7, 1)).ambiguousDst);

  const DateTime first = ToLocalTime(Utc(2021, 10, 31, 0, 30));
  const DateTime second = ToLocalTime(Utc(2021, 10, 31, 1, 30));
  // The ticks are the same for both passes, so the flag is what tells them apart on the way back:
  // 02:30 less 2h is 00:30 UTC, less 1h is 01:30 UTC.
  EXPECT_EQ(first.ticks(), second.ticks());
  EXPECT_EQ(first.hour(), 2);
  EXPECT_TRUE(first.isAmbiguousDaylightSavingTime());
  EXPECT_FALSE(second.isAmbiguousDaylightSavingTime());
  EXPECT_EQ(ToUniversalTime(first), Utc(2021, 10, 31, 0, 30));
  EXPECT_EQ(ToUniversalTime(second), Utc(2021, 10, 31, 1, 30));
}

TEST_F(ZoneTest, LocalWallTimesInTheGapAndTheOverlap) {
  UseZone("Europe/Berlin");
  // Skipped 02:30 takes summer time, the offset after the change.
  EXPECT_EQ(LocalOffsetForLocal(Local(2021, 3, 28, 2, 30)), 2h);
  // The gap runs from 02:00 up to 03:00: the second before it is still standard time, and 03:00
  // itself is summer time.
  EXPECT_EQ(LocalOffsetForLocal(Local(2021, 3, 28, 1, 59, 59)), 1h);
  EXPECT_EQ(LocalOffsetForLocal(Local(2021, 3, 28, 3)), 2h);
  // A repeated wall time without the flag is standard time.
  EXPECT_EQ(LocalOffsetForLocal(Local(2021, 10, 31, 2, 30)), 1h);
  // The overlap includes 02:00 and excludes 03:00. A second before it, 01:59:59 is shown just once
  // that night, in summer time.
  EXPECT_EQ(LocalOffsetForLocal(Local(2021, 10, 31, 2)), 1h);
  EXPECT_EQ(LocalOffsetForLocal(Local(2021, 10, 31, 3)), 1h);
  EXPECT_EQ(LocalOffsetForLocal(Local(2021, 10, 31, 1, 59, 59)), 2h);
  // Same ticks as the 02:30 above, but the constructor's third argument sets the flag and so picks
  // the summer pass.
  EXPECT_EQ(LocalOffsetForLocal(DateTime(Local(2021, 10, 31, 2, 30).ticks(), DateTimeKind::kLocal, true)), 2h);
  // Unspecified values read as local wall time too.
  EXPECT_EQ(ToUniversalTime(DateTime::FromCivil(2021, 7, 1, 12, 0, 0)), Utc(2021, 7, 1, 10));
}

TEST_F(ZoneTest, UtcRoundTripsThroughLocalTimeAcrossBothChanges) {
  UseZone("Europe/Berlin");
  for (const DateTime start : {Utc(2021, 3, 27, 22), Utc(2021, 10, 30, 22)}) {
    // Thirty-six steps of ten minutes cover 22:00 to 03:50 UTC, and the change at 01:00 UTC falls
    // on step 18. In October steps 12 to 17 and 18 to 23 show the same local times, so the way
    // back depends on the flag.
    for (int step = 0; step < 6 * 6; ++step) {
      const DateTime utc = start.AddMinutes(10 * step);
      SCOPED_TRACE(::testing::Message() << "UTC " << utc.month() << "/" << utc.day() << " " << utc.hour() << ":"
                                        << utc.minute());
      const DateTime local = ToLocalTime(utc);
      EXPECT_EQ(local.kind(), DateTimeKind::kLocal);
      const DateTime back = ToUniversalTime(local);
      EXPECT_EQ(back.ticks(), utc.ticks());
      EXPECT_EQ(back.kind(), DateTimeKind::kUtc);
    }
  }
}

TEST_F(ZoneTest, ZonesWestOfUtcAndZoneChangesWhileRunning) {
  UseZone("America/New_York");
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2020, 1, 1, 5)).offset, -5h);
  EXPECT_EQ(ToLocalTime(Utc(2020, 1, 1, 5)), Local(2020, 1, 1));
  EXPECT_EQ(ToLocalTime(Utc(2020, 7, 1, 4)), Local(2020, 7, 1));
  // The zone is read again at each call, so a changed TZ counts at once.
  setenv("TZ", "UTC", 1);
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2020, 1, 1, 5)).offset, 0h);
  setenv("TZ", "Asia/Kolkata", 1);
  EXPECT_EQ(LocalOffsetAtUtc(Utc(2020, 1, 1, 5)).offset, 5h + 30min);
}

TEST_F(ZoneTest, ConversionsKeepTheKindsApart) {
  UseZone("Europe/Berlin");
  const DateTime local = Local(2021, 7, 1, 12);
  // A value already of the wanted kind comes back unshifted. An unspecified one is shifted by both
  // functions: ToLocalTime adds the offset, ToUniversalTime subtracts it.
  EXPECT_EQ(ToLocalTime(local).ticks(), local.ticks());
  const DateTime utc = Utc(2021, 7, 1, 10);
  EXPECT_EQ(ToUniversalTime(utc).ticks(), utc.ticks());
  // An unspecified value is UTC to ToLocalTime, as it is to the saved dates.
  EXPECT_EQ(ToLocalTime(DateTime::FromCivil(2021, 7, 1, 10, 0, 0)).hour(), 12);
  // Near the ends the shifted value stops at the calendar's edge.
  EXPECT_EQ(ToLocalTime(DateTime::MaxValue()).ticks(), DateTime::kMaxTicks);
  EXPECT_EQ(ToUniversalTime(DateTime::MinValue()).ticks(), 0);
}

// ---- clocks ----

TEST_F(ZoneTest, SettableClockGivesLocalNowAndADeviceSkew) {
  UseZone("Europe/Berlin");
  SettableClock clock(Utc(2021, 7, 1, 10));
  EXPECT_EQ(clock.Now(), Local(2021, 7, 1, 12));
  EXPECT_EQ(clock.Now().kind(), DateTimeKind::kLocal);
  EXPECT_EQ(clock.UtcNow().kind(), DateTimeKind::kUtc);
  // The player moves the device clock a day ahead: the unbiased time stays.
  clock.SetDeviceSkew(std::chrono::duration_cast<Ticks>(24h));
  EXPECT_EQ(clock.DeviceNow(), Local(2021, 7, 2, 12));
  EXPECT_EQ(clock.Now(), Local(2021, 7, 1, 12));
  clock.Advance(std::chrono::duration_cast<Ticks>(90min));
  EXPECT_EQ(clock.Now(), Local(2021, 7, 1, 13, 30));
  // SetLocalNow works backwards through the zone: 18:00 in December is one hour ahead of UTC, not
  // two.
  clock.SetLocalNow(Local(2021, 12, 24, 18));
  EXPECT_EQ(clock.UtcNow(), Utc(2021, 12, 24, 17));
}

TEST(UnbiasedClockTest, SystemClockFollowsItsStoredOffset) {
  SystemUnbiasedClock clock;
  clock.SetOffset(std::chrono::duration_cast<Ticks>(1h));
  // The device time is read first, so time that passes before UtcNow widens the difference and
  // does not bring it under an hour.
  const DateTime device = clock.DeviceUtcNow();
  const Ticks ahead = clock.UtcNow() - device;
  EXPECT_GE(ahead, std::chrono::duration_cast<Ticks>(1h));
  EXPECT_LT(ahead, std::chrono::duration_cast<Ticks>(1h + 1min));

  const DateTime trusted = Utc(2030, 5, 5, 5);
  // The one-hour offset from above must not survive SyncTo, or UtcNow would be an hour past the
  // given moment and miss the one-minute limit.
  clock.SyncTo(trusted);
  EXPECT_EQ(clock.UtcNow().year(), 2030);
  EXPECT_LT(clock.UtcNow() - trusted, std::chrono::duration_cast<Ticks>(1min));
  EXPECT_GE(clock.UtcNow(), trusted);
}

TEST(UnbiasedClockTest, AScopedClockIsCurrentForItsScopeOnly) {
  SettableClock outer(Utc(2001, 1, 1));
  SettableClock inner(Utc(2002, 2, 2));
  EXPECT_EQ(&UnbiasedClock::Current(), &SystemUnbiasedClock::Default());
  {
    ScopedClock useOuter(outer);
    EXPECT_EQ(UnbiasedClock::Current().UtcNow().year(), 2001);
    {
      ScopedClock useInner(inner);
      EXPECT_EQ(UnbiasedClock::Current().UtcNow().year(), 2002);
    }
    // Scopes nest like a stack: the end of the inner one brings back the outer clock, not the
    // default.
    EXPECT_EQ(&UnbiasedClock::Current(), &outer);
  }
  EXPECT_EQ(&UnbiasedClock::Current(), &SystemUnbiasedClock::Default());
}

}  // namespace
}  // namespace device
