/*
 * Checks the countdown text against fixed times, so no running clock is involved. Up to the
 * season's end the text counts down to that end, then to the end of the window after it, and it is
 * empty from the window's end on.
 */
#include "pvp/lobby/season_countdown.h"

#include <gtest/gtest.h>

#include <string>

namespace pvp {
namespace {

using device::DateTime;
using device::DateTimeKind;

TEST(SeasonCountdownTest, TheTextFollowsTheSeasonThenItsWindow) {
  const DateTime endSeason = DateTime::FromCivil(2027, 1, 31, 12, 0, 0, 0, DateTimeKind::kUtc);
  // Two days make the window longer than a day: one hour in, 1 day and 23 hours are left, and only
  // 23:00:00 is shown.
  const DateTime endWindow = endSeason.AddDays(2);
  struct Case {
    const char* what;
    DateTime now;
    std::string text;
  } cases[] = {
      {"days left", endSeason.AddDays(-3).AddHours(-5), "Season End in: 3 Days"},
      {"one day and a minute", endSeason.AddDays(-1).AddMinutes(-1), "Season End in: 1 Days"},
      {"the last day", endSeason.AddHours(-5).AddMinutes(-7).AddSeconds(-9), "Season End in: 05:07:09"},
      {"a second left", endSeason.AddSeconds(-1), "Season End in: 00:00:01"},
      {"the season's end", endSeason, "End in: 00:00:00"},
      {"the window, days not shown", endSeason.AddHours(1), "End in: 23:00:00"},
      {"the window's last hour", endWindow.AddMinutes(-30), "End in: 00:30:00"},
      {"the window ended", endWindow, ""},
      {"long after", endWindow.AddDays(40), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SeasonCountdownText(c.now, endSeason, endWindow), c.text);
  }
}

}  // namespace
}  // namespace pvp
