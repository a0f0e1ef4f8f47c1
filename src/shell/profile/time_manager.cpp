/*
 * Calendar arithmetic, duration formatting and a play stopwatch. The date functions reduce a value
 * to its day start and step by whole days from there; the duration functions subtract two values
 * and divide the ticks down to seconds. Those seconds feed the text functions, which clamp
 * negatives to 0 and pick a layout by comparing with a minute, an hour and a day. TimeManager
 * holds no state: ShowTimeTextOptimal keeps its countdown in variables the caller owns. GameTimer
 * stores its start time, so its readings count from the last StartTimer call.
 */
#include "shell/profile/time_manager.h"

#include <array>
#include <cstdio>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"

namespace shell {
namespace {

using device::DateTime;

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86'400;

// Indexed directly by dayOfWeek(), so Sunday must stay at 0 and the order must not change.
constexpr std::array<const char*, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};

// Two digits with a leading 0.
std::string Two(int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, plus the terminator, so 24 is
  // enough.
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
  return text;
}

std::string Plain(int64_t value) { return std::to_string(value); }

int64_t NotNegative(int64_t seconds) { return seconds < 0 ? 0 : seconds; }

// 90000 seconds gives 1 day and 1 hour; leftover minutes and seconds are dropped.
std::string DayHourText(int64_t seconds) {
  return LocalizeFormat(LocalizationKey::DAY_HOUR, seconds / kDay, seconds % kDay / kHour);
}

}  // namespace

DateTime TimeManager::ParseTimeStartDay(const DateTime& time) { return time.date(); }

DateTime TimeManager::ParseTimeStartWeek(const DateTime& time) {
  const int dayOfWeek = time.dayOfWeek();
  engine::Log::Info(engine::Log::Line("time.DayOfWeek ", kDayNames[static_cast<size_t>(dayOfWeek)]));
  // Wednesday (3) moves back 2 days, while Sunday (0) moves forward 1.
  return time.date().AddDays(1 - dayOfWeek);
}

bool TimeManager::IsPassTheDay(const DateTime& oldTime, const DateTime& currentTime) {
  return currentTime.date() > oldTime.date();
}

DateTime TimeManager::GetLastDayOfMonth(const DateTime& time) {
  // On the 10th of a 28-day month this adds 18 days and lands on the 28th.
  return time.date().AddDays(DateTime::DaysInMonth(time.year(), time.month()) - time.day());
}

DateTime TimeManager::EndOfDay(const DateTime& time) { return time.date().AddDays(1).AddMilliseconds(-1); }

int TimeManager::GetWeekNumberOfMonth(const DateTime& date) {
  auto firstMondayOfMonthOf = [](const DateTime& day) {
    const DateTime first = day.date().AddDays(1 - day.day());
    // A month starting on Monday (1) gives 7 % 7 = 0 days to add, on Sunday (0) 1 day, on
    // Wednesday (3) 5 days, which is the 6th.
    return first.AddDays((8 - first.dayOfWeek()) % 7);
  };
  DateTime monday = firstMondayOfMonthOf(date);
  if (monday > date) {
    // Subtracting the day number lands on the last day of the month before. If that month has 30
    // days and starts on a Monday, the 3rd of this month is 32 days after that Monday, so 32 / 7 +
    // 1 gives week 5.
    const DateTime lastOfPreviousMonth = date.date().AddDays(-date.day());
    monday = firstMondayOfMonthOf(lastOfPreviousMonth);
  }
  const int64_t wholeDays = (date - monday).count() / DateTime::kTicksPerDay;
  return static_cast<int>(wholeDays / 7 + 1);
}

DateTime TimeManager::GetCurrentRealTime() { return device::UnbiasedClock::Current().DeviceNow(); }

DateTime TimeManager::CalculateTime2(const DateTime& time, int64_t diff, int /*timeType*/) {
  engine::Log::Error(engine::Log::Line(time.ticks()));
  engine::Log::Error(engine::Log::Line(time.ticks() + diff));
  return time.AddSeconds(diff);
}

int64_t TimeManager::CaculateTime(const DateTime& oldTime, const DateTime& newTime) {
  const int64_t seconds = CaculateTime2(oldTime, newTime);
  return seconds < 0 ? -seconds : seconds;
}

int64_t TimeManager::CaculateTime2(const DateTime& oldTime, const DateTime& newTime) {
  return (newTime - oldTime).count() / DateTime::kTicksPerSecond;
}

int64_t TimeManager::TimeLeftPassTheDay(const DateTime& currentTime) {
  // Exactly at a day start this gives the full 86400, not 0.
  return CaculateTime(currentTime, currentTime.date().AddDays(1));
}

int TimeManager::CaculatePing(const DateTime& oldTime, const DateTime& newTime) {
  // A difference of 2345 ms gives 345.
  return static_cast<int>((newTime - oldTime).count() / DateTime::kTicksPerMillisecond % 1000);
}

std::string TimeManager::GetStringTimeUntilEndDay() {
  // One reading serves both ends of the subtraction, so a midnight passing in between cannot mix
  // two dates.
  const DateTime now = device::UnbiasedClock::Current().Now();
  return ShowTime3(CaculateTime(now, now.date().AddDays(1)));
}

std::string TimeManager::ShowTime(int64_t remainingTime) {
  const int64_t s = NotNegative(remainingTime);
  if (s < kMinute) return "00:00:" + Two(s);
  if (s < kHour) return "00:" + Two(s / kMinute) + ":" + Two(s % kMinute);
  if (s < kDay) return Plain(s / kHour) + ":" + Two(s % kHour / kMinute) + ":" + Two(s % kMinute);
  return DayHourText(s);
}

std::string TimeManager::ShowTime2(int64_t remainingTime) {
  const int64_t s = NotNegative(remainingTime);
  if (s < kMinute) return "00:" + Two(s);
  if (s < kHour) return Two(s / kMinute) + ":" + Two(s % kMinute);
  if (s < kDay) return Plain(s / kHour) + ":" + Two(s % kHour / kMinute) + ":" + Two(s % kMinute);
  return DayHourText(s);
}

std::string TimeManager::ShowTime3(int64_t remainingTime) {
  const int64_t s = NotNegative(remainingTime);
  if (s < kMinute) return "00:00:" + Two(s);
  if (s < kHour) return "00:" + Two(s / kMinute) + ":" + Two(s % kMinute);
  // Hours are padded here, unlike in ShowTime: 3723 seconds reads "01:02:03" instead of "1:02:03".
  if (s < kDay) return Two(s / kHour) + ":" + Two(s % kHour / kMinute) + ":" + Two(s % kMinute);
  return LocalizeFormat(LocalizationKey::DAYS, s / kDay);
}

void TimeManager::ShowTime(ui::Text& remainingTimeText, int64_t remainingTime) {
  const int64_t s = NotNegative(remainingTime);
  if (s < kMinute) {
    remainingTimeText.SetText(Plain(s));
  } else if (s < kHour) {
    remainingTimeText.SetText(Plain(s / kMinute) + ":" + Two(s % kMinute));
  } else if (s < kDay) {
    remainingTimeText.SetText(Plain(s / kHour) + ":" + Two(s % kHour / kMinute) + ":" + Two(s % kMinute));
  }
}

std::string TimeManager::ShowMinutesTime(int64_t remainingTime) {
  const int64_t s = NotNegative(remainingTime);
  return s < kMinute ? "00:" + Two(s) : "00:00";
}

void TimeManager::ShowTimeTextOptimal(float& remainingTime, float& timer, ui::Text& textShow) {
  const float step = engine::Engine::Current().time().unscaledDeltaTime();
  remainingTime -= step;
  timer += step;
  // The first text also waits a full period, unless the caller starts the timer at or above it.
  const float period = remainingTime > static_cast<float>(kDay) ? static_cast<float>(kHour) : 1.0f;
  if (timer < period) return;
  textShow.SetText(ShowTime(static_cast<int64_t>(remainingTime)));
  // Time beyond the period is discarded, which only delays the next refresh slightly;
  // remainingTime has already lost the exact step.
  timer = 0;
}

std::string TimeManager::ToDateTimeString(int64_t seconds) {
  const int64_t s = NotNegative(seconds);
  if (s < kMinute) return Plain(s) + " s";
  if (s < kHour) return Plain(s / kMinute) + "m:" + Two(s % kMinute) + "s";
  // Hours do not roll over into days: 90000 seconds gives "25h:00m:00s".
  return Plain(s / kHour) + "h:" + Two(s % kHour / kMinute) + "m:" + Two(s % kMinute) + "s";
}

void GameTimer::StartTimer() { startTime_ = time().time(); }

int GameTimer::SecondsTime() const { return static_cast<int>(ElapsedTime()); }

// The subtraction is done in double and only the small result is narrowed, so precision holds
// after a long run.
float GameTimer::ElapsedTime() const { return static_cast<float>(time().time() - startTime_); }

}  // namespace shell
