// The starter offer, once in a player's life, and the big remove-ads offer
// that follows heavy ad use, driven through the offer check of scene starts.

#include <gtest/gtest.h>

#include <vector>

#include "economy/offers/pack_base_controller.h"
#include "economy/support/offers_fixture.h"

namespace economy {
namespace {

// Each scene start runs the offer check, which reads level, ad counts, activation and dates, and
// from them rebuilds the list and may open a popup. The tests set that state, start a scene and
// look at both results. The starter's life and its show-again delay are both 24 hours, so as one
// runs out the other does too.
constexpr const char* kTable = R"({"packs": [
  {"typePackIAP": "StarterPack", "typeSale": "Starter", "timeLifeType": "Day", "timeLife": 1,
   "delayShowInDay": 24, "levelUnlockDefault": 5},
  {"typePackIAP": "BigRemoveAdsPack", "typeSale": "Starter", "timeLifeType": "Hour", "timeLife": 48,
   "delayShowInDay": 12, "levelUnlockDefault": 8}
]})";

class StarterOffersTest : public testing::OffersFixture {
 public:
  StarterOffersTest() {
    UseSaleTable(kTable);
    Start();
  }
  void AtLevel(int level) { profile().SetCurrentLevel(level); }
  std::vector<TypePackIAP> OnOffer() { return offers().activeSalePacks; }
  const SalePackDataModel& Starter() { return Sale(TypePackIAP::StarterPack); }
  const SalePackDataModel& RemoveAds() { return Sale(TypePackIAP::BigRemoveAdsPack); }
};

// The first check reads the missing activation date as a day ago, so 86400 - 86400 leaves 0 and
// the popup stays shut. The same check activates the pack and restarts the delay. After that the
// popup needs time left and the delay over, and with both at 24 hours there is no such moment: at
// 23:59:59 the delay blocks it, one second later the life does.
TEST_F(StarterOffersTest, TheStarterOfferRunsFromItsLevelUntilItsLifeEnds) {
  AtLevel(4);
  SceneStart();
  EXPECT_TRUE(OnOffer().empty());
  AtLevel(5);
  SceneStart();
  // A one-day offer never activated has no time left at its first check:
  // listed and activated, but no popup.
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::StarterPack});
  EXPECT_TRUE(Starter().IsActivated());
  EXPECT_EQ(Opened(TypePackIAP::StarterPack), 0);
  PassHours(23);
  SceneStart();
  EXPECT_EQ(Opened(TypePackIAP::StarterPack), 0) << "its delay restarted at the first check";
  PassHours(1);
  SetNow(Now().AddSeconds(-1));
  SceneStart();
  EXPECT_EQ(Opened(TypePackIAP::StarterPack), 0) << "23:59:59 since: the delay is not over";
  PassSeconds(1);
  SceneStart();
  EXPECT_EQ(Opened(TypePackIAP::StarterPack), 0) << "a day since its start: no time left";
  EXPECT_FALSE(profile().StarterPackIsCompleted()) << "only a countdown ends it";
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::StarterPack});
  // Passing the pack its own remaining time stands in for the button's countdown. The scene checks
  // before this left the expired offer on the list.
  Starter().CheckEndSale(Starter().GetRemainTime());
  EXPECT_TRUE(profile().StarterPackIsCompleted());
  SceneStart();
  EXPECT_TRUE(OnOffer().empty());
}

// Activating the pack by hand gives it a real start date, and the remote delay of 2 hours is
// shorter than its life. The popup opens at hour 3, stays shut at hour 4 with only one hour
// passed, and opens again at hour 6.
TEST_F(StarterOffersTest, TheStarterPopupOpensWhileTimeIsLeft) {
  AtLevel(5);
  SetRemote("time_delay_show_popup_sale_pack_StarterPack", "2");
  Starter().StartActive();
  PassHours(3);
  SceneStart();
  EXPECT_EQ(Opened(TypePackIAP::StarterPack), 1);
  PassHours(1);
  SceneStart();
  EXPECT_EQ(Opened(TypePackIAP::StarterPack), 1) << "at most once per show-again delay";
  PassHours(2);
  SceneStart();
  EXPECT_EQ(Opened(TypePackIAP::StarterPack), 2);
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::StarterPack});
}

TEST_F(StarterOffersTest, BuyingTheStarterPackCompletesTheOffer) {
  AtLevel(6);
  SceneStart();
  std::vector<TypePackIAP> shop;
  // The controller appends to the list it is given, so the list is cleared before the second call;
  // otherwise the old entry would still be there.
  offers().starterPackController->CheckAddToShop(shop);
  EXPECT_EQ(shop, std::vector<TypePackIAP>{TypePackIAP::StarterPack});
  // This sets only the pack's own flag. The scene check that follows turns it into the completed
  // mark in the profile, which, unlike a daily flag, settles the matter for good.
  Starter().SetIsPurchased(true);
  SceneStart();
  EXPECT_TRUE(profile().StarterPackIsCompleted()) << "even with time left";
  EXPECT_TRUE(OnOffer().empty());
  shop.clear();
  offers().starterPackController->CheckAddToShop(shop);
  EXPECT_TRUE(shop.empty());
}

// Either count is enough: 5 ads today or 3 in this run. The first case sits just below both
// limits, 4 and 2, and the two are not added together.
TEST_F(StarterOffersTest, TheRemoveAdsOfferFollowsManyInterstitials) {
  AtLevel(8);
  profile().SetStarterPackIsCompleted(true);
  struct Case {
    int today;
    int thisRun;
    bool offered;
  };
  for (const Case& c : {Case{4, 2, false}, Case{5, 0, true}, Case{0, 3, true}, Case{4, 0, false}}) {
    // An activated offer with time left goes on whatever the counts are, so without this each case
    // would inherit the answer of the one before.
    RemoveAds().SetIsActivated(false);
    profile().SetNumberOfAdsInDay(c.today);
    shell::UseProfile::NumberOfAdsInPlay() = c.thisRun;
    SceneStart();
    EXPECT_EQ(!OnOffer().empty(), c.offered) << c.today << " today, " << c.thisRun << " in this run";
  }
  AtLevel(7);
  RemoveAds().SetIsActivated(false);
  profile().SetNumberOfAdsInDay(9);
  SceneStart();
  EXPECT_TRUE(OnOffer().empty()) << "below its level";
}

// The counts matter only for starting. Twelve hours in, 36 are left and the delay of 12 is just
// over, so the popup opens again with no ads seen. At 52 hours the life of 48 is exceeded.
// Clearing the activation then lets the next check write a new start date, which is why the full
// 172800 seconds are back instead of four hours below zero.
TEST_F(StarterOffersTest, ARunningRemoveAdsOfferGoesOnAndOpensWithoutATimeTest) {
  AtLevel(9);
  profile().SetStarterPackIsCompleted(true);
  profile().SetNumberOfAdsInDay(5);
  SceneStart();
  EXPECT_EQ(Opened(TypePackIAP::BigRemoveAdsPack), 1);
  profile().SetNumberOfAdsInDay(0);
  PassHours(12);
  SceneStart();
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::BigRemoveAdsPack}) << "activated, time left";
  EXPECT_EQ(Opened(TypePackIAP::BigRemoveAdsPack), 2);
  PassHours(40);
  SceneStart();
  EXPECT_TRUE(OnOffer().empty()) << "activated, its 48 hours over";
  // Ended by a countdown while the counts are still high: a fresh run at once.
  RemoveAds().CheckEndSale(0);
  profile().SetNumberOfAdsInDay(5);
  SceneStart();
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::BigRemoveAdsPack});
  EXPECT_EQ(RemoveAds().GetRemainTime(), 48 * 3600);
}

TEST_F(StarterOffersTest, RemovedAdsEndTheRemoveAdsOfferForGood) {
  AtLevel(9);
  profile().SetStarterPackIsCompleted(true);
  profile().SetNumberOfAdsInDay(6);
  SceneStart();
  ASSERT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::BigRemoveAdsPack});
  // Ads removed by another pack: the next purchase event takes it off.
  iap().BuyProduct(TypePackIAP::NoAdsPack);
  // The purchase needs some steps to finish, and its success event is what makes the offers check
  // themselves again.
  app.Step(5);
  EXPECT_TRUE(profile().IsRemoveAds());
  EXPECT_TRUE(RemoveAds().IsPurchased());
  EXPECT_TRUE(OnOffer().empty());
  // The daily reset clears the flag; the next check sets it again.
  SalePackDatabase::Of(app.engine()).ResetAllPack();
  // The reset also emptied the day's ad count. Setting it high again makes sure that the removed
  // ads, and not a low count, keep the offer away.
  profile().SetNumberOfAdsInDay(6);
  SceneStart();
  EXPECT_TRUE(RemoveAds().IsPurchased());
  EXPECT_TRUE(OnOffer().empty());
}

}  // namespace
}  // namespace economy
