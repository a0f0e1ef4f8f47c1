#pragma once

#include <cstdint>
#include <string>

#include "platform/device/unbiased_clock.h"
#include "shell/core/singleton_component.h"

namespace ui {
class Text;
}

namespace shell {

// Date and duration operations on calendar values. They take the times they
// work on (the unbiased clock's now, or stored dates) and convert nothing:
// a day starts at 00:00:00 of the value's own wall clock. Only the operations
// that say so read a clock.
//
// Durations are whole seconds, each part of the difference truncated towards
// zero. The countdown texts expect a remaining time of 0 or more; a negative
// one prints as 0.
class TimeManager {
 public:
  using DateTime = device::DateTime;

  TimeManager() = delete;

  // ---- dates ----

  // The same date at 00:00:00.
  static DateTime ParseTimeStartDay(const DateTime& time);
  // The Monday, at its day start, of the Sunday-to-Saturday week holding the
  // date: a Sunday gives the next day, so a weekly reset that compares two
  // such values happens between Saturday and Sunday. Logs the day's name.
  static DateTime ParseTimeStartWeek(const DateTime& time);
  // Whether the current time's date is later than the old time's.
  static bool IsPassTheDay(const DateTime& oldTime, const DateTime& currentTime);
  // The day start of the last day of the time's month.
  static DateTime GetLastDayOfMonth(const DateTime& time);
  // The next day start minus 1 millisecond.
  static DateTime EndOfDay(const DateTime& time);
  // The week of the month, weeks starting on Monday; days before the month's
  // first Monday belong to the last week of the month before.
  static int GetWeekNumberOfMonth(const DateTime& date);
  // The device clock's local now (not the unbiased one).
  static DateTime GetCurrentRealTime();
  // The time plus `diff` seconds; logs the tick count and the tick count plus
  // diff. `timeType` is not used.
  static DateTime CalculateTime2(const DateTime& time, int64_t diff, int timeType);

  // ---- durations ----

  // |newTime - oldTime| in whole seconds.
  static int64_t CaculateTime(const DateTime& oldTime, const DateTime& newTime);
  // newTime - oldTime in whole seconds: negative when newTime is earlier.
  static int64_t CaculateTime2(const DateTime& oldTime, const DateTime& newTime);
  // Seconds from the time to the next day start.
  static int64_t TimeLeftPassTheDay(const DateTime& currentTime);
  // The milliseconds part (not the total) of newTime - oldTime; negative when
  // newTime is earlier.
  static int CaculatePing(const DateTime& oldTime, const DateTime& newTime);
  // ShowTime3 of the seconds from the unbiased clock's now to the next day start.
  static std::string GetStringTimeUntilEndDay();

  // ---- countdown texts ----
  // From 86400 seconds on, the localised "s_day_hour" ({0} days, {1} hours of
  // the rest) or "s_days" ({0} days).

  // 00:00:ss, 00:mm:ss, h:mm:ss, then "s_day_hour".
  static std::string ShowTime(int64_t remainingTime);
  // 00:ss, mm:ss, h:mm:ss, then "s_day_hour".
  static std::string ShowTime2(int64_t remainingTime);
  // 00:00:ss, 00:mm:ss, hh:mm:ss, then "s_days".
  static std::string ShowTime3(int64_t remainingTime);
  // Into a text: s, m:ss, h:mm:ss; from 86400 seconds on it writes nothing.
  static void ShowTime(ui::Text& remainingTimeText, int64_t remainingTime);
  // 00:ss under a minute, else 00:00.
  static std::string ShowMinutesTime(int64_t remainingTime);
  // Once per frame: counts the frame's unscaled time down from remainingTime
  // and up on timer; every second (every hour while more than a day remains)
  // writes ShowTime of the whole seconds left into the text and restarts the
  // timer.
  static void ShowTimeTextOptimal(float& remainingTime, float& timer, ui::Text& textShow);
  // "12 s", "3m:05s", "1h:02m:03s".
  static std::string ToDateTimeString(int64_t seconds);
};

// How long the current scene has been played, in game time (so it stands
// still while the time scale is 0). Play screens call StartTimer when their
// play starts.
class GameTimer : public SingletonComponent<GameTimer> {
 public:
  void StartTimer();
  // Whole seconds since StartTimer.
  int SecondsTime() const;
  float ElapsedTime() const;

 private:
  // Game time at StartTimer; 0 (the app's start) before.
  double startTime_ = 0;
};

}  // namespace shell
