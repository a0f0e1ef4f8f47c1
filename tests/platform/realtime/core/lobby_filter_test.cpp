/*
 * Checks that the lobby filter parser accepts a single SQL-like form, a range of two integers over
 * C0, and that the parsed filter applies that range to a value.
 */
#include "platform/realtime/core/lobby_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace realtime {
namespace {

// The whole text has to match, so a valid range followed by OR or a semicolon is refused. Extra
// blanks and negative bounds are fine, but 99999999999 does not fit an int.
TEST(LobbyFilterTest, OnlyTheRangeOverC0WithTwoIntegersIsAFilter) {
  struct Case {
    std::string text;
    std::optional<std::pair<int, int>> range;
  };
  const Case cases[] = {
      {"C0 BETWEEN 0 AND 120", std::pair{0, 120}},
      {"C0 BETWEEN -40 AND 2500", std::pair{-40, 2500}},
      {"C0  BETWEEN 5 AND 5", std::pair{5, 5}},
      {"", std::nullopt},
      {"C0 BETWEEN 0 AND", std::nullopt},
      {"C1 BETWEEN 0 AND 10", std::nullopt},
      {"C0 BETWEEN 0 AND 10 OR 1 = 1", std::nullopt},
      {"C0 BETWEEN 0 AND 10; DROP TABLE rooms", std::nullopt},
      {"C0 BETWEEN 0x10 AND 20", std::nullopt},
      {"C0 BETWEEN 1.5 AND 20", std::nullopt},
      {"C0 BETWEEN 0 AND 99999999999", std::nullopt},
      {"C0 = 5", std::nullopt},
      {"C0 BETWEEN '0' AND '9'", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<LobbyFilter> filter = LobbyFilter::Parse(c.text);
    ASSERT_EQ(filter.has_value(), c.range.has_value());
    if (!filter) continue;
    EXPECT_EQ(filter->property, "C0");
    EXPECT_EQ(filter->low, c.range->first);
    EXPECT_EQ(filter->high, c.range->second);
    // Both bounds belong to the range: for 5 to 5, the value 5 passes while 4 and 6 fail.
    EXPECT_TRUE(filter->Accepts(c.range->first));
    EXPECT_TRUE(filter->Accepts(c.range->second));
    EXPECT_FALSE(filter->Accepts(c.range->second + 1));
    EXPECT_FALSE(filter->Accepts(c.range->first - 1));
  }
}

}  // namespace
}  // namespace realtime
