// The bird-skin catalogue: reading the table, lookups, owned and used tests
// over the profile, and the special-video counters.
#include "economy/skins/bird_skin_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/support/skin_fixture.h"
#include "shell/profile/prefs_codec.h"

namespace economy {
namespace {

// Rows in catalogue order; two share a pack, the last of them is the Witch.
constexpr const char* kTable = R"({"listBirdSkinData": [
  {"birdSkin": {"idBird": 1, "idSkin": 0}, "birdType": "BirdSkin_1_0", "typeBuy": "Free", "typePack": "BirdSkin_1_0_Pack"},
  {"birdSkin": {"idBird": 3, "idSkin": 3}, "birdType": "BirdSkinMario", "typeBuy": "Inapp", "typePack": "BirdSkinWitchPack",
   "themeType": "Mario", "inSet": true, "animation": "Birds/Bird_3", "icon": "mario"},
  {"birdSkin": {"idBird": 5, "idSkin": 4}, "birdType": "BirdSkinWitch", "typeBuy": "SpecialVideo", "timeWatch": 4,
   "typePack": "BirdSkinWitchPack", "themeType": "Witch"},
  {"birdSkin": {"idBird": 5, "idSkin": 4}, "birdType": "BirdSkinWitch", "typeBuy": "Video", "typePack": "BirdSkinWitchPack"}
]})";

// Installs the small table above into the test's engine, so the expected rows do not depend on the
// real catalogue.
class BirdSkinDatabaseTest : public testing::SkinFixture {
 protected:
  BirdSkinDatabaseTest() {
    std::optional<BirdSkinDatabase> parsed = BirdSkinDatabase::Parse(kTable);
    EXPECT_TRUE(parsed.has_value());
    // A failed parse is reported by the line above and then skipped here, as an empty optional
    // must not be read.
    if (parsed) BirdSkinDatabase::Install(app.engine(), std::move(*parsed));
  }
  const BirdSkinDatabase& db() { return BirdSkinDatabase::Of(app.engine()); }
};

TEST_F(BirdSkinDatabaseTest, ReadsEveryFieldOfARowInCatalogueOrder) {
  ASSERT_EQ(db().listBirdSkinData.size(), 4u);
  const BirdSkinData& mario = db().listBirdSkinData[1];
  EXPECT_EQ(mario.birdSkin, BirdSkin(3, 3));
  EXPECT_EQ(mario.birdType, GiftType::BirdSkinMario);
  EXPECT_EQ(mario.typeBuy, TypeBuy::Inapp);
  // This row has no timeWatch, so it reads as 0. The row after it sets 4, which shows that the
  // field is really read.
  EXPECT_EQ(mario.timeWatch, 0);
  EXPECT_EQ(mario.typePack, TypePackIAP::BirdSkinWitchPack);
  EXPECT_TRUE(mario.inSet);
  EXPECT_EQ(mario.themeType, ThemeType::Mario);
  EXPECT_EQ(mario.animation, "Birds/Bird_3");
  EXPECT_EQ(mario.icon, "mario");
  EXPECT_EQ(db().listBirdSkinData[2].timeWatch, 4);
  EXPECT_EQ(db().listBirdSkinData[0].themeType, ThemeType::Default) << "an absent set theme";
}

// Parsing needs neither an engine nor a profile, so this runs without the fixture. A bad row costs
// only itself, while a table of the wrong shape gives no result at all.
TEST(BirdSkinTable, ABadRowIsLeftOutAndABadTableIsNoTable) {
  std::vector<std::string> lines;
  // The bad rows are meant to be logged. The echo is switched off to keep them out of the test
  // output, and the sink collects them to be counted.
  engine::Log::SetEcho(false);
  engine::Log::SetSink([&](engine::Log::Level, std::string_view line) { lines.emplace_back(line); });
  const auto table = BirdSkinDatabase::Parse(R"({"listBirdSkinData": [
    {"birdSkin": {"idBird": 1, "idSkin": 0}, "birdType": "BirdSkinNobody", "typeBuy": "Free", "typePack": "BirdSkin_1_0_Pack"},
    {"birdSkin": {"idBird": 2}, "birdType": "BirdSkin_2_0", "typeBuy": "Free", "typePack": "BirdSkin_2_0_Pack"},
    {"birdSkin": {"idBird": 3, "idSkin": 0}, "birdType": "BirdSkin_3_0", "typeBuy": "Sometimes", "typePack": "BirdSkin_3_0_Pack"},
    {"birdSkin": {"idBird": 4, "idSkin": 0}, "birdType": "BirdSkin_4_0", "typeBuy": "Free"},
    {"birdSkin": {"idBird": 5, "idSkin": 0}, "birdType": "BirdSkin_5_0", "typeBuy": "Free", "typePack": "BirdSkin_5_0_Pack"}
  ]})");
  // The sink refers to the local list of lines, so it has to be removed before that list goes
  // away. This is done ahead of the fatal assertions, which could leave the test early.
  engine::Log::SetSink(nullptr);
  engine::Log::SetEcho(true);
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->listBirdSkinData.size(), 1u) << "an unknown kind, no look, an unknown way of buying, no pack";
  EXPECT_EQ(table->listBirdSkinData[0].birdSkin, BirdSkin(5, 0));
  // Four rows left out, four lines: each bad row is reported once and the good one adds nothing.
  EXPECT_EQ(lines.size(), 4u);

  // The texts cover an empty input, a list at the top level, a value that is not a list, a missing
  // key and a table that breaks off. Each must give no table and say why.
  for (const char* text : {"", "[]", "{\"listBirdSkinData\": 3}", "{\"rows\": []}", "{\"listBirdSkinData\": ["}) {
    // Declared inside the loop, so a message from an earlier text cannot make a later one pass.
    std::string error;
    EXPECT_FALSE(BirdSkinDatabase::Parse(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST_F(BirdSkinDatabaseTest, LookupsAnswerTheLastMatchingRow) {
  const std::vector<BirdSkinData>& rows = db().listBirdSkinData;
  // Compares the addresses of rows, not their contents. This matters because rows 2 and 3 have the
  // same key and kind, and only the address tells which of them was found.
  struct Case {
    const char* name;
    const BirdSkinData* found;
    const BirdSkinData* expected;
  };
  // Rows 1, 2 and 3 share the Witch pack, and rows 2 and 3 share the key (5, 4). In both lookups
  // the expected answer is row 3. A search that stopped at the first match would give row 1 for
  // the pack and row 2 for the key.
  const std::vector<Case> cases = {
      {"by key", db().GetBirdSkinData(BirdSkin(5, 4)), &rows[3]},
      {"by bird and look", db().GetBirdSkinData(3, 3), &rows[1]},
      {"by pack", db().GetBirdSkinData(TypePackIAP::BirdSkinWitchPack), &rows[3]},
      {"by pack, the other spelling", db().GetDataWithType(TypePackIAP::BirdSkin_1_0_Pack), &rows[0]},
      {"by kind", db().GetBirdSkinData(GiftType::BirdSkinWitch), &rows[3]},
      {"a key without a row", db().GetBirdSkinData(BirdSkin(3, 0)), nullptr},
      {"a pack without a row", db().GetBirdSkinData(TypePackIAP::BirdSkinPiratePack), nullptr},
      {"a kind without a row", db().GetBirdSkinData(GiftType::Coin), nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.name;
  EXPECT_TRUE(db().HasInList(TypePackIAP::BirdSkinWitchPack));
  EXPECT_FALSE(db().HasInList(TypePackIAP::BirdSkinPiratePack));
}

TEST_F(BirdSkinDatabaseTest, OwnedTestsReadTheProfilesOwnedList) {
  // One stored text and what the four ways of asking should say about it. A key is compared
  // directly, while a pack or a kind is first turned into the rows that carry it.
  struct Case {
    const char* name;
    const char* owned;
    bool key35;          // OwnedBirdSkin(BirdSkin(3, 5)), a key without a row
    bool mario;          // OwnedBirdSkin(BirdSkin(3, 3))
    bool witchPack;      // OwnedBirdSkin(BirdSkinWitchPack): Mario or the Witch
    bool witchKind;      // OwnedBirdSkin(BirdSkinWitch)
  };
  // The first three texts hold no readable key and must all mean that nothing is owned. For a
  // pack, one owned row is enough: Mario alone makes the Witch pack owned, yet the Witch kind
  // stays unowned.
  const std::vector<Case> cases = {
      {"never written", "", false, false, false, false},
      {"an empty list", "[]", false, false, false, false},
      {"not JSON", "[{", false, false, false, false},
      {"Mario", R"([{"idBird":3,"idSkin":3}])", false, true, true, false},
      {"the Witch", R"([{"idBird":1,"idSkin":0},{"idBird":5,"idSkin":4}])", false, false, true, true},
      {"a key without a row", R"([{"idBird":3,"idSkin":5}])", true, false, false, false},
      {"the same bird in another look", R"([{"idBird":3,"idSkin":0}])", false, false, false, false},
  };
  for (const Case& c : cases) {
    // Each pass replaces the stored list, so no case builds on the one before.
    profile().SetOwnedBirdSkin(c.owned);
    // The bare key needs no row in the catalogue: (3, 5) counts as owned as soon as the profile
    // lists it.
    EXPECT_EQ(db().OwnedBirdSkin(BirdSkin(3, 5)), c.key35) << c.name;
    EXPECT_EQ(db().OwnedBirdSkin(BirdSkin(3, 3)), c.mario) << c.name;
    EXPECT_EQ(db().OwnedBirdSkin(TypePackIAP::BirdSkinWitchPack), c.witchPack) << c.name;
    EXPECT_EQ(db().OwnedBirdSkin(GiftType::BirdSkinWitch), c.witchKind) << c.name;
  }
}

TEST_F(BirdSkinDatabaseTest, AnEquippedSkinIsUsedAndTheListsReadBackInOrder) {
  profile().SetCurrentBirdSkin(R"([{"idBird":1,"idSkin":0},{"idBird":3,"idSkin":3}])");
  EXPECT_TRUE(db().HasUsedBirdSkin(BirdSkin(3, 3)));
  // The bird is equipped, but in another look. Both numbers of the key have to match.
  EXPECT_FALSE(db().HasUsedBirdSkin(BirdSkin(3, 0)));
  EXPECT_EQ(BirdSkinDatabase::CurrentList(profile()), (std::vector<BirdSkin>{{1, 0}, {3, 3}}));
  profile().SetCurrentBirdSkin("");
  // With nothing stored, not even the first look of bird 1 counts as used. The test does not fall
  // back to a default.
  EXPECT_FALSE(db().HasUsedBirdSkin(BirdSkin(1, 0)));

  // Keys are written as the profile stores them.
  EXPECT_EQ(shell::WriteJsonList(std::vector<BirdSkin>{{1, 0}, {3, 3}}),
            R"([{"idBird":1,"idSkin":0},{"idBird":3,"idSkin":3}])");
}

TEST_F(BirdSkinDatabaseTest, SpecialVideoCountersAreRawAndNamedAfterTheKind) {
  // The row is constant and can still be given a count, because the number is kept in the
  // preferences and not in the row.
  const BirdSkinData& witch = db().listBirdSkinData[2];
  EXPECT_EQ(witch.TimeWatched(), 0);
  EXPECT_EQ(witch.TimeRemain(), 4);
  // The save version is noted before the write, to show that this counter goes past the usual
  // saving of the profile.
  const int before = version();
  witch.SetTimeWatched(3);
  EXPECT_EQ(app.engine().prefs().GetInt("time_watched_special_video_BirdSkinWitch"), 3);
  EXPECT_EQ(version(), before) << "the counter leaves the save version";
  // What remains is the row's total less the stored count: 4 - 3 = 1.
  EXPECT_EQ(witch.TimeRemain(), 1);
  // The stored name is made from the kind, so both Witch rows read the same 3, although this one
  // is sold for a single video.
  EXPECT_EQ(db().listBirdSkinData[3].TimeWatched(), 3) << "a row of the same kind shares the counter";
  EXPECT_EQ(db().listBirdSkinData[1].TimeWatched(), 0);
}

TEST(BirdSkinKey, NamesTheSkeletonAndSkinOfItsLook) {
  struct Case {
    BirdSkin key;
    const char* skeleton;
    const char* skin;
  };
  // The bird number goes into the skeleton name unchanged, while the look is raised by one: bird
  // 10 in look 7 is "bird_10" with "skin-8".
  for (const Case& c : {Case{{1, 0}, "bird_1", "skin-1"}, Case{{10, 7}, "bird_10", "skin-8"}}) {
    EXPECT_EQ(c.key.SkeletonName(), c.skeleton);
    EXPECT_EQ(c.key.SkinName(), c.skin);
  }
  // Colours count from zero and birds from one, so colour 0 belongs to bird 1.
  EXPECT_EQ(BirdSkin::IdBirdOfColour(0), 1);
  EXPECT_TRUE(BirdSkin(2, 3).Equals(BirdSkin(2, 3)));
  // The same two numbers in the other order make a different key.
  EXPECT_FALSE(BirdSkin(2, 3).Equals(BirdSkin(3, 2)));
}

}  // namespace
}  // namespace economy
