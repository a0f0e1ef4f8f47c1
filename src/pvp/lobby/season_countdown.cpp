/*
 * Turns the time left to a season's end, or to the end of the window after it, into one line of
 * text, choosing the phase by comparing the dates.
 */
#include "pvp/lobby/season_countdown.h"

#include <cstdint>
#include <cstdio>

namespace pvp {
namespace {

using device::DateTime;

struct Parts {
  int64_t days, hours, minutes, seconds;
};

// Whole units, with fractions of a second dropped: 93,784 seconds of ticks give 1 day, 2 hours, 3
// minutes and 4 seconds.
Parts PartsOf(int64_t ticks) {
  return {ticks / DateTime::kTicksPerDay, ticks / DateTime::kTicksPerHour % 24, ticks / DateTime::kTicksPerMinute % 60,
          ticks / DateTime::kTicksPerSecond % 60};
}

std::string Clock(const Parts& r) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(r.hours),
                static_cast<long long>(r.minutes), static_cast<long long>(r.seconds));
  return text;
}

}  // namespace

std::string SeasonCountdownText(DateTime now, DateTime endSeason, DateTime endWindow) {
  if (now < endSeason) {
    const Parts r = PartsOf((endSeason - now).count());
    if (r.days > 0) return "Season End in: " + std::to_string(r.days) + " Days";
    return "Season End in: " + Clock(r);
  }
  if (now >= endWindow) return std::string();
  const Parts r = PartsOf((endWindow - now).count());
  return "End in: " + Clock(r);
}

}  // namespace pvp
