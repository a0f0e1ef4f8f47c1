// The theme catalogue, the branch catalogue's twin over the owned themes and
// the current theme.
#include "economy/skins/theme_skin_database.h"

#include <gtest/gtest.h>

#include <vector>

#include "economy/support/skin_fixture.h"

namespace economy {
namespace {

// Rows 1 and 2 share id 22 and kind but not pack or way of buying, which sets the last-match rule
// against the lookup by pack. Only row 2 carries a timeWatch, so the counter test reads that row.
constexpr const char* kTable = R"({"listThemeSkinData": [
  {"id": 0, "typeBuy": "Free", "themeType": "DefaultTheme", "typePack": "DefaultThemePack", "icon": "backdrop_sky"},
  {"id": 22, "typeBuy": "Event", "themeType": "EventTripleBirdTheme", "typePack": "Event2ThemePack",
   "viewTemplate": "Themes/Triple"},
  {"id": 22, "typeBuy": "SpecialVideo", "timeWatch": 5, "themeType": "EventTripleBirdTheme", "typePack": "ThemeWitchPack"},
  {"id": 47, "typeBuy": "Inapp", "themeType": "ThemeAstronaut", "typePack": "ThemeAstronautPack"}
]})";

class ThemeSkinDatabaseTest : public testing::SkinFixture {
 protected:
  ThemeSkinDatabaseTest() {
    std::optional<ThemeSkinDatabase> parsed = ThemeSkinDatabase::Parse(kTable);
    EXPECT_TRUE(parsed.has_value());
    // Guards against dereferencing an empty optional, since the EXPECT above records a failed
    // parse but lets the constructor run on.
    if (parsed) ThemeSkinDatabase::Install(app.engine(), std::move(*parsed));
  }
  const ThemeSkinDatabase& db() { return ThemeSkinDatabase::Of(app.engine()); }
};

TEST_F(ThemeSkinDatabaseTest, ReadsRowsAndAnswersTheLastMatch) {
  const std::vector<ThemeSkinData>& rows = db().listThemeSkinData;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].icon, "backdrop_sky");
  EXPECT_EQ(rows[1].viewTemplate, "Themes/Triple");
  EXPECT_EQ(rows[3].typePack, TypePackIAP::ThemeAstronautPack);
  // Pins the enum's number as well as its name, so renumbering the packs fails here even if
  // parsing by name still works.
  EXPECT_EQ(static_cast<int>(rows[3].typePack), 2253);

  // Compares addresses in the installed vector, as rows 1 and 2 cannot be told apart by id. The
  // id, the theme and the kind all give row 2, and only the pack reaches row 1.
  EXPECT_EQ(db().GetThemeData(22), &rows[2]);
  EXPECT_EQ(db().GetThemeData(ThemeType::EventTripleBird), &rows[2]);
  EXPECT_EQ(db().GetThemeData(GiftType::EventTripleBirdTheme), &rows[2]);
  EXPECT_EQ(db().GetThemeData(TypePackIAP::Event2ThemePack), &rows[1]);
  EXPECT_EQ(db().GetThemeData(48), nullptr);
  EXPECT_FALSE(db().HasInList(TypePackIAP::ThemePiratePack));
}

TEST_F(ThemeSkinDatabaseTest, OwnedAndUsedTestsReadTheProfile) {
  struct Case {
    const char* owned;
    int id;
    bool expected;
  };
  // Ownership needs both the list entry and a row: 48 is listed but has no row, while 22 has rows
  // but is missing from "[47]". The order within the list does not matter, as "[47,22]" shows.
  const std::vector<Case> cases = {
      {"", 0, false}, {"[0]", 0, true}, {"[0,48]", 48, false}, {"[47,22]", 22, true}, {"[47]", 22, false},
  };
  for (const Case& c : cases) {
    profile().SetOwnedThemeSkin(c.owned);
    EXPECT_EQ(db().OwnedThemeSkin(c.id), c.expected) << c.owned << " id " << c.id;
  }
  profile().SetOwnedThemeSkin("[22]");
  // The pack resolves to row 2, and that row's id 22 is what the profile lists. The pack's own
  // name plays no part.
  EXPECT_TRUE(db().OwnedThemeSkin(TypePackIAP::ThemeWitchPack));
  EXPECT_FALSE(db().OwnedThemeSkin(TypePackIAP::ThemeAstronautPack));
  // The branch list is another list.
  profile().SetOwnedBranchSkin("[47]");
  // Id 47 does have a theme row, so only the profile's theme list can make this false. Reading the
  // branch list by mistake would turn it true.
  EXPECT_FALSE(db().OwnedThemeSkin(47));

  profile().SetCurrentTheme(47);
  EXPECT_TRUE(db().HasUsedTheme(47));
  EXPECT_FALSE(db().HasUsedTheme(22));
}

TEST_F(ThemeSkinDatabaseTest, SpecialVideoCountersAreNamedAfterTheKind) {
  const ThemeSkinData& row = db().listThemeSkinData[2];
  // With nothing stored the watched count is 0, so all 5 ads remain. After 5 are recorded, 5 - 5
  // leaves 0.
  EXPECT_EQ(row.TimeRemain(), 5);
  row.SetTimeWatched(5);
  EXPECT_EQ(app.engine().prefs().GetInt("time_watched_special_video_EventTripleBirdTheme"), 5);
  EXPECT_EQ(row.TimeRemain(), 0);
}

}  // namespace
}  // namespace economy
