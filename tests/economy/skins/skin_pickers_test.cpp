// The catalogues' anything-left tests and pickers of unowned skins over
// small catalogues of known rows: the starter offer's held-back skins, the
// pick list, the daily-sale recipe, the accumulated reward's remembered
// picks, and pickers with nothing left to pick.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "economy/rewards/gift_database.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/pick_list.h"
#include "economy/skins/set_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "economy/support/skin_fixture.h"
#include "platform/engine/core/random.h"

namespace economy {
namespace {

// Every row gets the same pack and a timeWatch of 3, whatever its way of buying. Tests over this
// table must therefore find rows by key or kind and not by pack.
std::string BirdRow(int bird, int skin, const char* kind, const char* way) {
  return std::string(R"({"birdSkin": {"idBird": )") + std::to_string(bird) + R"(, "idSkin": )" + std::to_string(skin) +
         R"(}, "birdType": ")" + kind + R"(", "typeBuy": ")" + way + R"(", "timeWatch": 3, "typePack": "BirdSkin_1_0_Pack"})";
}

// The table argument is the JSON key that holds the kind, "branchType" or "themeType". Only branch
// rows get the three looks. It is wrapped in std::string before the comparison because == on two
// char pointers would compare addresses.
std::string IdRow(const char* table, int id, const char* kind, const char* way) {
  const std::string looks =
      R"(, "branch4": {"typeBranch": "Branch_4"}, "branch5": {"typeBranch": "Branch_5"}, "branch6": {"typeBranch": "Branch_6"})";
  return std::string(R"({"id": )") + std::to_string(id) + R"(, ")" + table + R"(": ")" + kind + R"(", "typeBuy": ")" +
         way + R"(", "typePack": "DefaultBranchPack")" + (std::string(table) == "branchType" ? looks : "") + "}";
}

// Puts a comma before every row but the first, so no trailing comma reaches the parser. Two rows a
// and b under "list" give {"list": [a,b]}.
std::string Table(const char* list, const std::vector<std::string>& rows) {
  std::string text = std::string("{\"") + list + "\": [";
  for (size_t i = 0; i < rows.size(); ++i) text += (i ? "," : "") + rows[i];
  return text + "]}";
}

class SkinPickersTest : public testing::SkinFixture {
 protected:
  // The expectations below depend on these rows and their order. Birds have three store skins, two
  // for one video, three for several, one event skin and one free. Branches have two store rows
  // and one of each other way they use, and themes have no special-video row. The seed makes draws
  // repeat from run to run, though some tests reseed.
  SkinPickersTest() {
    engine::Random::Seed(7);
    BirdSkinDatabase::Install(app.engine(),
                              *BirdSkinDatabase::Parse(Table(
                                  "listBirdSkinData",
                                  {BirdRow(1, 0, "BirdSkin_1_0", "Free"), BirdRow(1, 2, "BirdSkinIronMan", "Inapp"),
                                   BirdRow(3, 2, "BirdSkinCaptain", "Inapp"), BirdRow(4, 2, "BirdSkinDrStrange", "Inapp"),
                                   BirdRow(2, 1, "BirdSkin_2_1", "Video"), BirdRow(3, 1, "BirdSkin_3_1", "Video"),
                                   BirdRow(6, 1, "BirdSkin_6_1", "SpecialVideo"), BirdRow(7, 1, "BirdSkin_7_1", "SpecialVideo"),
                                   BirdRow(8, 1, "BirdSkin_8_1", "SpecialVideo"), BirdRow(2, 2, "BirdSkin_2_2", "Event")})));
    BranchSkinDatabase::Install(
        app.engine(), *BranchSkinDatabase::Parse(Table(
                          "listBranchSkinData",
                          {IdRow("branchType", 0, "DefaultBranch", "Free"), IdRow("branchType", 1, "ParkBranch", "Video"),
                           IdRow("branchType", 2, "MoonlightBranch", "SpecialVideo"),
                           IdRow("branchType", 11, "CyberpunkBranch", "Inapp"), IdRow("branchType", 12, "AquaBranch", "Inapp")})));
    ThemeSkinDatabase::Install(
        app.engine(), *ThemeSkinDatabase::Parse(Table(
                          "listThemeSkinData",
                          {IdRow("themeType", 0, "DefaultTheme", "Free"), IdRow("themeType", 1, "ParkTheme", "Video"),
                           IdRow("themeType", 11, "CyberpunkTheme", "Inapp"), IdRow("themeType", 12, "AquaTheme", "Inapp")})));
    // The profile starts out owning just the free row of each catalogue, so every other row is
    // still unowned until a test calls Own.
    profile().SetOwnedBirdSkin(R"([{"idBird":1,"idSkin":0}])");
    profile().SetOwnedBranchSkin("[0]");
    profile().SetOwnedThemeSkin("[0]");
  }
  const BirdSkinDatabase& birds() { return BirdSkinDatabase::Of(app.engine()); }
  const BranchSkinDatabase& branches() { return BranchSkinDatabase::Of(app.engine()); }
  const ThemeSkinDatabase& themes() { return ThemeSkinDatabase::Of(app.engine()); }
  // Claims through the GiftDatabase instead of writing the owned lists directly, so one call
  // serves birds, branches and themes alike.
  void Own(GiftType kind) { GiftDatabase::Of(app.engine()).Claim(kind, 1); }
};

// The member pointer picks which kind field to read, so the helper works for any row type with a
// GiftType member. Comparing kinds gives readable failures where pointers would print addresses. A
// null row is not tolerated.
template <typename Row>
std::vector<GiftType> KindsOf(const std::vector<const Row*>& rows, GiftType Row::*kind) {
  std::vector<GiftType> kinds;
  for (const Row* row : rows) kinds.push_back(row->*kind);
  return kinds;
}

TEST(PickList, TakesAllInOrderNoneOrDistinctDraws) {
  const std::vector<int> five = {1, 2, 3, 4, 5};
  // Asking for as many as there are, or more, returns the whole list in its own order with no
  // shuffling. Tests further down rely on that for exact results when the count covers the
  // candidates.
  EXPECT_EQ(pick_list::Pick(five, 5), five);
  EXPECT_EQ(pick_list::Pick(five, 9), five);
  EXPECT_TRUE(pick_list::Pick(five, 0).empty());
  EXPECT_TRUE(pick_list::Pick(five, -3).empty());
  EXPECT_TRUE(pick_list::Pick(std::vector<int>{}, 2).empty());
  // One lucky draw could hide a repeat, so twenty seeds are tried. The set drops duplicates, so it
  // holds four values only when the four picks differ.
  for (int seed = 0; seed < 20; ++seed) {
    engine::Random::Seed(static_cast<uint64_t>(seed));
    const std::vector<int> four = pick_list::Pick(five, 4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(std::set<int>(four.begin(), four.end()).size(), 4u) << "no repeats";
  }
  EXPECT_EQ(pick_list::One(std::vector<const int*>{}), nullptr);
}

TEST_F(SkinPickersTest, TheStarterOffersSkinsAreHeldBackUntilItIsCompleted) {
  // Claims every store skin except the starter's own, which leaves BirdSkinIronMan,
  // CyberpunkBranch and CyberpunkTheme as the only unowned store rows.
  Own(GiftType::BirdSkinCaptain);
  Own(GiftType::BirdSkinDrStrange);
  Own(GiftType::AquaBranch);
  Own(GiftType::AquaTheme);
  EXPECT_FALSE(birds().HasBirdInappCanBuy()) << "only the starter's own store skin is left";
  EXPECT_TRUE(birds().GetRandomListIAPBirdSkinData(3).empty());
  EXPECT_FALSE(branches().HasBranchInappCanBuy());
  EXPECT_TRUE(themes().GetRandomListIAPThemeData(2).empty());
  EXPECT_NE(birds().GetRandomIAPBirdSkinData(), nullptr) << "the picker without the rule still sees it";

  // Completing the starter pack changes no ownership. The same three rows now pass the filter, and
  // since each is the only candidate, asking for 2 or 3 yields exactly one.
  profile().SetStarterPackIsCompleted(true);
  EXPECT_TRUE(birds().HasBirdInappCanBuy());
  EXPECT_EQ(KindsOf(birds().GetRandomListIAPBirdSkinData(3), &BirdSkinData::birdType),
            std::vector<GiftType>{GiftType::BirdSkinIronMan});
  EXPECT_EQ(branches().GetRandomListIAPBranch(2), std::vector<int>{11});
  EXPECT_EQ(themes().GetRandomListIAPTheme(2), std::vector<int>{11});
}

TEST_F(SkinPickersTest, PickersWithNothingLeftReturnNothing) {
  profile().SetStarterPackIsCompleted(true);
  // Together with the free rows owned from the start, this leaves BirdSkin_2_2 as the only unowned
  // row. It is an Event row, so HasBirdCanBuy must ignore it. The starter rule is lifted first, so
  // the empty results come from ownership and not from holding skins back.
  for (GiftType kind : {GiftType::BirdSkinIronMan, GiftType::BirdSkinCaptain, GiftType::BirdSkinDrStrange,
                        GiftType::BirdSkin_2_1, GiftType::BirdSkin_3_1, GiftType::BirdSkin_6_1, GiftType::BirdSkin_7_1,
                        GiftType::BirdSkin_8_1, GiftType::ParkBranch, GiftType::MoonlightBranch,
                        GiftType::CyberpunkBranch, GiftType::AquaBranch, GiftType::ParkTheme, GiftType::CyberpunkTheme,
                        GiftType::AquaTheme}) {
    Own(kind);
  }
  EXPECT_FALSE(birds().HasBirdCanBuy()) << "the event skin is never offered";
  EXPECT_FALSE(branches().HasBranchCanBuy());
  EXPECT_FALSE(themes().HasThemeCanBuy());
  EXPECT_EQ(birds().GetRandomVideoBirdSkinData(), nullptr);
  EXPECT_EQ(branches().GetRandomVideoBranchData(), nullptr);
  EXPECT_EQ(branches().GetRandomSpecialVideoBranchData(), nullptr);
  EXPECT_EQ(themes().GetRandomVideoThemeData(), nullptr);
  EXPECT_TRUE(birds().GetRandomDailySale(3, {}).empty());
  EXPECT_TRUE(branches().GetRandomDailySale(3, {}).empty());
  // The avoided skin (3, 2) is owned by now, so it may not come back as a top-up: earlier picks
  // refill the list only while they are unowned.
  EXPECT_TRUE(birds().GetRandomListIAPBirdSkinData(2, {BirdSkin(3, 2)}).empty());
  EXPECT_EQ(birds().GetRandomAccumBirdSkinData(), nullptr);
  // A failed pick must leave the memory in its unset form, the empty text for birds and -1 for
  // branches, so that a later call can still make a first pick.
  EXPECT_EQ(profile().CurrentRandomBird(), "") << "nothing picked, nothing remembered";
  EXPECT_EQ(branches().GetRandomAccumBranchData(), nullptr);
  EXPECT_EQ(profile().CurrentRandomBranch(), -1);
}

TEST_F(SkinPickersTest, TheDailySalePutsAStoreSkinBetweenTwoForAds) {
  // Two store skins and three for ads: one store skin, then two for ads,
  // reordered so the store skin stands in the middle.
  for (int seed = 0; seed < 10; ++seed) {
    engine::Random::Seed(static_cast<uint64_t>(seed));
    // BirdSkinIronMan is held back here, which leaves Captain and DrStrange as store candidates.
    // One of them and two ad skins are drawn, and moving the second to the front turns store, ad,
    // ad into ad, store, ad. The ad skins are the special-video ones, so the two plain Video rows
    // do not appear.
    const std::vector<const BirdSkinData*> sale = birds().GetRandomDailySale(3, {});
    ASSERT_EQ(sale.size(), 3u);
    EXPECT_EQ(sale[0]->typeBuy, TypeBuy::SpecialVideo);
    EXPECT_EQ(sale[1]->typeBuy, TypeBuy::Inapp);
    EXPECT_EQ(sale[2]->typeBuy, TypeBuy::SpecialVideo);
    EXPECT_NE(sale[0], sale[2]);
  }
  // One skin for ads left: the store makes up for the other, and of the
  // three rows the second comes first.
  Own(GiftType::BirdSkin_6_1);
  Own(GiftType::BirdSkin_7_1);
  // With BirdSkin_8_1 as the only ad skin, both store skins are needed to make three. No random
  // choice is left: table order gives Captain, DrStrange, 8_1, and moving the second to the front
  // gives the expected list.
  EXPECT_EQ(KindsOf(birds().GetRandomDailySale(3, {}), &BirdSkinData::birdType),
            (std::vector<GiftType>{GiftType::BirdSkinDrStrange, GiftType::BirdSkinCaptain, GiftType::BirdSkin_8_1}));
  // No store skin left: skins for ads only, no reordering of fewer than three.
  Own(GiftType::BirdSkinCaptain);
  Own(GiftType::BirdSkinDrStrange);
  // BirdSkinIronMan is still unowned but held back, so the sale shrinks to one skin. It is filled
  // neither with the starter's skin nor with the Video rows.
  EXPECT_EQ(KindsOf(birds().GetRandomDailySale(3, {}), &BirdSkinData::birdType),
            std::vector<GiftType>{GiftType::BirdSkin_8_1});
}

TEST_F(SkinPickersTest, TheAccumulatedRewardRemembersItsPick) {
  const BirdSkinData* first = birds().GetRandomAccumBirdSkinData();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->typeBuy, TypeBuy::Video);
  EXPECT_EQ(BirdSkinDatabase::RememberedPick(profile()), first->birdSkin);
  // Two video skins were candidates, so a fresh draw on each call could return the other one. The
  // same pointer five times shows the remembered key is used.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(birds().GetRandomAccumBirdSkinData(), first);
  GiftDatabase::Of(app.engine()).Claim(first->birdType, 1);
  EXPECT_EQ(birds().GetRandomAccumBirdSkinData(), first) << "remembered, owned or not";
  // The remembered text is the key as JSON. Skin 7 of bird 9 has no row, and the answer is null
  // instead of a new pick, so a stale memory blocks the reward until it is changed.
  profile().SetCurrentRandomBird(R"({"idBird":9,"idSkin":7})");
  EXPECT_EQ(birds().GetRandomAccumBirdSkinData(), nullptr) << "a remembered skin without a row";

  // A profile that never stored a branch or theme pick has none (-1), so
  // the pick is a new unowned branch for an ad, never the default one.
  ASSERT_EQ(profile().CurrentRandomBranch(), -1);
  const BranchSkinData* branch = branches().GetRandomAccumBranchData();
  ASSERT_NE(branch, nullptr);
  // Only one outcome is possible: id 1 is the single Video row. Id 0 is free, id 2 takes several
  // ads and ids 11 and 12 are store rows.
  EXPECT_EQ(branch->id, 1);
  EXPECT_EQ(profile().CurrentRandomBranch(), 1);
  const ThemeSkinData* theme = themes().GetRandomAccumThemeData();
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->id, 1);
  profile().SetCurrentRandomTheme(77);
  EXPECT_EQ(themes().GetRandomAccumThemeData(), nullptr);
}

TEST_F(SkinPickersTest, TheAvoidingPickerTopsUpWithEarlierPicks) {
  profile().SetStarterPackIsCompleted(true);
  // These are the keys of BirdSkinIronMan and BirdSkinCaptain. Of the three unowned store skins
  // that leaves DrStrange as the one not picked before.
  const std::vector<BirdSkin> earlier = {BirdSkin(1, 2), BirdSkin(3, 2)};
  EXPECT_EQ(KindsOf(birds().GetRandomListIAPBirdSkinData(1, earlier), &BirdSkinData::birdType),
            std::vector<GiftType>{GiftType::BirdSkinDrStrange});
  // A request for 2 cannot be met by DrStrange alone, so one avoided skin is added after it. New
  // skins come first, and the top-up starts with IronMan.
  EXPECT_EQ(KindsOf(birds().GetRandomListIAPBirdSkinData(2, earlier), &BirdSkinData::birdType),
            (std::vector<GiftType>{GiftType::BirdSkinDrStrange, GiftType::BirdSkinIronMan}));
  // Five are asked for but only ids 11 and 12 are store rows, so the result is 2. The avoided 12
  // is included, since avoiding only puts a row behind the others.
  EXPECT_EQ(branches().GetRandomListIAPBranchData(5, {12}).size(), 2u);
}

TEST_F(SkinPickersTest, SetsMatchOnOnePartAndOfferWhatIsNotFullyOwned) {
  // One equal part is enough, either the theme or the whole bird key. In the third case the bird
  // matches but the skin is 2 against 3, so the bird part counts as different.
  EXPECT_TRUE((SetSkin{BirdSkin(1, 2), ThemeType::Aqua}).Equals(SetSkin{BirdSkin(5, 5), ThemeType::Aqua}));
  EXPECT_TRUE((SetSkin{BirdSkin(1, 2), ThemeType::Aqua}).Equals(SetSkin{BirdSkin(1, 2), ThemeType::Witch}));
  EXPECT_FALSE((SetSkin{BirdSkin(1, 2), ThemeType::Aqua}).Equals(SetSkin{BirdSkin(1, 3), ThemeType::Witch}));

  // The third row names bird 11, beyond the ten colours, and the last names theme 49. Both are
  // dropped while the rest of the table is kept, and each should leave a line in the log.
  SetSkinDatabase::Install(app.engine(), *SetSkinDatabase::Parse(R"({"listSetSkin": [
      {"bird": {"idBird": 1, "idSkin": 2}, "theme": 11},
      {"bird": {"idBird": 4, "idSkin": 2}, "theme": 12},
      {"bird": {"idBird": 11, "idSkin": 0}, "theme": 12},
      {"bird": {"idBird": 3, "idSkin": 2}, "theme": 49}]})"));
  const SetSkinDatabase& sets = SetSkinDatabase::Of(app.engine());
  EXPECT_EQ(sets.listSetSkin.size(), 2u) << "rows outside the numbering are left out";
  EXPECT_TRUE(logLines.size() >= 2u);
  Own(GiftType::BirdSkinDrStrange);
  Own(GiftType::AquaBranch);
  // A set counts as owned only when its bird, branch and theme all are. Here the bird and branch
  // of the Aqua set are owned and the theme is missing, so the set is still on offer.
  EXPECT_TRUE(sets.HasSetSkin()) << "its theme is not owned yet";
  // The ASSERT protects the arrow on the next line. That line draws a second time, which is
  // harmless because the Aqua set is the only candidate and each draw must return it.
  ASSERT_TRUE(sets.GetRandomSetSkinData());
  EXPECT_EQ(sets.GetRandomSetSkinData()->theme, ThemeType::Aqua) << "the starter's set is held back";
  Own(GiftType::AquaTheme);
  EXPECT_FALSE(sets.HasSetSkin());
  EXPECT_FALSE(sets.GetRandomSetSkinData()) << "no set left: none, not a draw from nothing";
  profile().SetStarterPackIsCompleted(true);
  // Nothing was claimed or released since the empty draw above. Completing the starter pack alone
  // brings back the set with theme 11.
  EXPECT_EQ(sets.GetRandomSetSkinData()->theme, ThemeType::Cyberpunk);

  // Each part is looked up on its own, and a part without a row is null while the others are still
  // filled in. Theme id 36 has no row in these small catalogues, so callers must test each
  // pointer.
  const SetSkinData parts = sets.GetSetSkinData(SetSkin{BirdSkin(1, 2), ThemeType::Witch});
  EXPECT_NE(parts.bird, nullptr);
  EXPECT_EQ(parts.branch, nullptr) << "no branch row of that id";
  EXPECT_EQ(parts.theme, nullptr);
}

}  // namespace
}  // namespace economy
