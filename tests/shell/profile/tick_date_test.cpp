/*
 * Checks how dates are turned into stored values and read back, from the bits up to the keys. A
 * date becomes a 64-bit number that holds ticks and a kind, then decimal text, and ReadTickDate
 * keeps that text under a key, filling in a default when there is none. A second form, the
 * invariant date, is plain month/day/year text with its own rules for missing and unreadable
 * values. Local values are stored as UTC ticks, so the expected numbers depend on the zone; those
 * tests run in a fixed one, and the tests under a key also use a settable clock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/storage/prefs.h"
#include "shell/profile/prefs_codec.h"
#include "shell/support/prefs_fixtures.h"
#include "shell/profile/versioned_prefs.h"
#include "support/log_capture.h"

namespace shell {
namespace {

using device::DateTime;
using device::DateTimeKind;
using test_support::LogCapture;
using testing::ZoneScope;

// Builds the UTC moments that serve as fixed points, independent of the zone in force.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, 0, DateTimeKind::kUtc);
}
// The same fields read as wall time: in Berlin, Local(2020, 1, 1, 1) is the moment Utc(2020, 1,
// 1).
DateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, 0, DateTimeKind::kLocal);
}

// Tests of local values run in Berlin, whose summer time gives both a
// skipped and a repeated hour every year.
class BerlinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so missing zone rules show up as
    // this message and not as a row of wrong hours.
    ASSERT_TRUE(zone_.available()) << "no rules for Europe/Berlin: tzdata is not installed";
    // Which keys were already reported is remembered beyond a single VersionedPrefs object.
    // Without this reset a test that counts reports could find its key already reported by an
    // earlier one.
    VersionedPrefs::ForgetReportedKeysForTesting();
  }

 private:
  // As a member of the base class it is built before the members of derived fixtures and before
  // SetUp.
  ZoneScope zone_{"Europe/Berlin"};
};

// ---- the 64-bit value ----

// Ticks count 100 ns from 0001-01-01; the values below are what the
// serialised date of earlier builds holds for these moments (2020-01-01
// 00:00 UTC is 637134336000000000 ticks).
struct BinaryCase {
  const char* what;
  DateTime time;
  int64_t binary;
};

TEST_F(BerlinTest, ToBinaryMatchesTheStoredFormat) {
  // The top two bits hold the kind, the other 62 the ticks. UTC adds 2^62: 4611686018427387904 +
  // 637134336000000000 = 5248820354427387904. Local sets the top bit, which makes the number
  // negative: -9223372036854775808 + 637134336000000000 = -8586237700854775808. The two passes of
  // 02:30 on 31 October differ by 36000000000, one hour in ticks, because the summer pass is 00:30
  // UTC and the standard one 01:30 UTC.
  const BinaryCase cases[] = {
      {"unspecified: the ticks alone", DateTime::FromCivil(2020, 1, 1), 637134336000000000},
      {"UTC: kind bits 01", Utc(2020, 1, 1), 5248820354427387904},
      {"local winter: UTC ticks, kind bits 10", Local(2020, 1, 1, 1), -8586237700854775808LL},
      {"local summer: UTC ticks of 10:00", Local(2020, 7, 1, 12), -8586080092854775808LL},
      {"repeated 02:30 without flag: standard time", Local(2021, 10, 31, 2, 30), -8585659630854775808LL},
      {"repeated 02:30, summer pass", DateTime(Local(2021, 10, 31, 2, 30).ticks(), DateTimeKind::kLocal, true),
       -8585659666854775808LL},
      {"skipped 02:30: summer offset", Local(2021, 3, 28, 2, 30), -8585847154854775808LL},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToBinary(c.time), c.binary);
    // The text form is the same number in decimal, with the minus sign for local values.
    EXPECT_EQ(EncodeTickDate(c.time), std::to_string(c.binary));
  }
}

TEST_F(BerlinTest, FromBinaryReadsLocalValuesWithTheOffsetOfTheirMoment) {
  // Written on a winter day, read back at the same wall time, whatever the
  // season is when it is read.
  const std::optional<DateTime> winter = FromBinary(-8586237700854775808LL);
  ASSERT_TRUE(winter);
  EXPECT_EQ(winter->kind(), DateTimeKind::kLocal);
  EXPECT_EQ(*winter, Local(2020, 1, 1, 1));
  // July has an offset of two hours, January one. The offset has to come from the stored moment,
  // 10:00 UTC, to give 12:00 here.
  const std::optional<DateTime> summer = FromBinary(-8586080092854775808LL);
  ASSERT_TRUE(summer);
  EXPECT_EQ(*summer, Local(2020, 7, 1, 12));
  // The skipped 02:30 comes back as the moment it stands for, 01:30.
  EXPECT_EQ(*FromBinary(-8585847154854775808LL), Local(2021, 3, 28, 1, 30));

  const std::optional<DateTime> utc = FromBinary(5248820354427387904);
  ASSERT_TRUE(utc);
  EXPECT_EQ(utc->kind(), DateTimeKind::kUtc);
  EXPECT_EQ(*utc, Utc(2020, 1, 1));
  const std::optional<DateTime> plain = FromBinary(637134336000000000);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->kind(), DateTimeKind::kUnspecified);
}

// A stored local value fixes the moment, not the wall time: 01:00 in Berlin is 00:00 UTC, which
// New York, five hours behind in winter, shows as 19:00 of the day before.
TEST_F(BerlinTest, TheSameStoredMomentReadsInTheZoneOfTheReader) {
  const int64_t stored = ToBinary(Local(2020, 1, 1, 1));
  ZoneScope newYork("America/New_York");
  ASSERT_TRUE(newYork.available());
  EXPECT_EQ(*FromBinary(stored), Local(2019, 12, 31, 19));
}

TEST_F(BerlinTest, LocalMomentsRoundTripAcrossBothSummerTimeChanges) {
  // Every 5 minutes through the night of each change, as the clock gives
  // them: each moment comes back as the same moment, the repeated hour's two
  // passes included.
  for (const DateTime start : {Utc(2021, 3, 27, 23), Utc(2021, 10, 30, 23)}) {
    // 48 steps of 5 minutes run from 23:00 to 02:55 UTC. Both changes happen at 01:00 UTC, so the
    // walk covers about two hours on either side.
    for (int step = 0; step < 12 * 4; ++step) {
      const DateTime utc = start.AddMinutes(5 * step);
      SCOPED_TRACE(::testing::Message() << "UTC " << utc.month() << "/" << utc.day() << " " << utc.hour() << ":"
                                        << utc.minute());
      const DateTime local = device::ToLocalTime(utc);
      const int64_t binary = ToBinary(local);
      // The expected value is put together unsigned, as bit 63 is the sign bit of the signed type.
      EXPECT_EQ(binary, static_cast<int64_t>(static_cast<uint64_t>(utc.ticks()) | (1ull << 63)));
      const std::optional<DateTime> back = FromBinary(binary);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->ticks(), local.ticks());
      EXPECT_EQ(back->kind(), DateTimeKind::kLocal);
      // Equal ticks are not enough in the repeated hour: on 31 October 00:30 and 01:30 UTC both
      // read 02:30 local. Encoding again shows that the value still knows which pass it belongs
      // to.
      EXPECT_EQ(ToBinary(*back), binary);
    }
  }
}

TEST_F(BerlinTest, TheCalendarEndsRoundTripAsLocalValues) {
  // The first local day lies before year 1 in UTC; its stored ticks wrap.
  const std::optional<DateTime> first = FromBinary(ToBinary(DateTime::MinValue().WithKind(DateTimeKind::kLocal)));
  ASSERT_TRUE(first);
  // Berlin is ahead of UTC, so midnight of the first day gives negative UTC ticks. Reading has to
  // undo the wrap in the 62 bits to arrive at 0 again.
  EXPECT_EQ(first->ticks(), 0);
  const DateTime last = Local(9999, 12, 31, 23, 59, 59);
  EXPECT_EQ(*FromBinary(ToBinary(last)), last);
  // Unspecified and UTC ticks beyond the calendar are not dates.
  EXPECT_FALSE(FromBinary(0x3FFF'FFFF'FFFF'FFFFll));
  // Kind bits 01 with all 62 tick bits set: 4611686018427387903 ticks, while year 9999 ends at
  // 3155378975999999999. The value above has the same ticks with kind bits 00.
  EXPECT_FALSE(FromBinary(0x7FFF'FFFF'FFFF'FFFFll));
}

// ---- the stored text ----

TEST(TickDateTextTest, DecodesTheDecimalFormOnly) {
  struct Case {
    const char* text;
    std::optional<int64_t> ticks;
  };
  // Outer white space and a single plus sign are accepted, anything else around or inside the
  // digits is not. The fourth text carries the UTC bit and so gives the same ticks as the first.
  // Twenty nines do not fit in 64 bits, while the last text does fit and fails on its ticks. No
  // case is a local value, so the test needs no fixed zone.
  const Case cases[] = {
      {"637134336000000000", 637134336000000000},
      {" 637134336000000000\n", 637134336000000000},
      {"+637134336000000000", 637134336000000000},
      {"5248820354427387904", 637134336000000000},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"637134336000000000x", std::nullopt},
      {"6371 34336000000000", std::nullopt},
      {"+-5", std::nullopt},
      {"++5", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"4611686018427387903", std::nullopt},  // ticks past year 9999
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<DateTime> decoded = DecodeTickDate(c.text);
    // Fatal, so that a wrong outcome stops here; for texts that must fail, the comparison of ticks
    // below is skipped.
    ASSERT_EQ(decoded.has_value(), c.ticks.has_value());
    if (decoded) {
      EXPECT_EQ(decoded->ticks(), *c.ticks);
    }
  }
}

TEST(InvariantDateTest, FormatsMonthDayYearAndTwentyFourHours) {
  EXPECT_EQ(FormatInvariantDate(DateTime::FromCivil(2024, 2, 29, 13, 5, 9)), "02/29/2024 13:05:09");
  EXPECT_EQ(FormatInvariantDate(DateTime::MinValue()), "01/01/0001 00:00:00");
  // The last tick of the calendar is written without its fraction, cut off and not rounded up,
  // which would leave the calendar.
  EXPECT_EQ(FormatInvariantDate(DateTime::MaxValue()), "12/31/9999 23:59:59");
  // Milliseconds are not written.
  EXPECT_EQ(FormatInvariantDate(DateTime::FromCivil(2024, 7, 4, 0, 0, 0, 999)), "07/04/2024 00:00:00");
}

TEST(InvariantDateTest, ParsesExactlyTheWrittenForm) {
  struct Case {
    const char* text;
    bool parses;
  };
  // The widths are fixed, so a one-digit month or a two-digit year fails, as does a space at
  // either end. The fields must also form a real date: 29 February exists in 2024 but not in 2023,
  // hour 24 and second 60 are refused, and 29/02 fails because the month comes first.
  const Case cases[] = {
      {"02/29/2024 13:05:09", true},  {"01/01/0001 00:00:00", true},  {"12/31/9999 23:59:59", true},
      {"2/29/2024 13:05:09", false},  {"02/29/24 13:05:09", false},   {"02/30/2024 13:05:09", false},
      {"02/29/2023 13:05:09", false}, {"13/01/2024 00:00:00", false}, {"00/01/2024 00:00:00", false},
      {"01/01/2024 24:00:00", false}, {"01/01/2024 00:60:00", false}, {"01/01/2024 00:00:60", false},
      {"01/01/0000 00:00:00", false}, {"01-01-2024 00:00:00", false}, {" 01/01/2024 00:00:00", false},
      {"01/01/2024 00:00:00 ", false}, {"01/01/2024T00:00:00", false}, {"", false},
      {"garbage", false},             {"29/02/2024 13:05:09", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInvariantDate(c.text).has_value(), c.parses);
  }
  const DateTime read = *ParseInvariantDate("02/29/2024 13:05:09");
  EXPECT_EQ(read, DateTime::FromCivil(2024, 2, 29, 13, 5, 9));
  // The text has no place for a zone, so the kind is lost in writing and callers get an
  // unspecified one.
  EXPECT_EQ(read.kind(), DateTimeKind::kUnspecified);
}

// ---- dates under a key ----

class DateKeyTest : public BerlinTest {
 protected:
  // Declared before prefs, which is built on *store; members are initialised in the order of
  // declaration.
  std::unique_ptr<engine::Prefs> store = engine::Prefs::InMemory();
  VersionedPrefs prefs{*store};
  // 10:00 UTC is 12:00 in Berlin in July, the hour in the expected defaults below.
  device::SettableClock clock{Utc(2021, 7, 1, 10)};
  LogCapture log;
};

TEST_F(DateKeyTest, AMissingTickDateIsFilledOnFirstReadAndKept) {
  // The default is the clock's local time less the given number of days: 1 July 12:00 - 10 days =
  // 21 June 12:00.
  const DateTime first = ReadTickDate(prefs, "LAST_TIME_ONLINE", 10, WriteMode::kVersioned, clock);
  EXPECT_EQ(first, Local(2021, 6, 21, 12));
  EXPECT_EQ(first.kind(), DateTimeKind::kLocal);
  EXPECT_EQ(store->GetString("LAST_TIME_ONLINE"), EncodeTickDate(Local(2021, 6, 21, 12)));
  // The fill goes through a versioned write, which takes the version from kNoVersion to 0; the
  // read further down must leave it there.
  EXPECT_EQ(prefs.VersionData(), 0);

  // A default worked out anew after 30 hours would be 22 June 18:00, so an equal second result
  // proves that the stored value was read.
  clock.Advance(std::chrono::duration_cast<device::Ticks>(std::chrono::hours(30)));
  const DateTime second = ReadTickDate(prefs, "LAST_TIME_ONLINE", 10, WriteMode::kVersioned, clock);
  EXPECT_EQ(second, first);
  EXPECT_EQ(prefs.VersionData(), 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(DateKeyTest, ARawTickDateFillsWithoutMovingTheVersion) {
  const DateTime filled = ReadTickDate(prefs, "LAST_TIME_PACK_ACTIVE_Starter", 1, WriteMode::kRaw, clock);
  EXPECT_EQ(filled, Local(2021, 6, 30, 12));
  EXPECT_TRUE(store->HasKey("LAST_TIME_PACK_ACTIVE_Starter"));
  // A raw write stores the date but passes by the version, so none is set even after the fill.
  EXPECT_EQ(prefs.VersionData(), VersionedPrefs::kNoVersion);
}

TEST_F(DateKeyTest, ADefaultInTheSkippedHourReadsTheSameEveryTime) {
  // A day after the change, 02:30 local: the day before has no 02:30.
  clock.SetUtcNow(Utc(2021, 3, 29, 0, 30));
  // The computed default, 02:30 on 28 March, does not exist. Stored with the summer offset it is
  // 00:30 UTC, which reads back as 01:30. The first call must already return that form, or it
  // would differ from later reads.
  const DateTime first = ReadTickDate(prefs, "FIRST_TIME_OPEN_GAME", 1, WriteMode::kVersioned, clock);
  const DateTime second = ReadTickDate(prefs, "FIRST_TIME_OPEN_GAME", 1, WriteMode::kVersioned, clock);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, Local(2021, 3, 28, 1, 30));
}

TEST_F(DateKeyTest, AnUnreadableTickDateIsReportedOnceAndFilledAgain) {
  store->SetString("LAST_TIME_ONLINE", "yesterday");
  store->SetString("CURRENT_BIRD_SKIN", "[]");
  const DateTime read = ReadTickDate(prefs, "LAST_TIME_ONLINE", 10, WriteMode::kVersioned, clock);
  EXPECT_EQ(read, Local(2021, 6, 21, 12));
  EXPECT_EQ(log.Count("\"LAST_TIME_ONLINE\""), 1);
  // The first read has replaced the bad text with the default, so this one finds a valid date and
  // adds no line to the log.
  EXPECT_EQ(ReadTickDate(prefs, "LAST_TIME_ONLINE", 10, WriteMode::kVersioned, clock), read);
  EXPECT_EQ(log.lines().size(), 1u);
  // Recovery touches the unreadable key alone; a neighbour in the same store keeps its value.
  EXPECT_EQ(store->GetString("CURRENT_BIRD_SKIN"), "[]");

  // A number under the key is another type: the same.
  store->SetInt("LAST_TIME_OPEN_GAME", 5);
  EXPECT_EQ(ReadTickDate(prefs, "LAST_TIME_OPEN_GAME", 1, WriteMode::kVersioned, clock), Local(2021, 6, 30, 12));
  EXPECT_EQ(log.Count("\"LAST_TIME_OPEN_GAME\""), 1);
}

TEST_F(DateKeyTest, InvariantDatesReadTheirDefaultOrTheMinimumDate) {
  const DateTime fallback = DateTime::FromCivil(2021, 3, 23, 12, 0, 0, 456, DateTimeKind::kLocal);
  // Missing: the default as its text reads (whole seconds, no kind), not stored.
  const DateTime missing = ReadInvariantDate(prefs, "last_time_popup_notification", fallback, DateParse::kLenient);
  EXPECT_EQ(missing, DateTime::FromCivil(2021, 3, 23, 12, 0, 0));
  EXPECT_EQ(missing.kind(), DateTimeKind::kUnspecified);
  EXPECT_FALSE(store->HasKey("last_time_popup_notification"));

  store->SetString("last_time_popup_notification", "not a date");
  // Text that is no date gives the minimum date under kLenient, not the default. Under kStrict, in
  // the next case, the default is returned instead.
  EXPECT_EQ(ReadInvariantDate(prefs, "last_time_popup_notification", fallback, DateParse::kLenient),
            DateTime::MinValue());
  // A sensible date, but not in the month/day/year form, so the strict read refuses it.
  store->SetString("Last_Time_PlayFab", "2024-02-29 13:05:09");
  EXPECT_EQ(ReadInvariantDate(prefs, "Last_Time_PlayFab", fallback, DateParse::kStrict),
            DateTime::FromCivil(2021, 3, 23, 12, 0, 0));
  EXPECT_EQ(log.Count("\"last_time_popup_notification\""), 1);
  EXPECT_EQ(log.Count("\"Last_Time_PlayFab\""), 1);

  // A date in the written form survives the round trip, and the strict read now prefers it to the
  // default.
  WriteInvariantDate(prefs, "Last_Time_PlayFab", DateTime::FromCivil(2024, 2, 29, 13, 5, 9), WriteMode::kRaw);
  EXPECT_EQ(store->GetString("Last_Time_PlayFab"), "02/29/2024 13:05:09");
  EXPECT_EQ(ReadInvariantDate(prefs, "Last_Time_PlayFab", fallback, DateParse::kStrict),
            DateTime::FromCivil(2024, 2, 29, 13, 5, 9));
}

}  // namespace
}  // namespace shell
