// The sale offers in the real game's screens: the pack button on the
// gameplay screen and the shop's sale banner, both showing the pack the
// offers turn to, and the banner pictures of the day's picks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/offers/pack_controller.h"
#include "economy/offers/pack_item.h"
#include "economy/offers/sale_pack_database.h"
#include "economy/packs/iap_pack.h"
#include "economy/screens/offers/pack_box.h"
#include "economy/screens/offers/sale_banner_parts.h"
#include "economy/screens/shop/sale_pack_banner.h"
#include "economy/store/iap_controller.h"
#include "economy/support/shop_run.h"
#include "platform/device/unbiased_clock.h"
#include "platform/ui/rect_transform.h"
#include "puzzle/play/game_play_controller.h"
#include "shell/profile/time_manager.h"

namespace economy {
namespace {

using device::DateTime;

// Checks that the gameplay screen's pack button and the shop's sale banner both follow the pack
// that PackController has as current. Start runs the game at a level with nothing on offer, and
// Offer then writes chosen packs into the controller, so a test need not wait for a schedule.
// Offer has to come before the shop is opened, because the tests read the banner straight after
// OpenShop. The button test is the exception: it starts at level 6 and uses the starter offer that
// the scene start brings.
class SaleBannerTest : public ::testing::Test {
 protected:
  SaleBannerTest() {
    clock.SetLocalNow(DateTime::FromCivil(2024, 6, 5, 10, 0, 0, 0, device::DateTimeKind::kLocal));
  }
  // Below the starter's level: nothing is on offer by itself.
  void Start() {
    run.run().UseShippedSaleOffers();
    ASSERT_NO_FATAL_FAILURE(run.Start(3));
  }
  // Puts packs on offer as their schedules would, then lets the offers turn.
  void Offer(std::vector<TypePackIAP> packs) {
    PackController& offers = *PackController::Instance();
    // Activated first, so that the packs are already running when they enter the list.
    for (TypePackIAP pack : packs) SalePackDatabase::Of(run.engine()).GetPack(pack)->StartActive();
    offers.activeSalePacks = packs;
    // Reads the first pack, so the list must not be empty. Zeroing the timer makes the offers turn
    // during the short wait instead of after a full interval.
    offers.currentPack = packs.front();
    offers.packTimer = 0;
    run.Wait(0.1);
  }
  PackItem* Button() {
    puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    // Null when there is no gameplay screen or its item is not a PackItem, so the test asserts it
    // before use.
    return root ? dynamic_cast<PackItem*>(root->packItem.get()) : nullptr;
  }
  // The result may be null, but the shop must already have its banner controller, which is
  // followed unchecked.
  SalePackBanner* Banner(ShopBox& shop) { return shop.shopBannerController->salePackBanner.get(); }
  std::string Price(const std::string& product) { return IapController::Instance()->GetPrice(product); }
  IAPPack& Row(TypePackIAP pack) { return *IAPDatabase::Of(run.engine()).GetPack(pack); }

  device::SettableClock clock;
  device::ScopedClock useClock{clock};
  testing::ShopRun run{"sale-banner"};
};

TEST_F(SaleBannerTest, ThePackButtonShowsTheOfferAndOpensItsBox) {
  // The starter offer is on at the first scene start; its popup showed a
  // moment ago, so only the button shows it.
  run.run().UseShippedSaleOffers();
  const SalePackDataModel& starter = *SalePackDatabase::Of(run.engine()).GetPack(TypePackIAP::StarterPack);
  // Has to come before run.Start, as the first scene start is what would raise the popup.
  starter.SetTimeShowHomeNow();
  ASSERT_NO_FATAL_FAILURE(run.Start(6));
  run.Wait(1);
  PackItem* button = Button();
  ASSERT_NE(button, nullptr);
  // A null instance says more than a closed box: the box was never set up at all.
  EXPECT_EQ(PackBox::instance(TypePackIAP::StarterPack), nullptr);
  EXPECT_TRUE(button->object().activeInHierarchy());
  EXPECT_EQ(button->currentSalePack, &starter);
  EXPECT_EQ(button->icon->sprite, starter.icon);
  EXPECT_FALSE(run.Shown(run.Screen()->removeADSBtn)) << "a sale on hides the remove-ads button";
  // The box is first created by this tap, so its instance can be read only afterwards.
  ASSERT_TRUE(run.Tap(&button->showBtn->object()));
  run.Wait(0.6);
  EXPECT_EQ(run.Top(), PackBox::instance(TypePackIAP::StarterPack));
  ASSERT_TRUE(run.Tap(PackBox::instance(TypePackIAP::StarterPack)->closeBtn));
  run.Wait(0.6);
  EXPECT_NE(run.Top(), PackBox::instance(TypePackIAP::StarterPack));
  // A seasonal box shrinks into the button as it closes.
  PackBox* seasonal = PackBox::Setup(TypePackIAP::HalloweenSalePack_1);
  ASSERT_NE(seasonal, nullptr);
  seasonal->Show();
  run.Wait(0.6);
  engine::Object& panel = *seasonal->mainPanel;
  // Measured while the box is fully open, as the distance the closing panel has to get below.
  const float startDistance = (panel.position() - button->object().position()).Length();
  ASSERT_TRUE(run.Tap(seasonal->closeBtn));
  // Part of the way through the closing: the panel must already be smaller and nearer to the
  // button, and by 0.6 seconds in all the box is inactive.
  run.Wait(0.2);
  EXPECT_LT(panel.localScale().x, 1.0f);
  EXPECT_LT((panel.position() - button->object().position()).Length(), startDistance);
  run.Wait(0.4);
  EXPECT_FALSE(seasonal->object().activeSelf());
  // A scale left below 1 would carry over, since the same box object is kept after closing.
  EXPECT_FLOAT_EQ(panel.localScale().x, 1.0f) << "ready for the next opening";
}

TEST_F(SaleBannerTest, TheShopBannerShowsTheCurrentPackWithItsPricesAndCountdown) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Offer({TypePackIAP::BigRemoveAdsPack});
  ShopBox* shop = run.OpenShop();
  ASSERT_NE(shop, nullptr);
  SalePackBanner* banner = Banner(*shop);
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(run.Shown(engine::ObjectRef(banner->object().ref())));
  EXPECT_EQ(banner->currentSalePack, SalePackDatabase::Of(run.engine()).GetPack(TypePackIAP::BigRemoveAdsPack));
  // The banner takes its two prices from two products of one store row, the sale product and the
  // original one.
  const IAPPack& row = Row(TypePackIAP::BigRemoveAdsPack);
  EXPECT_EQ(banner->priceTxt->text, Price(row.ProductID()));
  EXPECT_EQ(banner->defaultPriceTxt->text, Price(row.ProductID_Origin()));
  EXPECT_TRUE(run.Shown(banner->defaultPriceTxt));
  EXPECT_EQ(banner->timeTxt->text,
            shell::LocalizeFormat("s_timeleft", shell::TimeManager::ShowTime3(static_cast<int64_t>(banner->remainTime))));
  // The pack's own banner picture sits in the banner.
  engine::Object* parent = shop->shopBannerController->saleBannerParent.get();
  ASSERT_NE(parent, nullptr);
  // Exactly one child, so no picture from an earlier offer is left beside the current one.
  ASSERT_EQ(parent->children().size(), 1u);
  EXPECT_EQ(parent->children().front()->name(), "SaleBannerBigRemoveAdsPack");
  // The pack list's lower offset must take the value for a tab with a banner, or the list and the
  // banner would share the same space.
  EXPECT_FLOAT_EQ(shop->packScroll->offsetMin().y, ShopBox::kPackTabHasBanner);
  ASSERT_TRUE(run.Tap(banner->buyBtn));
  run.Wait(0.6);
  EXPECT_EQ(run.Top(), PackBox::instance(TypePackIAP::BigRemoveAdsPack));
}

TEST_F(SaleBannerTest, APackBoughtSeveralTimesShowsItsCountInsteadOfTheFullPrice) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    TypePackIAP pack;
    std::string count;
  };
  const SalePackDataModel& friday = *SalePackDatabase::Of(run.engine()).GetPack(TypePackIAP::BlackFridaySalePack_2);
  // The Black Friday text is worked out once, as this list is built and before either pack is
  // offered, from the row's own remaining and total purchases, so a changed limit in the table
  // does not break the test.
  for (const Case& c : {Case{TypePackIAP::HalloweenSalePack_2, ""},
                        Case{TypePackIAP::BlackFridaySalePack_2,
                             shell::LocalizeFormat("s_deals", friday.RemainPurchase(), friday.buyTimes)}}) {
    SCOPED_TRACE(TypePackIAPName(c.pack));
    Offer({c.pack});
    ShopBox* shop = run.OpenShop();
    ASSERT_NE(shop, nullptr);
    SalePackBanner& banner = *Banner(*shop);
    EXPECT_FALSE(run.Shown(banner.defaultPriceTxt));
    EXPECT_TRUE(run.Shown(banner.numOfBuyTxt));
    EXPECT_EQ(banner.numOfBuyTxt->text, c.count) << "only Black Friday and Christmas have a count line";
    // Closed before the next round, so that the shop opens afresh on the other pack.
    shop->Close();
    run.Wait(0.6);
  }
}

TEST_F(SaleBannerTest, TheWeekendBirdsShowTheStoredPicks) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Stored before the offer and the shop, so the banner finds these picks when it appears. Two
  // entries are given for three pictures.
  run.profile().SetRandomBirdSkinSaleWeekend1(R"([{"idBird":1,"idSkin":2},{"idBird":3,"idSkin":2}])");
  Offer({TypePackIAP::SaleWeekend_1_Pack});
  ShopBox* shop = run.OpenShop();
  ASSERT_NE(shop, nullptr);
  SaleWeekend1Banner* picks = run.engine().FindObjectOfType<SaleWeekend1Banner>();
  ASSERT_NE(picks, nullptr);
  ASSERT_EQ(picks->skins.size(), 3u);
  // The sprite name joins the stored ids: idBird 1 with idSkin 2 gives bird_skin_1_2, and the
  // order of the pictures is the stored order.
  EXPECT_EQ(picks->skins[0]->sprite, "bird_skin_1_2");
  EXPECT_EQ(picks->skins[1]->sprite, "bird_skin_3_2");
  EXPECT_TRUE(run.Shown(picks->skins[1]));
  EXPECT_FALSE(run.Shown(picks->skins[2])) << "two stored skins: the third picture hides";
}

}  // namespace
}  // namespace economy
