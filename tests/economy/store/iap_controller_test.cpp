// Buying packs: with coins and gems (the balance tested first), for a
// rewarded ad, for free, and in the store, where every success grants its
// pack once per transaction, whatever the store delivers again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/store/purchase_ledger.h"
#include "economy/support/economy_fixture.h"
#include "platform/attribution/local_attribution.h"
#include "platform/engine/data/json.h"
#include "platform/engine/storage/prefs.h"
#include "platform/remote/local_remote_platform.h"
#include "services/ads_analytics/analytics_controller.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/vantrel_sdk.h"
#include "support/ads_stand_in.h"

namespace economy {
namespace {

// The two lists are separate worlds: BuyProduct serves the first and BuyProductNotInapp the
// second, and a pack from one is not found in the other. The second list has one pack for each way
// of paying outside the store, with amounts small enough to check by hand.
constexpr const char* kPacks = R"({"lstPacksInapp": [
  {"type": "Gem100_Pack", "typeBuy": "Inapp", "shortID": "gem100", "defaultPrice": "$4.99",
   "itemsResult": [{"type": "Gem", "amount": 100}]},
  {"type": "NoAdsPack", "productType": "NonConsumable", "typeBuy": "Inapp", "shortID": "noads",
   "itemsResult": [{"type": "RemoveAds", "amount": 1}]},
  {"type": "StarterPack", "productType": "NonConsumable", "typeBuy": "Inapp", "shortID": "starter", "isSale": true,
   "percentSale": 50, "itemsResult": [{"type": "Coin", "amount": 2000}]}
], "lstPacksNotInapp": [
  {"type": "Coin1000_Pack", "typeBuy": "Gem", "price": 10, "itemsResult": [{"type": "Coin", "amount": 1000}]},
  {"type": "WallBasicPack", "typeBuy": "Coin", "price": 500, "itemsResult": [{"type": "Return", "amount": 2}]},
  {"type": "VideoGem1_Pack", "typeBuy": "Video", "itemsResult": [{"type": "Gem", "amount": 1}]},
  {"type": "DefaultBranchPack", "typeBuy": "Free", "itemsResult": [{"type": "AddBranch", "amount": 1}]}
]})";

// Ids are a common prefix followed by the pack's shortID. The starter pack is on sale and so has
// two products, the one it sells at $1.99 and a ".sale" one that carries the undiscounted $3.99.
constexpr const char* kPrices = R"({"products": [
  {"id": "com.perchline.game.gem100", "title": "100 Gems", "price": "$4.99"},
  {"id": "com.perchline.game.noads", "title": "Remove Ads", "price": "$2.99"},
  {"id": "com.perchline.game.starter", "title": "Starter Pack", "price": "$1.99"},
  {"id": "com.perchline.game.starter.sale", "title": "Starter Pack", "price": "$3.99"}
]})";

class IapControllerTest : public testing::EconomyFixture {
 protected:
  // Packs and prices have to be in place before Start, which brings the shop up with them.
  // Clearing the events afterwards lets each test compare the whole list against what it caused
  // itself.
  IapControllerTest() {
    UsePacks(kPacks);
    UsePrices(kPrices);
    Start();
    events.clear();
  }
  // Starts a store purchase and lets the store answer.
  void Buy(TypePackIAP type) {
    iap().BuyProduct(type);
    app.Step(3);
  }
};

TEST_F(IapControllerTest, PricesComeFromTheStoreOnceItIsReady) {
  EXPECT_TRUE(iap().isIapInited());
  EXPECT_EQ(iap().GetPrice("com.perchline.game.gem100"), "$4.99");
  EXPECT_EQ(iap().GetPrice("com.perchline.game.starter.sale"), "$3.99") << "the undiscounted product is registered";
  // An id the store does not know gives an empty text, so a caller has to expect a label without a
  // price.
  EXPECT_EQ(iap().GetPrice("com.perchline.game.unknown"), "");
  EXPECT_EQ(iap().GetPriceNotInapp(TypePackIAP::WallBasicPack), 500);
  EXPECT_EQ(iap().GetPriceNotInapp(TypePackIAP::Gem100_Pack), 0) << "no such pack outside the store";
}

TEST_F(IapControllerTest, APackPaysItsPriceOnlyWhenTheBalanceCoversIt) {
  struct Case {
    const char* name;
    TypePackIAP pack;
    int coins, gems;
    std::vector<std::string> events;
    int coinsAfter, gemsAfter, undoAfter;
  };
  // Both outcomes open with the same "4:" event. What follows tells them apart: "5:" for a grant,
  // "19:" when coins are short and "26:" when gems are. The exact balance of 500 passes and ends
  // at 0. The gem case ends at 12 - 10 = 2 gems with 1000 coins added, and a refused purchase
  // leaves both balances untouched.
  const Case cases[] = {
      {"coins, exactly enough", TypePackIAP::WallBasicPack, 500, 0, {"4:WallBasicPack", "5:WallBasicPack"}, 0, 0, 2},
      {"coins, one short", TypePackIAP::WallBasicPack, 499, 0, {"4:WallBasicPack", "19:WallBasicPack"}, 499, 0, 0},
      {"gems for coins", TypePackIAP::Coin1000_Pack, 0, 12, {"4:Coin1000_Pack", "5:Coin1000_Pack"}, 1000, 2, 0},
      {"gems, short", TypePackIAP::Coin1000_Pack, 0, 9, {"4:Coin1000_Pack", "26:Coin1000_Pack"}, 0, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile().SetCoin(c.coins);
    profile().SetGem(c.gems);
    profile().SetCurrentNumReturn(0);
    // Cleared after the balances are set, so that anything posted by those setters stays out of
    // the comparison.
    events.clear();
    iap().BuyProductNotInapp(c.pack, true);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(profile().Coin(), c.coinsAfter);
    EXPECT_EQ(profile().Gem(), c.gemsAfter);
    EXPECT_EQ(profile().CurrentNumReturn(), c.undoAfter);
  }
}

TEST_F(IapControllerTest, AVideoPackIsGrantedWhenTheAdRewardsAndNotWithoutAnAd) {
  const int gems = profile().Gem();
  iap().BuyProductNotInapp(TypePackIAP::VideoGem1_Pack, true);
  EXPECT_EQ(events, std::vector<std::string>{"4:VideoGem1_Pack"}) << "nothing more before the reward";
  // Runs the clock just past the length of the ad, since the reward and the grant arrive only when
  // it has been watched.
  app.Advance(test_support::kAdSeconds + 0.1);
  EXPECT_EQ(profile().Gem(), gems + 1);
  EXPECT_EQ(events, (std::vector<std::string>{"4:VideoGem1_Pack", "5:VideoGem1_Pack"}));

  // With no ad to show, the purchase is still announced by its first event, but no grant follows
  // and the gem count stays at the one already earned.
  test_support::SetAdsForRewards(false);
  events.clear();
  iap().BuyProductNotInapp(TypePackIAP::VideoGem1_Pack, true);
  app.Advance(1);
  EXPECT_EQ(profile().Gem(), gems + 1);
  EXPECT_EQ(events, std::vector<std::string>{"4:VideoGem1_Pack"});

  iap().BuyProductNotInapp(TypePackIAP::DefaultBranchPack, false);
  EXPECT_EQ(events.back(), "5:DefaultBranchPack") << "a free pack is granted at once";
  // Gem100_Pack exists, but only in the store list. The call is refused with a log line and does
  // not turn into a store purchase.
  iap().BuyProductNotInapp(TypePackIAP::Gem100_Pack, true);
  EXPECT_TRUE(log.Has("no pack Gem100_Pack to buy outside the store"));
}

TEST_F(IapControllerTest, AStorePurchaseGrantsItsPackAndPostsTheProductId) {
  const int gems = profile().Gem();
  Buy(TypePackIAP::Gem100_Pack);
  EXPECT_EQ(profile().Gem(), gems + 100);
  EXPECT_EQ(events, std::vector<std::string>{"5:com.perchline.game.gem100"});
  Buy(TypePackIAP::Gem100_Pack);
  EXPECT_EQ(profile().Gem(), gems + 200) << "a consumable can be bought again";
  // Each purchase is a transaction of its own, so buying the same consumable twice leaves two
  // entries. The ledger tells transactions apart, not products, otherwise the second 100 gems
  // would have been withheld.
  EXPECT_EQ(PurchaseLedger(app.engine().prefs()).Entries().size(), 2u);
}

TEST_F(IapControllerTest, ASuccessDeliveredTwiceGrantsOnce) {
  const int gems = profile().Gem();
  // Makes the store report one purchase two times, as can happen when a success is delivered
  // again. Both reports carry the same transaction, so the second finds it in the ledger and is
  // turned away with a log line.
  store->DeliverNextSuccessTwice();
  Buy(TypePackIAP::Gem100_Pack);
  EXPECT_EQ(profile().Gem(), gems + 100);
  EXPECT_EQ(events, std::vector<std::string>{"5:com.perchline.game.gem100"});
  EXPECT_TRUE(log.Has("was granted already"));
  const std::vector<std::string> granted = PurchaseLedger(app.engine().prefs()).Entries();
  ASSERT_EQ(granted.size(), 1u);
  // What the ledger stores must not appear in the log, so the message about the repeated delivery
  // may not quote the entry itself.
  EXPECT_FALSE(log.Has(granted[0])) << "the log names a transaction by its digest only";
}

TEST_F(IapControllerTest, ARestoreGrantsOnlyWhatThisDeviceHasNotGranted) {
  Buy(TypePackIAP::NoAdsPack);
  ASSERT_TRUE(profile().IsRemoveAds());
  // Drops the event of the purchase above, so the check after the restore sees only what the
  // restore posts.
  events.clear();
  bool restored = false;
  iap().RestorePurchases([&](bool ok) { restored = ok; });
  app.Step(3);
  EXPECT_TRUE(restored);
  EXPECT_TRUE(events.empty()) << "restored on the device that granted it: nothing again";

  // A new install on the same account: the store still owns it, the device
  // has no trace of it.
  app.engine().prefs().DeleteKey(PurchaseLedger::kKey);
  profile().SetIsRemoveAds(false);
  iap().RestorePurchases();
  app.Step(3);
  EXPECT_TRUE(profile().IsRemoveAds());
  // The whole list is compared, so the grant must happen once and the "7" event must come before
  // the one that names the product.
  EXPECT_EQ(events, (std::vector<std::string>{"7", "5:com.perchline.game.noads"}));
}

TEST_F(IapControllerTest, FailuresAndUnknownProductsGrantNothing) {
  // One balance taken at the start covers all three failures, since none of them may change it.
  // The store goes back online before the checks, and the log must name the reason for the
  // cancelled and the declined purchase.
  const int gems = profile().Gem();
  store->CancelNextPurchase();
  Buy(TypePackIAP::Gem100_Pack);
  store->FailNextPurchase(store::PurchaseFailureReason::PaymentDeclined);
  Buy(TypePackIAP::Gem100_Pack);
  store->knobs().SetOffline(true);
  Buy(TypePackIAP::Gem100_Pack);
  store->knobs().SetOffline(false);
  EXPECT_EQ(profile().Gem(), gems);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log.Has("UserCancelled"));
  EXPECT_TRUE(log.Has("PaymentDeclined"));

  // Calls the success handler directly with a product that no pack in the table lists. The
  // purchase itself succeeded, so this goes through the granting code and not through the failure
  // path.
  iap().OnPurchaseSucceeded({"com.perchline.game.gem9000", "T-1", false});
  EXPECT_EQ(profile().Gem(), gems);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log.Has("which no pack sells, grants nothing"));
  // A transaction that granted nothing is not entered in the ledger. If it were, a later delivery
  // of it would be taken for one already granted.
  EXPECT_FALSE(PurchaseLedger(app.engine().prefs()).Has("T-1"));
}

TEST_F(IapControllerTest, ANewPurchaseIsReportedOnceWithItsRevenueAndARestoreIsNot) {
  // The local attribution and remote platforms are installed before the purchase so that its
  // reports land where the test can count them. The analytics flag is static and is set back at
  // the end, as it would otherwise carry over into later tests.
  auto& attribution = attribution::LocalAttribution::InstallOn(app.engine());
  auto& remote = remote::LocalRemotePlatform::InstallOn(app.engine());
  ads_analytics::AnalyticsController::SetFirebaseInitialized(true);
  // Collects the payloads of the in-app messages still waiting to be sent, leaving out other
  // kinds. It reads the queue on each call, so it can be used again after the restore.
  auto inAppMessages = [&] {
    std::vector<std::string> data;
    for (const auto& w : publisher_sdk::VantrelSdk::Of(app.engine()).dwhLog().WaitingQueue()) {
      if (w.Kind == "DwhInAppLog") data.push_back(w.Data);
    }
    return data;
  };
  // Delivering the success twice shows that reporting, like granting, happens once per
  // transaction: each count below must be 1, not 2.
  store->DeliverNextSuccessTwice();
  Buy(TypePackIAP::NoAdsPack);
  // The revenue is reported as 0.7 of the store price, 2.99 * 0.7 = 2.093, while the in-app
  // message further down carries the full "$2.99" text. The ASSERT on the count protects the index
  // that follows.
  ASSERT_EQ(attribution.Events("af_purchase").size(), 1u);
  EXPECT_EQ(attribution.Events("af_purchase")[0]->values,
            (attribution::Values{{"af_revenue", "2.093"}, {"af_content_id", "com.perchline.game.noads"},
                                 {"af_currency", "USD"}}));
  int inapp = 0;
  for (const remote::AnalyticsRecord& r : remote.localAnalytics().records()) inapp += r.name == "inapp_event";
  EXPECT_EQ(inapp, 1);
  ASSERT_EQ(inAppMessages().size(), 1u);
  const engine::Json message = engine::Json::parse(inAppMessages()[0]);
  EXPECT_EQ(message["productId"], "com.perchline.game.noads");
  EXPECT_EQ(message["currencyCode"], "USD");
  EXPECT_EQ(message["price"], "$2.99");
  EXPECT_EQ(message["purchaseToken"], "");
  EXPECT_EQ(message["where"], "shop");
  EXPECT_FALSE(message["transactionId"].get<std::string>().empty());

  // Restored on a new install: granted again, reported no more.
  app.engine().prefs().DeleteKey(PurchaseLedger::kKey);
  iap().RestorePurchases();
  app.Step(3);
  EXPECT_EQ(attribution.Events("af_purchase").size(), 1u);
  EXPECT_EQ(inAppMessages().size(), 1u);
  ads_analytics::AnalyticsController::SetFirebaseInitialized(false);
}

TEST(IapControllerStart, AStoreThatIsNotReadyRefusesPurchasesAndGrantsNothing) {
  // The other fixture starts the shop in its constructor, too early to hold the store back, so
  // this test builds the base fixture by hand. TestBody is pure virtual in googletest and needs an
  // empty body before the struct can be created.
  struct Rig : testing::EconomyFixture {
    void TestBody() override {}
  } rig;
  rig.UsePacks(kPacks);
  rig.UsePrices(kPrices);
  store::LocalStore& held = store::LocalStore::InstallOn(rig.app.engine());
  // The store is installed and held before Boot and Init, so initialisation begins but its ready
  // answer does not come during this test.
  held.SetReadyHeld(true);
  rig.app.Boot("Scene");
  rig.iap().Init();
  rig.app.Step(3);
  EXPECT_FALSE(rig.iap().isIapInited());
  // Without store products the price falls back to the pack's defaultPrice. kPacks and kPrices
  // both say $4.99 for this pack, so the label is the same before and after the store is ready.
  EXPECT_EQ(rig.iap().GetPrice("com.perchline.game.gem100"), "$4.99") << "the pack's own price meanwhile";
  const int gems = rig.profile().Gem();
  // A purchase made this early is refused at once or soon after and is not kept for later. The log
  // names the reason and the gems stay as they were.
  rig.iap().BuyProduct(TypePackIAP::Gem100_Pack);
  rig.app.Step(3);
  EXPECT_EQ(rig.profile().Gem(), gems);
  EXPECT_TRUE(rig.log.Has("PurchasingUnavailable"));
}

}  // namespace
}  // namespace economy
