// The weekend and weekday offers with the shipped catalogues: the day's
// choice by weekday and by the unowned store skins left, its stored picks,
// and the re-check after purchases.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/set_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "economy/support/offers_fixture.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"

namespace economy {
namespace {

// The weekday picks which list may offer something, the player's unowned skins narrow that list,
// and one pack is then chosen and stored as text in the profile. Later scene starts of the day
// reuse the stored choice until a reset empties it. Since the choice may fall on any pack that
// qualifies, the tests either store it beforehand, check it against a set, or repeat until the
// wanted pack comes up.
constexpr int kSunday = 9, kMonday = 10, kTuesday = 11;  // June 2024

class WeekOffersTest : public testing::OffersFixture {
 public:
  WeekOffersTest() {
    Start();
    profile().SetCurrentLevel(30);
    // With the starter offer completed and no ads counted, neither of those two offers can join
    // the list, so what is listed comes from the week alone.
    profile().SetStarterPackIsCompleted(true);
  }
  void OnDay(int day) { SetNow(Local(2024, 6, day, 10)); }
  std::vector<TypePackIAP> OnOffer() { return offers().activeSalePacks; }
  // A new day as the gameplay root's reset leaves it.
  void NewDay() {
    // Leaves the clock alone, so call OnDay() first when the date should change too. The pack
    // flags and the stored choices go together: a stored choice left behind would be used again.
    SalePackDatabase::Of(app.engine()).ResetAllPack();
    profile().SetCurrentPackInWeek("");
    profile().SetCurrentPackWeekend("");
  }
  // The player owns every store skin of each kind but this many.
  void LeaveUnowned(int birds, int branches, int themes) {
    engine::Engine& e = app.engine();
    std::vector<BirdSkin> ownedBirds = BirdSkinDatabase::OwnedList(profile());
    // Asking for 1000 returns every store skin not yet owned. Those from the given index on are
    // added to the owned list, so with birds = 2 the first two stay unowned. Branches and themes
    // follow the same pattern.
    const std::vector<BirdSkin> storeBirds = BirdSkinDatabase::Of(e).GetRandomListIAPBirdSkin(1000);
    for (size_t i = static_cast<size_t>(birds); i < storeBirds.size(); ++i) ownedBirds.push_back(storeBirds[i]);
    profile().SetOwnedBirdSkin(shell::WriteJsonList(ownedBirds));
    std::vector<int> ownedBranches = BranchSkinDatabase::OwnedList(profile());
    const std::vector<int> storeBranches = BranchSkinDatabase::Of(e).GetRandomListIAPBranch(1000);
    for (size_t i = static_cast<size_t>(branches); i < storeBranches.size(); ++i) ownedBranches.push_back(storeBranches[i]);
    profile().SetOwnedBranchSkin(shell::WriteJsonList(ownedBranches));
    std::vector<int> ownedThemes = ThemeSkinDatabase::OwnedList(profile());
    const std::vector<int> storeThemes = ThemeSkinDatabase::Of(e).GetRandomListIAPTheme(1000);
    for (size_t i = static_cast<size_t>(themes); i < storeThemes.size(); ++i) ownedThemes.push_back(storeThemes[i]);
    profile().SetOwnedThemeSkin(shell::WriteJsonList(ownedThemes));
    // A fatal assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop their test as well. It fails if the catalogue had fewer birds than asked for.
    ASSERT_EQ(BirdSkinDatabase::Of(e).GetRandomListIAPBirdSkin(1000).size(), static_cast<size_t>(birds));
  }
  void PurchaseSucceeds() {
    // Posts the event alone: the offers check themselves again although nothing was bought or
    // granted. That separates the re-check from the effects of a real purchase.
    shell::EventDispatcher::Instance().PostEvent(shell::EventID::BUY_PRODUCT_SUCCESS, std::string("other"));
  }
  // The form in which the profile keeps a chosen pack: the enum's number as text, with an empty
  // string for no choice.
  static std::string Id(TypePackIAP pack) { return std::to_string(static_cast<int>(pack)); }
};

TEST_F(WeekOffersTest, EachDayOffersItsListAndStoresTheChoice) {
  struct Case {
    int day;
    std::set<TypePackIAP> choices;
  };
  const Case cases[] = {
      {kSunday, {TypePackIAP::SaleWeekend_1_Pack, TypePackIAP::SaleWeekend_2_Pack, TypePackIAP::SaleWeekend_3_Pack}},
      {kMonday, {TypePackIAP::ThreeSkinBirdPack, TypePackIAP::TwoBranchThemePack}},
      {kTuesday, {TypePackIAP::SetSkinInOddWeekdayPack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    OnDay(c.day);
    // Without this the choice stored for the day before would still be there, and the check that
    // the other list stays empty would fail.
    NewDay();
    SceneStart();
    ASSERT_EQ(OnOffer().size(), 1u);
    EXPECT_TRUE(c.choices.count(OnOffer().front()));
    const std::string stored = c.day == kSunday ? profile().CurrentPackWeekend() : profile().CurrentPackInWeek();
    EXPECT_EQ(stored, Id(OnOffer().front()));
    EXPECT_TRUE(c.day == kSunday ? profile().CurrentPackInWeek().empty() : profile().CurrentPackWeekend().empty())
        << "the other list offers nothing today";
  }
  EXPECT_TRUE(SetSkinDatabase::ReadStored(profile())) << "the set pack's set is stored with it";
}

TEST_F(WeekOffersTest, TheStoredChoiceHoldsForTheDay) {
  OnDay(kMonday);
  // Storing the choice by hand removes the chance from the test: three starts that made their own
  // choice could also land on the other Monday pack.
  profile().SetCurrentPackInWeek(Id(TypePackIAP::TwoBranchThemePack));
  for (int start = 0; start < 3; ++start) {
    SceneStart();
    EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::TwoBranchThemePack});
  }
  // The next day the reset empties it and a new choice is made.
  OnDay(kTuesday);
  NewDay();
  SceneStart();
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::SetSkinInOddWeekdayPack});
}

// Two birds are too few for the three-bird pack and one theme too few for a pack with two, so a
// single weekend pack qualifies. Twelve new choices are made because one alone could hit the right
// pack by luck.
TEST_F(WeekOffersTest, AChoiceNeedsEnoughUnownedStoreSkins) {
  OnDay(kSunday);
  ASSERT_NO_FATAL_FAILURE(LeaveUnowned(2, 5, 1));
  for (int day = 0; day < 12; ++day) {
    NewDay();
    SceneStart();
    EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::SaleWeekend_3_Pack});
  }
  // The same skins are still unowned, but both Monday packs ask for more than is left. No choice
  // is stored then, so a later start can choose afresh.
  OnDay(kMonday);
  NewDay();
  SceneStart();
  EXPECT_TRUE(OnOffer().empty()) << "neither three birds nor two themes are left";
  EXPECT_TRUE(profile().CurrentPackInWeek().empty());
}

TEST_F(WeekOffersTest, WithEverySetCompleteNoSetIsOffered) {
  OnDay(kTuesday);
  const SetSkinDatabase& sets = SetSkinDatabase::Of(app.engine());
  for (const SetSkin& set : sets.listSetSkin) {
    const SetSkinData parts = sets.GetSetSkinData(set);
    // A part is granted as a gift by its type. Once every part of every set is owned, the set pack
    // has nothing to offer, although Tuesday's list holds no other pack to take its place.
    for (GiftType kind : {parts.bird->birdType, parts.branch->branchType, parts.theme->themeType}) gifts().Claim(kind, 1);
  }
  ASSERT_FALSE(sets.HasSetSkin());
  SceneStart();
  EXPECT_TRUE(OnOffer().empty());
  EXPECT_TRUE(profile().CurrentPackInWeek().empty());
}

TEST_F(WeekOffersTest, TheWeekendPicksAreStoredAndKeptWhileTheOfferRuns) {
  OnDay(kSunday);
  ASSERT_NO_FATAL_FAILURE(LeaveUnowned(2, 5, 5));  // no birds pack possible
  std::string branches;
  // Two packs can still come up, so days are repeated until the wanted one does. NewDay() empties
  // the stored choice each time, without which every try would give the same answer.
  for (int tries = 0; tries < 40 && OnOffer() != std::vector<TypePackIAP>{TypePackIAP::SaleWeekend_2_Pack}; ++tries) {
    NewDay();
    SceneStart();
  }
  ASSERT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::SaleWeekend_2_Pack});
  branches = profile().RandomBranchSaleWeekend2();
  EXPECT_EQ(shell::ReadJsonList<int>("branches", branches).size(), 2u);
  EXPECT_EQ(shell::ReadJsonList<int>("themes", profile().RandomThemeSaleWeekend2()).size(), 2u);
  // Chosen again while still on offer (a new choice the same Sunday), the
  // pack keeps the skins it showed.
  profile().SetCurrentPackWeekend("");
  // NewDay() is left out on purpose: it would clear the activation, and the pack must still be
  // running for its skins to be kept. Only the stored choice is emptied, until this pack is chosen
  // again. Five unowned branches make ten possible pairs, so an unchanged list points to a kept
  // pick.
  for (int tries = 0; tries < 40; ++tries) {
    SceneStart();
    if (profile().CurrentPackWeekend() == Id(TypePackIAP::SaleWeekend_2_Pack)) break;
    profile().SetCurrentPackWeekend("");
  }
  ASSERT_EQ(profile().CurrentPackWeekend(), Id(TypePackIAP::SaleWeekend_2_Pack));
  EXPECT_EQ(profile().RandomBranchSaleWeekend2(), branches);
}

// The two checks have different limits: a scene start accepts three unowned birds, the re-check
// after a purchase wants four. With exactly three left the pack therefore goes and comes back. The
// stored choice survives the removal, which is how the next start finds the same pack.
TEST_F(WeekOffersTest, APurchaseLeavingTooFewSkinsTakesThePackOffUntilTheNextStart) {
  OnDay(kMonday);
  profile().SetCurrentPackInWeek(Id(TypePackIAP::ThreeSkinBirdPack));
  ASSERT_NO_FATAL_FAILURE(LeaveUnowned(3, 9, 9));
  SceneStart();
  ASSERT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::ThreeSkinBirdPack}) << "listed with three left";
  PurchaseSucceeds();
  EXPECT_TRUE(OnOffer().empty()) << "the re-check asks for four";
  SceneStart();
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::ThreeSkinBirdPack});
}

// The set is read back from the profile, since the choice was made by the offers. The first event
// finds parts missing and changes nothing. Once all three are owned, the second marks the pack as
// purchased, although nobody bought it, and so takes it off the list.
TEST_F(WeekOffersTest, OwningTheWholeOfferedSetMarksItsPackBought) {
  OnDay(kTuesday);
  SceneStart();
  ASSERT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::SetSkinInOddWeekdayPack});
  const std::optional<SetSkin> set = SetSkinDatabase::ReadStored(profile());
  ASSERT_TRUE(set);
  PurchaseSucceeds();
  EXPECT_EQ(OnOffer().size(), 1u) << "parts still missing";
  const SetSkinData parts = SetSkinDatabase::Of(app.engine()).GetSetSkinData(*set);
  ASSERT_TRUE(parts.bird && parts.branch && parts.theme);
  for (GiftType kind : {parts.bird->birdType, parts.branch->branchType, parts.theme->themeType}) gifts().Claim(kind, 1);
  PurchaseSucceeds();
  EXPECT_TRUE(OnOffer().empty());
  EXPECT_TRUE(Sale(TypePackIAP::SetSkinInOddWeekdayPack).IsPurchased());
}

}  // namespace
}  // namespace economy
