// The duel ticket shop played by taps over a running level: video tickets
// through the reward popup, the two store packs at the store's prices, and
// closing back to the popup below.
#include "pvp/shop/shop_tickit_pvp_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "economy/packs/iap_pack.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/store/iap_controller.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "pvp/labels/sugget_login_pvp_box.h"
#include "shell/core/event_dispatcher.h"
#include "support/ads_stand_in.h"

namespace pvp {
namespace {

using economy::RewardIAPBox;
using progression::testing::FeatureRun;

// Each test gets a fresh fixture, so the game, the listener and the claim count start anew and no
// test depends on the order of the others.
class ShopTickitPvPBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside Start only returns from Start; the wrapper stops SetUp as well, so no
    // listener is registered on a game that did not come up.
    ASSERT_NO_FATAL_FAILURE(game.Start(12));
    claims = shell::EventDispatcher::Instance().RegisterListener(shell::EventID::CLAIM_TICKIT_PVP,
                                                                 [this](const shell::EventPayload&) { ++claimEvents; });
  }

  // Null when Setup gives no shop, so callers assert on the result before using it. The wait runs
  // the game on for 0.6 s after Show, before the first tap.
  ShopTickitPvPBox* Open() {
    ShopTickitPvPBox* shop = ShopTickitPvPBox::Setup();
    if (!shop) return nullptr;
    shop->Show();
    game.Wait(0.6);
    return shop;
  }

  // A popup that was never made and one that is inactive both count as not up, so this can be
  // polled before the first reward.
  bool RewardUp() {
    RewardIAPBox* reward = RewardIAPBox::instance();
    return reward && reward->object().activeSelf();
  }

  // Waits for the claim button to come in, taps it and lets the popup go.
  void Claim() {
    game.Wait(1.5);
    // The instance is used unchecked, so call this only once RewardUp() holds. A failed assertion
    // here leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(game.Tap(RewardIAPBox::instance()->claimBtn));
    ASSERT_TRUE(game.WaitFor([&] { return !RewardUp(); }, 3)) << "the reward popup closes on its claim";
  }

  int VideosAsked() {
    const std::vector<std::string>& calls = test_support::LocalAds(game.engine()).calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(),
                                       "ShowRewardedVideo(" + std::string(ShopTickitPvPBox::kVideoPlacement) + ")"));
  }

  std::string PriceOf(economy::TypePackIAP type) {
    economy::IapController& iap = *economy::IapController::Instance();
    return iap.GetPrice(iap.inappDatabase().GetPack(type)->ProductID());
  }

  FeatureRun game{"ticket-shop"};
  engine::Subscription claims;
  int claimEvents = 0;
};

TEST_F(ShopTickitPvPBoxTest, EachVideoGivesOneTicketOnItsClaimWithNoDailyLimit) {
  ShopTickitPvPBox* shop = Open();
  ASSERT_NE(shop, nullptr);
  test_support::SetAdsForRewards(true);
  // Counts are compared with these starting values, so the test holds whatever the profile begins
  // with. With 5 bought tickets, the second video must show 6 before its claim and 7 after it.
  const int bought = game.profile().AdsAndIapTickit();
  const int free = game.profile().FreeTickitPVP1();
  for (int video = 1; video <= 3; ++video) {
    SCOPED_TRACE(video);
    ASSERT_TRUE(game.Tap(shop->btnWatchAdsToTakeTickit));
    ASSERT_TRUE(game.WaitFor([&] { return RewardUp(); }, test_support::kAdSeconds + 2)) << "watched to its end";
    EXPECT_EQ(game.profile().AdsAndIapTickit(), bought + video - 1) << "nothing before the claim";
    ASSERT_NO_FATAL_FAILURE(Claim());
    EXPECT_EQ(game.profile().AdsAndIapTickit(), bought + video);
    EXPECT_EQ(claimEvents, video) << "the lobby hears each claim";
    EXPECT_EQ(game.Top(), shop) << "the shop stays open under the reward popup";
  }
  EXPECT_EQ(VideosAsked(), 3);
  EXPECT_EQ(game.profile().FreeTickitPVP1(), free) << "video tickets are bought tickets";

  // With ads off the same button must answer with a toast. The second wait outlasts a whole ad, so
  // a reward that came late would still be caught.
  test_support::SetAdsForRewards(false);
  ASSERT_TRUE(game.Tap(shop->btnWatchAdsToTakeTickit));
  game.Wait(0.1);
  EXPECT_EQ(game.ToastsOf("s_noads_moment"), 1);
  game.Wait(test_support::kAdSeconds + 0.5);
  EXPECT_FALSE(RewardUp());
  EXPECT_EQ(game.profile().AdsAndIapTickit(), bought + 3) << "no video, no ticket";
}

TEST_F(ShopTickitPvPBoxTest, ThePacksShowTheStorePricesAndABoughtPackAddsItsTickets) {
  ShopTickitPvPBox* shop = Open();
  ASSERT_NE(shop, nullptr);
  const std::string one = PriceOf(ShopTickitPvPBox::kPackOne);
  const std::string two = PriceOf(ShopTickitPvPBox::kPackTwo);
  EXPECT_FALSE(one.empty());
  // The two prices must differ, or labels swapped between the packs would pass the checks below.
  EXPECT_NE(one, two);
  EXPECT_EQ(shop->tv_buttn_IAP_Pack_1->text, one);
  EXPECT_EQ(shop->tv_buttn_IAP_Pack_2->text, two);

  const int amountOne =
      economy::IapController::Instance()->inappDatabase().GetPack(ShopTickitPvPBox::kPackOne)->GetAmount(
          economy::GiftType::Tickit);
  // With an amount of zero the wait below would be met at once, even if nothing was bought.
  ASSERT_GT(amountOne, 0);
  const int bought = game.profile().AdsAndIapTickit();
  ASSERT_TRUE(game.Tap(shop->btnPackTickitOne));
  ASSERT_TRUE(game.WaitFor([&] { return game.profile().AdsAndIapTickit() == bought + amountOne; }, 3));
  EXPECT_GE(claimEvents, 1);
  // The popup is optional after a purchase. If it shows, it is claimed before the last count, so a
  // claim that granted the pack again would be seen: 2 tickets plus a pack of 5 must stay 7, not
  // become 12.
  if (RewardUp()) {
    ASSERT_NO_FATAL_FAILURE(Claim());
  }
  EXPECT_EQ(game.profile().AdsAndIapTickit(), bought + amountOne) << "granted once";
  EXPECT_EQ(game.Top(), shop) << "the shop stays open after a purchase";
}

TEST_F(ShopTickitPvPBoxTest, ClosingReturnsToThePopupBelowAndTheBackKeyClosesAtOnce) {
  // Opened first, so that closing the shop has a popup to return to.
  SuggetLoginPvPBox* below = SuggetLoginPvPBox::Setup(false, {});
  ASSERT_NE(below, nullptr);
  below->Show();
  game.Wait(0.6);
  ShopTickitPvPBox* shop = Open();
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(game.Top(), shop);
  ASSERT_TRUE(game.Tap(shop->btnClose));
  ASSERT_TRUE(game.WaitFor([&] { return !shop->object().activeSelf(); }, 3));
  EXPECT_EQ(game.Top(), below);

  shop = Open();
  ASSERT_EQ(game.Top(), shop);
  game.run().app().PressBack();
  ASSERT_TRUE(game.WaitFor([&] { return !shop->object().activeSelf(); }, 3));
  EXPECT_EQ(game.Top(), below);
  // One back press must close just the shop and leave the popup under it active.
  EXPECT_TRUE(below->object().activeSelf());
}

}  // namespace
}  // namespace pvp
