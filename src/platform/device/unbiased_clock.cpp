/*
 * Converts between tick counts, calendar fields and local wall time, and holds the clock installed
 * for the process. Calendar fields pass through day numbers counted from 1970, which kFirstDay
 * shifts to the start of the tick count. The C library is asked only for the offset at a UTC
 * second, so a local time is solved by trying the offsets in force a day earlier and a day later.
 * The clocks build on these conversions and share one plain global pointer.
 */
#include "platform/device/unbiased_clock.h"

#include <time.h>

#include <array>
#include <limits>

namespace device {
namespace {

constexpr int64_t kSecondsPerDay = 86'400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day comes last. For 1970-01-01 that gives year 1969, era 4, yearOfEra 369 and dayOfYear
  // 306; dayOfEra is then 135080, and 4 * 146097 + 135080 - 719468 is 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + dayOfEra - 719'468;
}

struct Civil {
  int year;
  int month;
  int day;
};

constexpr Civil CivilFromDays(int64_t days) {
  days += 719'468;
  // Integer division truncates toward zero, so a negative count is moved down first: -1 must fall
  // in era -1, not era 0.
  const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const int64_t dayOfEra = days - era * 146'097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

// Day 0 of the tick count, 0001-01-01, counted from 1970-01-01.
constexpr int64_t kFirstDay = DaysFromCivil(1, 1, 1);
static_assert(-kFirstDay * DateTime::kTicksPerDay == DateTime::kUnixEpochTicks);

Civil CivilOf(int64_t ticks) { return CivilFromDays(ticks / DateTime::kTicksPerDay + kFirstDay); }

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum overflows only when both operands have the same sign, so the sign of b alone picks the
  // end.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t SaturatingMultiply(int64_t a, int64_t b) {
  int64_t product;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a > 0) == (b > 0) ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Rounds down where plain division truncates: the tick just before 1970 belongs to second -1, not
// second 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Whole seconds since 1970 of a tick count read as UTC.
int64_t UnixSeconds(int64_t ticks) { return FloorDiv(ticks - DateTime::kUnixEpochTicks, DateTime::kTicksPerSecond); }

// The zone's reading at one UTC second: offset in seconds and summer time.
struct ZoneSample {
  int64_t offset = 0;
  bool dst = false;
};

ZoneSample SampleAt(int64_t unixSeconds) {
  const time_t moment = static_cast<time_t>(unixSeconds);
  tm fields{};
  if (localtime_r(&moment, &fields) == nullptr) return {};
  return {fields.tm_gmtoff, fields.tm_isdst > 0};
}

// The UTC seconds that show wall time `wall` (seconds since 1970 as if UTC):
// none in a skipped hour, two in a repeated one. Zone changes are assumed to
// be more than a day apart, as they are in every zone in use.
struct WallSolutions {
  int count = 0;
  std::array<ZoneSample, 2> samples{};
  ZoneSample after;  // the zone's reading a day after the wall time
};

// Tries both offsets and keeps those that the zone confirms at the resulting UTC second. Take a
// zone that moves from +1 h to +2 h at 01:00 UTC: wall time 02:30 gives 01:30 UTC, which already
// has +2 h, and 00:30 UTC, which still has +1 h, so neither holds and the count is 0. On the
// change back at 01:00 UTC, 00:30 and 01:30 UTC both hold and the count is 2.
WallSolutions SolveWall(int64_t wall) {
  WallSolutions result;
  const ZoneSample before = SampleAt(wall - kSecondsPerDay);
  result.after = SampleAt(wall + kSecondsPerDay);
  for (const ZoneSample& candidate : {before, result.after}) {
    // Away from a zone change both candidates are equal, and without this skip one moment would
    // count as two solutions.
    if (result.count == 1 && result.samples[0].offset == candidate.offset) continue;
    const ZoneSample actual = SampleAt(wall - candidate.offset);
    if (actual.offset == candidate.offset) result.samples[result.count++] = actual;
  }
  return result;
}

UnbiasedClock* g_installed = nullptr;

}  // namespace

std::optional<DateTime> DateTime::TryFromCivil(int year, int month, int day, int hour, int minute, int second,
                                               int millisecond, DateTimeKind kind) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  // The month is already checked here, so DaysInMonth cannot return its 0 for a bad month.
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  if (millisecond < 0 || millisecond > 999) return std::nullopt;
  const int64_t days = DaysFromCivil(year, month, day) - kFirstDay;
  const int64_t ticks = days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
                        second * kTicksPerSecond + millisecond * kTicksPerMillisecond;
  return DateTime(ticks, kind);
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
  return TryFromCivil(year, month, day, hour, minute, second, millisecond, kind).value_or(DateTime());
}

DateTime DateTime::FromSystem(std::chrono::system_clock::time_point moment) {
  const Ticks sinceEpoch = std::chrono::duration_cast<Ticks>(moment.time_since_epoch());
  return DateTime(SaturatingAdd(sinceEpoch.count(), kUnixEpochTicks), DateTimeKind::kUtc);
}

std::chrono::system_clock::time_point DateTime::ToSystem() const {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(ticks_ - kUnixEpochTicks)));
}

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

int DateTime::year() const { return CivilOf(ticks_).year; }
int DateTime::month() const { return CivilOf(ticks_).month; }
int DateTime::day() const { return CivilOf(ticks_).day; }

// Two limits apply: the sum saturates at the int64_t range, then the constructor clamps it to the
// calendar range. The kind is kept, but the daylight-saving flag is dropped.
DateTime DateTime::AddTicks(int64_t ticks) const { return DateTime(SaturatingAdd(ticks_, ticks), kind_); }
DateTime DateTime::AddMilliseconds(int64_t milliseconds) const {
  return AddTicks(SaturatingMultiply(milliseconds, kTicksPerMillisecond));
}
DateTime DateTime::AddSeconds(int64_t seconds) const { return AddTicks(SaturatingMultiply(seconds, kTicksPerSecond)); }
DateTime DateTime::AddMinutes(int64_t minutes) const { return AddTicks(SaturatingMultiply(minutes, kTicksPerMinute)); }
DateTime DateTime::AddHours(int64_t hours) const { return AddTicks(SaturatingMultiply(hours, kTicksPerHour)); }
DateTime DateTime::AddDays(int64_t days) const { return AddTicks(SaturatingMultiply(days, kTicksPerDay)); }

LocalOffset LocalOffsetAtUtc(const DateTime& utc) {
  // localtime_r, unlike localtime, is not required to reread the zone setting, so tzset does it
  // first.
  tzset();
  const int64_t moment = UnixSeconds(utc.ticks());
  const ZoneSample here = SampleAt(moment);
  LocalOffset result{std::chrono::seconds(here.offset), false};
  if (here.dst) {
    // The summer-time pass of a repeated hour: the same wall time is shown
    // again later under another offset.
    const WallSolutions solutions = SolveWall(moment + here.offset);
    result.ambiguousDst = solutions.count == 2;
  }
  return result;
}

Ticks LocalOffsetForLocal(const DateTime& local) {
  tzset();
  const WallSolutions solutions = SolveWall(UnixSeconds(local.ticks()));
  // A skipped 02:30 with +2 h in force afterwards becomes 00:30 UTC.
  if (solutions.count == 0) return std::chrono::seconds(solutions.after.offset);
  if (solutions.count == 1) return std::chrono::seconds(solutions.samples[0].offset);
  // A repeated hour: standard time unless the value came from the summer pass.
  const bool wantDst = local.isAmbiguousDaylightSavingTime();
  for (const ZoneSample& sample : solutions.samples) {
    if (sample.dst == wantDst) return std::chrono::seconds(sample.offset);
  }
  // Reached when both passes carry the same summer-time flag, for example when a zone changes its
  // standard offset; the later offset then decides.
  return std::chrono::seconds(solutions.after.offset);
}

DateTime ToLocalTime(const DateTime& time) {
  if (time.kind() == DateTimeKind::kLocal) return time;
  const LocalOffset offset = LocalOffsetAtUtc(time);
  // The flag lets ToUniversalTime find its way back to the same moment when the wall time occurs
  // twice.
  return DateTime(time.ticks() + offset.offset.count(), DateTimeKind::kLocal, offset.ambiguousDst);
}

DateTime ToUniversalTime(const DateTime& time) {
  if (time.kind() == DateTimeKind::kUtc) return time;
  return DateTime(time.ticks() - LocalOffsetForLocal(time).count(), DateTimeKind::kUtc);
}

UnbiasedClock& UnbiasedClock::Current() {
  return g_installed ? *g_installed : SystemUnbiasedClock::Default();
}

void UnbiasedClock::Install(UnbiasedClock* clock) { g_installed = clock; }

DateTime SystemUnbiasedClock::DeviceUtcNow() const {
  return DateTime::FromSystem(std::chrono::system_clock::now());
}

void SystemUnbiasedClock::SyncTo(const DateTime& trustedUtc) {
  // With the device at 12:00 and the given time at 11:55 UTC, the offset becomes minus five
  // minutes. A value of unspecified kind is read as local wall time, so a UTC time must carry
  // kUtc.
  offset_ = ToUniversalTime(trustedUtc) - DeviceUtcNow();
}

SystemUnbiasedClock& SystemUnbiasedClock::Default() {
  static SystemUnbiasedClock clock;
  return clock;
}

// The previous pointer is saved before the new clock goes in. Nested scopes must therefore end in
// reverse order, or an outer clock that is already gone could be put back.
ScopedClock::ScopedClock(UnbiasedClock& clock) : previous_(g_installed) { UnbiasedClock::Install(&clock); }

ScopedClock::~ScopedClock() { UnbiasedClock::Install(previous_); }

}  // namespace device
