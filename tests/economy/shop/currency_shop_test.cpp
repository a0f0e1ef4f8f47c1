// The currency shop as the player meets it: its three kinds of rows with the
// shipped tables, live store prices, the one-time offer of the first gem
// purchase, the daily limits of the gems for ads, and purchase refreshes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/shop/currency_pack_database.h"
#include "economy/shop/currency_shop_box.h"
#include "economy/support/economy_fixture.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/profile/time_manager.h"
#include "support/ads_stand_in.h"

namespace economy {
namespace {

// The app is started in the constructor, so the profile, the store and the engine are ready before
// a test body runs. Tests only have to open the shop.
class CurrencyShopTest : public testing::EconomyFixture {
 public:
  CurrencyShopTest() { Start(); }

  CurrencyShopBox& Open(CurrencyType type) {
    CurrencyShopBox* box = CurrencyShopBox::Setup(type);
    // Not a fatal assertion, because GoogleTest allows those only in functions that return void.
    EXPECT_NE(box, nullptr);
    box->Show();
    // Lets the opening of the popup play out, so that the positions and texts read by a test are
    // settled.
    app.Step(40);
    return *box;
  }
  // Finds a row by the pack it was made for. A gem row can sell either its offer pack or its plain
  // pack, and this key lets a test find it without knowing which one is active. If nothing
  // matches, the failure is recorded and the first cell is returned, since a reference has to come
  // back. At least one cell of the kind must therefore exist.
  template <typename Cell>
  Cell& CellOf(TypePackIAP type) {
    for (Cell* cell : app.engine().FindObjectsOfType<Cell>()) {
      if (cell->orignalyTypePack == type) return *cell;
    }
    ADD_FAILURE() << "no cell of " << TypePackIAPName(type);
    return *app.engine().FindObjectsOfType<Cell>().front();
  }
  // The marker keeps a missing text apart from an empty one, so a failed comparison tells which it
  // was.
  static std::string TextOf(const engine::Ref<ui::Text>& ref) { return ref ? ref->text : "<none>"; }
  static bool Shown(const engine::ObjectRef& ref) { return ref && ref->activeInHierarchy(); }
  // Reads the popup through its instance, so it may be called only while the shop exists.
  float ListY() { return CurrencyShopBox::instance()->container->anchoredPosition().y; }
  // Looks the row up on each call and returns it by value. Tests ask again after a purchase and do
  // not rely on an older copy.
  CurrencyPackData Row(TypePackIAP type) { return CurrencyPackDatabase::Of(app.engine()).GetPack(type); }
};

TEST_F(CurrencyShopTest, OpensOnTheCoinOrTheGemRows) {
  Open(CurrencyType::Coin);
  EXPECT_FLOAT_EQ(ListY(), CurrencyShopBox::kCoinRowsY);
  CurrencyShopBox::Setup(CurrencyType::Gem);
  app.Step(30);
  EXPECT_FLOAT_EQ(ListY(), CurrencyShopBox::kGemRowsY);
  // Moves the list by hand, so that the next check can tell a list left alone from one that was
  // scrolled to a kind.
  CurrencyShopBox::instance()->container->SetAnchoredPosition({0, 120});
  CurrencyShopBox::Setup(CurrencyType::None);
  app.Step(30);
  EXPECT_FLOAT_EQ(ListY(), 120) << "no kind: the list stays where it is";
  // One cell for each row of the table, whatever its kind. Rows and cells must be kept in step
  // when a kind is added.
  EXPECT_EQ(app.engine().FindObjectsOfType<ShopCurrencyItem>().size(),
            CurrencyPackDatabase::Of(app.engine()).listPack.size());
}

TEST_F(CurrencyShopTest, CoinRowsSellForGemsAndPointAtTheGemsWhenShort) {
  Open(CurrencyType::Coin);
  ShopCoinItem& coins = CellOf<ShopCoinItem>(TypePackIAP::Coin1000_Pack);
  EXPECT_EQ(TextOf(coins.priceText), std::to_string(packs().GetPackNotInapp(TypePackIAP::Coin1000_Pack)->price));
  EXPECT_EQ(TextOf(coins.quantityRewardText), "1000");

  // With no gems the purchase cannot be paid. The click must then change no coins, bring up the
  // gem rows and show a message.
  profile().SetGem(0);
  const int coinsBefore = profile().Coin();
  coins.buyBtn->Click();
  app.Step(30);
  EXPECT_EQ(profile().Coin(), coinsBefore);
  EXPECT_FLOAT_EQ(ListY(), CurrencyShopBox::kGemRowsY) << "the gem rows come into view";
  bool toast = false;
  // The pool also holds effects that are not in use, so the test asks whether one of them is
  // active and does not look at its size.
  for (shell::MoneyEffect* view : shell::MoneyEffectController::Instance().poolEffect()) {
    toast |= view->object().activeInHierarchy();
  }
  EXPECT_TRUE(toast);

  profile().SetGem(1000);
  coins.buyBtn->Click();
  // No step is needed between the click and this check, as a purchase with gems is settled within
  // the click. Store purchases further down need some frames.
  EXPECT_EQ(profile().Coin(), coinsBefore + 1000);
}

TEST_F(CurrencyShopTest, TheFirstGemPurchaseUsesTheOfferOnceAndPricesStayLive) {
  Open(CurrencyType::Gem);
  ShopIAPGemItem& cell = CellOf<ShopIAPGemItem>(TypePackIAP::Gem100_Pack);
  EXPECT_TRUE(Shown(cell.oneTimeOfferObj));
  EXPECT_TRUE(Shown(cell.originalRewardObj));
  EXPECT_EQ(TextOf(cell.originalRewardText), "100");
  // While the offer stands, the row gives double: 200 in place of the 100 shown as the original
  // amount.
  EXPECT_EQ(TextOf(cell.quantityRewardText), "200");
  EXPECT_EQ(TextOf(cell.priceText), iap().GetPrice(cell.offerPack->ProductID()));
  EXPECT_NE(TextOf(cell.priceText), "");

  const int gems = profile().Gem();
  // The first purchase goes through the background and the second through the button, so both ways
  // to buy are covered.
  cell.buyBg->Click();
  app.Step(3);
  EXPECT_EQ(profile().Gem(), gems + 200);
  EXPECT_FALSE(Shown(cell.oneTimeOfferObj));
  EXPECT_FALSE(Shown(cell.originalRewardObj));
  EXPECT_EQ(TextOf(cell.quantityRewardText), "100");
  // With the offer used, the row must show the price of the plain pack, since that is the product
  // the next click buys.
  EXPECT_EQ(TextOf(cell.priceText), iap().GetPrice(cell.originalPack->ProductID()));

  cell.buyBtn->Click();
  app.Step(3);
  // 200 from the offer and 100 from the plain pack make 300.
  EXPECT_EQ(profile().Gem(), gems + 300) << "the plain pack from now on";
  EXPECT_TRUE(CellOf<ShopIAPGemItem>(TypePackIAP::Gem20_Pack).packData.OneTimeOffer()) << "offers are per row";
}

TEST_F(CurrencyShopTest, AShopOpenedBeforeTheStoreIsReadyShowsItsPricesWhenItIs) {
  // A second engine-wide store that is still getting ready.
  store = &store::LocalStore::InstallOn(app.engine());
  // Has to be held back before Init, so that the controller meets a store that is not ready yet.
  store->SetReadyHeld(true);
  iap().Init();
  app.Step();
  Open(CurrencyType::Gem);
  ShopIAPGemItem& cell = CellOf<ShopIAPGemItem>(TypePackIAP::Gem500_Pack);
  // Until the store answers, the row falls back to the default price kept in the pack table.
  EXPECT_EQ(TextOf(cell.priceText), cell.offerPack->defaultPrice);
  store->SetReadyHeld(false);
  // Waits just longer than one poll for readiness. The shop is not opened again: the same cell
  // must pick up the new price by itself.
  app.Advance(store::LocalStore::kReadyPoll + 0.1);
  EXPECT_EQ(TextOf(cell.priceText), store->PriceText(cell.offerPack->ProductID()));
}

TEST_F(CurrencyShopTest, GemsForAdsRewardEveryFewAdsAFewTimesADay) {
  Open(CurrencyType::Gem);
  ShopVideoGemItem& cell = CellOf<ShopVideoGemItem>(TypePackIAP::VideoGem15_Pack);
  const CurrencyPackData row = Row(TypePackIAP::VideoGem15_Pack);
  // The counts below rest on these two numbers: three ads for one reward, and two rewards a day.
  // If the table changes, this stops the test before the later checks mislead.
  ASSERT_EQ(row.watchTime, 3);
  ASSERT_EQ(row.watchTimePerDay, 2);
  const int gems = profile().Gem();
  // Advances a little past the length of the test ad, so each call covers one ad from start to
  // reward.
  const auto watchOne = [&] {
    cell.buyBtn->Click();
    app.Advance(test_support::kAdSeconds + 0.1);
  };
  watchOne();
  EXPECT_EQ(TextOf(cell.watchText), "1/3");
  watchOne();
  EXPECT_EQ(TextOf(cell.watchText), "2/3");
  EXPECT_EQ(profile().Gem(), gems);
  watchOne();  // the third goes through the pack's own buy
  EXPECT_EQ(profile().Gem(), gems + 15);
  EXPECT_EQ(TextOf(cell.watchText), "0/3");
  // This value counts down. It starts the day at 2 and tells how many rewards are left, not how
  // many were taken.
  EXPECT_EQ(Row(TypePackIAP::VideoGem15_Pack).CurrentWatchTimePerDay(), 1);

  // Three more ads bring the second reward, so the gems reach 15 + 15 = 30 and the rewards left go
  // from 1 to 0.
  for (int i = 0; i < 3; ++i) watchOne();
  EXPECT_EQ(profile().Gem(), gems + 30);
  EXPECT_EQ(Row(TypePackIAP::VideoGem15_Pack).CurrentWatchTimePerDay(), 0);
  EXPECT_FALSE(cell.buyBtn->interactable) << "the day is used up";
  EXPECT_EQ(cell.buttonUI->sprite, "button_grey");
  app.Step();
  EXPECT_EQ(TextOf(cell.remainText), shell::TimeManager::GetStringTimeUntilEndDay());
  // A click on the disabled button must start nothing, even after waiting a second.
  cell.buyBtn->Click();
  app.Advance(1);
  EXPECT_EQ(profile().Gem(), gems + 30);

  // A new day refills the row; the open popup keeps the cell off, a new one
  // shows it on again.
  CurrencyPackDatabase::Of(app.engine()).ResetDayPack();
  // The reset puts back both counters: rewards left from 0 to 2, and ads watched to 0.
  EXPECT_EQ(Row(TypePackIAP::VideoGem15_Pack).CurrentWatchTimePerDay(), 2);
  EXPECT_EQ(Row(TypePackIAP::VideoGem15_Pack).CurrentWatchTime(), 0);
  EXPECT_FALSE(cell.buyBtn->interactable);
  // Loading the scene again gets rid of the open popup. The next Open then builds new cells, so
  // the row is looked up again and the old reference is not used.
  app.engine().scenes().LoadScene("Scene");
  app.Step(2);
  Open(CurrencyType::Gem);
  EXPECT_TRUE(CellOf<ShopVideoGemItem>(TypePackIAP::VideoGem15_Pack).buyBtn->interactable);
}

TEST_F(CurrencyShopTest, NoAdNoCount) {
  Open(CurrencyType::Gem);
  ShopVideoGemItem& cell = CellOf<ShopVideoGemItem>(TypePackIAP::VideoGem60_Pack);
  // With no ad to show, the click must leave the counter at zero. Only a finished ad may count.
  test_support::SetAdsForRewards(false);
  cell.buyBtn->Click();
  app.Advance(1);
  EXPECT_EQ(TextOf(cell.watchText), "0/" + std::to_string(Row(TypePackIAP::VideoGem60_Pack).watchTime));
}

TEST_F(CurrencyShopTest, ASuccessOfAnotherPackChangesNoCell) {
  Open(CurrencyType::Gem);
  ShopIAPGemItem& gem = CellOf<ShopIAPGemItem>(TypePackIAP::Gem20_Pack);
  ShopVideoGemItem& video = CellOf<ShopVideoGemItem>(TypePackIAP::VideoGem1_Pack);
  const int perDay = video.packData.CurrentWatchTimePerDay();
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::BUY_PRODUCT_SUCCESS, std::string("Coin1000_Pack"));
  // The event carries a payload of open type. A number where a pack name is expected must be
  // ignored like the name of another pack.
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::BUY_PRODUCT_SUCCESS, 42);
  EXPECT_TRUE(gem.packData.OneTimeOffer());
  EXPECT_EQ(video.packData.CurrentWatchTimePerDay(), perDay);
}

// A listener that tears the shop down runs before the cells' own in the same
// purchase post (as a shop rebuilding its pages does): the cells still
// answer safely, are gone at the end of the frame and hear no later post.
TEST_F(CurrencyShopTest, APurchaseRefreshThatDestroysTheCellsIsSafe) {
  // Registered before the shop opens, so it stands ahead of the listeners that the cells add. The
  // subscription stays in a local variable and is still there for the second purchase.
  engine::Subscription teardown = shell::EventDispatcher::Instance().RegisterListener(
      shell::EventID::BUY_PRODUCT_SUCCESS, [](const shell::EventPayload&) {
        // The check for null matters at the second purchase, when the shop is already gone.
        if (CurrencyShopBox* box = CurrencyShopBox::instance()) box->object().Destroy();
      });
  Open(CurrencyType::Gem);
  const size_t before = shell::EventDispatcher::Instance().ListenerCount(shell::EventID::BUY_PRODUCT_SUCCESS);
  ShopIAPGemItem& cell = CellOf<ShopIAPGemItem>(TypePackIAP::Gem3000_Pack);
  const int gems = profile().Gem();
  cell.buyBtn->Click();
  app.Step(3);
  EXPECT_EQ(profile().Gem(), gems + 6000);
  EXPECT_EQ(CurrencyShopBox::instance(), nullptr);
  EXPECT_TRUE(app.engine().FindObjectsOfType<ShopCurrencyItem>(true).empty());
  // Taken after opening, the earlier count includes the cells. It must fall once they are
  // destroyed, or their listeners have outlived them.
  EXPECT_LT(shell::EventDispatcher::Instance().ListenerCount(shell::EventID::BUY_PRODUCT_SUCCESS), before);
  EXPECT_FALSE(Row(TypePackIAP::Gem3000_Pack).OneTimeOffer()) << "the cell's answer ran before it went";
  // Buys straight from the controller, as there is no cell left to click. The offer was used up by
  // the first purchase, so this adds 3000 to the 6000.
  iap().BuyProduct(TypePackIAP::Gem3000_Pack);
  app.Step(3);
  EXPECT_EQ(profile().Gem(), gems + 9000);
}

}  // namespace
}  // namespace economy
