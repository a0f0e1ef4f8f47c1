#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>

namespace device {

// 100-nanosecond units, the resolution of every calendar value of the game.
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

// What a calendar value's wall-clock reading means: nothing said
// (unspecified), UTC, or the device's local time.
enum class DateTimeKind : uint8_t { kUnspecified = 0, kUtc = 1, kLocal = 2 };

// A calendar date-time: a tick count since 00:00:00 on 1 January of year 1
// (proleptic Gregorian calendar) read as a wall-clock time of its kind, from
// year 1 to year 9999. Comparisons and differences use the ticks alone, as the
// saved data of the game always has; convert with ToLocalTime/ToUniversalTime
// first when kinds differ.
//
// Arithmetic is wall-clock arithmetic (a local value plus one day is the same
// wall time on the next day, whatever the daylight-saving rules say) and stops
// at the first and last representable moment instead of failing.
class DateTime {
 public:
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
  // 9999-12-31 23:59:59.9999999.
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
  // 1970-01-01 00:00:00.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  constexpr DateTime() = default;
  // Ticks outside [0, kMaxTicks] are brought to the nearest end. The
  // daylight-saving flag means something only for a local value in the hour
  // that a change back from summer time repeats: it tells the first pass of
  // that hour (summer time) from the second.
  constexpr DateTime(int64_t ticks, DateTimeKind kind, bool ambiguousDst = false)
      : ticks_(ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks),
        kind_(kind),
        ambiguousDst_(kind == DateTimeKind::kLocal && ambiguousDst) {}

  static constexpr DateTime MinValue() { return DateTime(); }
  static constexpr DateTime MaxValue() { return DateTime(kMaxTicks, DateTimeKind::kUnspecified); }

  // The calendar value of these fields, or nothing when a field is out of
  // range (month 13, 30 February, hour 24, year 0 or 10000).
  static std::optional<DateTime> TryFromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                                              int second = 0, int millisecond = 0,
                                              DateTimeKind kind = DateTimeKind::kUnspecified);
  // The same for fields known to be valid; invalid fields give MinValue.
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0, DateTimeKind kind = DateTimeKind::kUnspecified);

  // A moment of the system clock, as UTC.
  static DateTime FromSystem(std::chrono::system_clock::time_point moment);
  // The ticks read as UTC, as a moment of the system clock.
  std::chrono::system_clock::time_point ToSystem() const;

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  int64_t ticks() const { return ticks_; }
  DateTimeKind kind() const { return kind_; }
  bool isAmbiguousDaylightSavingTime() const { return ambiguousDst_; }

  int year() const;
  int month() const;
  int day() const;
  int hour() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
  int minute() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
  int second() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
  int millisecond() const { return static_cast<int>(ticks_ / kTicksPerMillisecond % 1000); }
  // 0 = Sunday ... 6 = Saturday.
  int dayOfWeek() const { return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7); }

  // The same date at 00:00:00, same kind.
  DateTime date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_); }
  Ticks timeOfDay() const { return Ticks(ticks_ % kTicksPerDay); }

  DateTime WithKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }

  DateTime AddTicks(int64_t ticks) const;
  DateTime AddMilliseconds(int64_t milliseconds) const;
  DateTime AddSeconds(int64_t seconds) const;
  DateTime AddMinutes(int64_t minutes) const;
  DateTime AddHours(int64_t hours) const;
  DateTime AddDays(int64_t days) const;

  friend DateTime operator+(const DateTime& time, Ticks span) { return time.AddTicks(span.count()); }
  friend DateTime operator-(const DateTime& time, Ticks span) { return time.AddTicks(-span.count()); }
  friend Ticks operator-(const DateTime& later, const DateTime& earlier) {
    return Ticks(later.ticks_ - earlier.ticks_);
  }
  friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks_ == b.ticks_; }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.ticks_ <=> b.ticks_; }

 private:
  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::kUnspecified;
  bool ambiguousDst_ = false;
};

// --- The device's time zone -------------------------------------------------
// All of these follow the C library's rules for the zone in force (the TZ
// variable, else the system's zone), read again at every call so a zone
// change while the game runs is seen at once.

// How far local time is ahead of UTC at the UTC moment `utc` (its ticks are
// read as UTC whatever its kind), and whether that moment's local wall time
// is the summer-time pass of an hour that the change back repeats.
struct LocalOffset {
  Ticks offset{0};
  bool ambiguousDst = false;
};
LocalOffset LocalOffsetAtUtc(const DateTime& utc);

// The offset that turns the local wall time `local` (its ticks are read as
// local whatever its kind) into UTC. In a repeated hour the value's
// daylight-saving flag picks the pass (summer time when set, standard time
// otherwise); a wall time skipped by the change to summer time takes the
// offset in force after the change.
Ticks LocalOffsetForLocal(const DateTime& local);

// A local value as is; a UTC or unspecified one read as UTC and shifted by the
// offset of that moment.
DateTime ToLocalTime(const DateTime& time);
// A UTC value as is; a local or unspecified one read as local wall time.
DateTime ToUniversalTime(const DateTime& time);

// --- Clocks -----------------------------------------------------------------

// The calendar "now" of the game. Calendar logic (daily resets, timers that
// span days, stored dates) reads the unbiased time, which the player cannot
// move by changing the device clock; the device's own clock is read only
// where the design asks for the device's time.
class UnbiasedClock {
 public:
  virtual ~UnbiasedClock() = default;

  virtual DateTime UtcNow() const = 0;
  // What the device clock says, however the player has set it.
  virtual DateTime DeviceUtcNow() const = 0;

  // Both as local time (kind local).
  DateTime Now() const { return ToLocalTime(UtcNow()); }
  DateTime DeviceNow() const { return ToLocalTime(DeviceUtcNow()); }

  // The clock of this process: the installed one, else the system clock.
  // Main thread only.
  static UnbiasedClock& Current();
  // nullptr puts the system clock back. The caller keeps `clock` alive while
  // it is installed.
  static void Install(UnbiasedClock* clock);
};

// The device clock corrected by a stored offset: when a trusted time is known
// (the backend's server time), SyncTo records how far the device clock is
// off, and from then on the unbiased time follows the device clock's steps
// but not the player's changes made before the sync.
class SystemUnbiasedClock final : public UnbiasedClock {
 public:
  DateTime UtcNow() const override { return DeviceUtcNow() + offset_; }
  DateTime DeviceUtcNow() const override;

  Ticks offset() const { return offset_; }
  void SetOffset(Ticks offset) { offset_ = offset; }
  // Sets the offset so that UtcNow() reads `trustedUtc` now.
  void SyncTo(const DateTime& trustedUtc);

  // The one the process starts with.
  static SystemUnbiasedClock& Default();

 private:
  Ticks offset_{0};
};

// A clock that stands still until told to move (tests, tools). The device
// clock reads the unbiased time plus a skew, so tests can play a player who
// sets the device clock forward.
class SettableClock final : public UnbiasedClock {
 public:
  explicit SettableClock(DateTime utcNow = DateTime::FromCivil(2024, 1, 1, 12, 0, 0, 0, DateTimeKind::kUtc))
      : utc_(utcNow.WithKind(DateTimeKind::kUtc)) {}

  DateTime UtcNow() const override { return utc_; }
  DateTime DeviceUtcNow() const override { return utc_ + deviceSkew_; }

  void SetUtcNow(const DateTime& utc) { utc_ = utc.WithKind(DateTimeKind::kUtc); }
  // Sets now from a local wall time of the device's zone.
  void SetLocalNow(const DateTime& local) { utc_ = ToUniversalTime(local.WithKind(DateTimeKind::kLocal)); }
  void Advance(Ticks span) { utc_ = utc_ + span; }
  void SetDeviceSkew(Ticks skew) { deviceSkew_ = skew; }

 private:
  DateTime utc_;
  Ticks deviceSkew_{0};
};

// Installs a clock for the life of the scope, then puts back the one before.
class ScopedClock {
 public:
  explicit ScopedClock(UnbiasedClock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  UnbiasedClock* previous_;
};

}  // namespace device
