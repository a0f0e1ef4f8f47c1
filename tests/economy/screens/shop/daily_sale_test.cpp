// The daily sale above a skin tab's list: picks drawn once a calendar day and
// kept, a store skin bought for money, a skin earned with several videos, a
// reset by video, the countdown to midnight, and prices that arrive late.
#include "economy/screens/shop/shop_sale_item_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/packs/iap_pack.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/store/iap_controller.h"
#include "economy/support/shop_run.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/scene/resources.h"
#include "shell/profile/time_manager.h"
#include "shell/support/prefs_fixtures.h"
#include "support/ads_stand_in.h"

namespace economy {
namespace {

using device::DateTime;
using device::DateTimeKind;
using testing::ShopRun;

// Follows the daily sale from its draw to its purchases, with the day rule tested on its own
// first. The fixture fixes a time zone and a clock, starts the game once through Open, and uses
// Close and Reopen around a clock change to see whether a visit keeps or replaces the picks. The
// picks and the time of the last draw live in the profile, while the cells are read from the
// section's row through Slots. Since a cell is updated in place, tests hold a reference to it
// across a purchase or a price change.
constexpr int kLevel = 34;

// Civil time in the zone in force, so a date here is the player's own calendar day.
DateTime Local(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  return DateTime::FromCivil(year, month, day, hour, minute, second, 0, DateTimeKind::kLocal);
}

// The last draw, the time of the visit, and whether that visit must draw again.
struct DayCase {
  const char* what;
  DateTime last, now;
  bool newDay;
};

// Only the calendar date counts, not the hours gone by. One second over midnight is a new day,
// while 00:00:01 to 23:59:59 is not. A week later the weekday is the same but the date is not, and
// a clock set back a day also draws, because the dates differ in either direction.
TEST(DailySaleDay, ANewDrawComesWithANewCalendarDayNotANewWeekday) {
  const DayCase cases[] = {
      {"later the same day", Local(2024, 5, 6, 0, 0, 1), Local(2024, 5, 6, 23, 59, 59), false},
      {"a second past midnight", Local(2024, 5, 6, 23, 59, 59), Local(2024, 5, 7, 0, 0, 0), true},
      {"a week later, the same weekday", Local(2024, 5, 6, 10), Local(2024, 5, 13, 9), true},
      {"five weeks later", Local(2024, 5, 6, 10), Local(2024, 6, 10, 10), true},
      {"the night the clocks go forward", Local(2024, 3, 30, 23), Local(2024, 3, 31, 3, 30), true},
      {"either side of the skipped hour", Local(2024, 3, 31, 1, 30), Local(2024, 3, 31, 3, 30), false},
      {"the long night the clocks go back", Local(2024, 10, 26, 23, 30), Local(2024, 10, 27, 23, 30), true},
      {"a clock set back a day", Local(2024, 5, 7, 9), Local(2024, 5, 6, 9), true},
      {"never drawn", DateTime::MinValue(), Local(2024, 5, 6, 9), true},
  };
  for (const DayCase& c : cases) {
    EXPECT_EQ(ShopSaleItemController::IsNewDay(c.last, c.now), c.newDay) << c.what;
  }
}

class DailySaleTest : public ::testing::Test {
 protected:
  // The day before summer time starts in Paris, so the next day is the short one. The odd second
  // leaves 9:59:59 to midnight, which the countdown test relies on.
  DailySaleTest() : zone("Europe/Paris"), scoped(clock) { clock.SetLocalNow(Local(2024, 3, 30, 14, 0, 1)); }

  // Starts the game, so it is called once per test; later visits go through Close and Reopen.
  void Open() {
    ASSERT_NO_FATAL_FAILURE(run.Start(kLevel));
    ASSERT_NO_FATAL_FAILURE(Reopen());
  }
  void Reopen() {
    // Both pointers are fetched anew on each visit and checked, so tests can use them without a
    // check of their own.
    shop = run.OpenShop();
    ASSERT_NE(shop, nullptr);
    sale = shop->shopSaleItemController.get();
    ASSERT_NE(sale, nullptr);
  }
  void Close() {
    ASSERT_TRUE(run.Tap(shop->closeBtn));
    // Lets the closing finish, so that the next Reopen is a real new opening.
    run.Wait(0.6);
  }
  // The cells in view in the section, in sibling order.
  std::vector<engine::Object*> Slots() {
    std::vector<engine::Object*> shown;
    // Store cells and video cells share one parent, so the first store cell is enough to find the
    // whole row. There must be at least one in salePacks.
    engine::Object* row = sale->salePacks.front()->object().parent();
    for (engine::Object* cell : row->children()) {
      // Hidden cells are skipped, so an index into the result is a place as the player sees it.
      if (cell->activeSelf()) shown.push_back(cell);
    }
    return shown;
  }
  // The stored text of the bird picks; comparing two of these tells whether they were drawn again.
  std::string Picks() { return run.profile().RandomBirdSkinInShop(); }
  void Dismiss() {
    // Does nothing when no reward popup is up, so it may be called after any purchase.
    if (RewardIAPBox* reward = RewardIAPBox::instance(); reward && reward->object().activeSelf()) {
      run.Tap(reward->claimBtn);
      run.Wait(0.6);
    }
  }

  // Declared in the order they are needed: the zone and the clock are in force before run builds
  // the game and outlive it.
  shell::testing::ZoneScope zone;
  device::SettableClock clock;
  device::ScopedClock scoped;
  ShopRun run;
  ShopBox* shop = nullptr;
  ShopSaleItemController* sale = nullptr;
};

TEST_F(DailySaleTest, TheFirstOpeningDrawsEveryKindAndTheDayKeepsThePicks) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::string birds = Picks();
  const std::string branches = run.profile().RandomBranchInShop();
  const std::string themes = run.profile().RandomThemeInShop();
  EXPECT_NE(birds, "");
  EXPECT_NE(branches, "");
  EXPECT_NE(themes, "");
  // This stamp is what the next visit's day is compared with, so it must be the time of the draw.
  EXPECT_EQ(run.profile().LastTimeResetSalePackShop(), clock.Now());
  // One store skin between two skins for several ads.
  const std::vector<engine::Object*> slots = Slots();
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_NE(slots[0]->GetComponent<ShopSpecialItem>(), nullptr);
  EXPECT_NE(slots[1]->GetComponent<ShopPackItem>(), nullptr);
  EXPECT_NE(slots[2]->GetComponent<ShopSpecialItem>(), nullptr);
  ShopPackItem& store = *slots[1]->GetComponent<ShopPackItem>();
  const IAPPack* pack = IAPDatabase::Of(run.engine()).GetPack(store.typePack);
  ASSERT_NE(pack, nullptr);
  // The expected price is looked up from whichever pack was drawn, so the check holds for any
  // pick.
  EXPECT_EQ(store.priceText->text, IapController::Instance()->GetPrice(pack->ProductID()));
  EXPECT_TRUE(run.Shown(store.buyBtn));
  EXPECT_FALSE(run.Shown(store.tick));
  EXPECT_FALSE(store.priceText->text.empty());

  // Later the same day: the same picks; the next day, a new draw.
  ASSERT_NO_FATAL_FAILURE(Close());
  clock.SetLocalNow(Local(2024, 3, 30, 23, 50));
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(Picks(), birds);
  EXPECT_EQ(run.profile().RandomBranchInShop(), branches);
  ASSERT_NO_FATAL_FAILURE(Close());
  // The next day is an hour short (summer time starts): it is still a day.
  clock.SetLocalNow(Local(2024, 3, 31, 3, 10));
  ASSERT_NO_FATAL_FAILURE(Reopen());
  // Only 2 hours 20 minutes have really passed since 23:50, yet the date is new. The stamp is
  // compared because it shows a draw even if the same picks came up twice.
  EXPECT_EQ(run.profile().LastTimeResetSalePackShop(), clock.Now()) << "drawn again";
  // Exactly a week after that, the same weekday: drawn again.
  ASSERT_NO_FATAL_FAILURE(Close());
  clock.SetLocalNow(Local(2024, 4, 7, 3, 10));
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(run.profile().LastTimeResetSalePackShop(), clock.Now());
}

TEST_F(DailySaleTest, AStoreSkinBoughtForMoneyTurnsGreyAndStaysUntilTheNextDraw) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ShopPackItem& store = *Slots()[1]->GetComponent<ShopPackItem>();
  const BirdSkinData* row = BirdSkinDatabase::Of(run.engine()).GetBirdSkinData(store.typePack);
  ASSERT_NE(row, nullptr);
  // The test depends on the middle cell being a skin sold for money.
  ASSERT_EQ(row->typeBuy, TypeBuy::Inapp);
  const std::string picks = Picks();
  ASSERT_TRUE(run.Tap(store.buyBtn));
  // Ownership comes some frames after the tap, so it is awaited before the cell is read.
  ASSERT_TRUE(run.run().FramesUntil([&] { return BirdSkinDatabase::Of(run.engine()).OwnedBirdSkin(row->birdSkin); }, 3));
  run.Wait(0.2);
  // The reward popup would otherwise lie on top, and the last check wants the shop there.
  Dismiss();
  // The same cell, now grey with its tick: the shop was refreshed in place.
  ASSERT_EQ(Slots().size(), 3u);
  EXPECT_EQ(Slots()[1], &store.object());
  EXPECT_FALSE(run.Shown(store.buyBtn));
  EXPECT_TRUE(run.Shown(store.tick));
  EXPECT_EQ(store.background->sprite, "card_owned");
  EXPECT_FALSE(store.rotateAura);
  // Buying a pick must not draw a replacement for it.
  EXPECT_EQ(Picks(), picks);
  EXPECT_EQ(run.Top(), shop);
}

TEST_F(DailySaleTest, ASkinForSeveralVideosCountsEachAndTheTapOnTheLastClaimsIt) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ShopSpecialItem& cell = *Slots()[0]->GetComponent<ShopSpecialItem>();
  ASSERT_NE(cell.birdData, nullptr);
  const BirdSkinData& row = *cell.birdData;
  // At least two, so that the loop below runs and there is a video tap before the claiming one.
  ASSERT_GE(row.timeWatch, 2);
  EXPECT_EQ(cell.watchText->text, std::to_string(row.timeWatch) + "/" + std::to_string(row.timeWatch));
  // The label gives taps left over the total. With timeWatch 3 it starts at 3/3, two videos bring
  // 2/3 and 1/3, and the third tap claims the skin.
  for (int left = row.timeWatch - 1; left >= 1; --left) {
    ASSERT_TRUE(run.Tap(cell.buyBtn));
    run.WatchVideo();
    EXPECT_EQ(cell.watchText->text, std::to_string(left) + "/" + std::to_string(row.timeWatch));
    EXPECT_FALSE(BirdSkinDatabase::Of(run.engine()).OwnedBirdSkin(row.birdSkin));
  }
  // The count is kept for the skin, however the shop comes and goes.
  EXPECT_EQ(row.TimeWatched(), row.timeWatch - 1);
  // With no ads to be had, the claim can succeed only if the last tap asks for none.
  test_support::SetAdsForRewards(false);
  ASSERT_TRUE(run.Tap(cell.buyBtn)) << "the last tap needs no video";
  run.Wait(0.2);
  EXPECT_TRUE(BirdSkinDatabase::Of(run.engine()).OwnedBirdSkin(row.birdSkin));
  Dismiss();
  EXPECT_FALSE(run.Shown(cell.buyBtn));
  EXPECT_TRUE(run.Shown(cell.tick));
}

TEST_F(DailySaleTest, AVideoResetDrawsTheShownKindAgainWithAPopAndNoVideoChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::string birds = Picks();
  const std::string branches = run.profile().RandomBranchInShop();
  test_support::SetAdsForRewards(false);
  ASSERT_TRUE(run.Tap(sale->resetBtn));
  run.Wait(0.1);
  EXPECT_EQ(run.ToastsOf("s_noads_moment"), 1);
  // Gives a wrongly started video time to end, so a late redraw would show in the picks.
  run.WatchVideo();
  EXPECT_EQ(Picks(), birds);

  test_support::SetAdsForRewards(true);
  // Moves the clock from 14:00:01 to 15:00:01: the stamp checked at the end must differ from the
  // opening's, yet the date is the same, so a new day cannot be the cause of the draw.
  clock.Advance(device::Ticks(std::chrono::hours(1)));
  ASSERT_TRUE(run.Tap(sale->resetBtn));
  // Just past the length of the ad, so the frames polled next begin where the reward is due.
  run.Wait(test_support::kAdSeconds + 0.05);
  ASSERT_TRUE(run.run().FramesUntil([&] { return Picks() != birds; }, 1)) << "new bird picks";
  // The cells pop, one a stagger after the other.
  run.Wait(0.3);
  // Caught in the middle of the pop; the longer wait below covers the stagger, after which every
  // cell must be back at full size.
  EXPECT_LT(Slots()[0]->localScale().x, 1.0f);
  run.Wait(2);
  for (engine::Object* cell : Slots()) EXPECT_FLOAT_EQ(cell->localScale().x, 1.0f);
  EXPECT_EQ(run.profile().RandomBranchInShop(), branches) << "only the shown kind";
  EXPECT_EQ(run.profile().LastTimeResetSalePackShop(), clock.Now());
}

TEST_F(DailySaleTest, TheCountdownTellsTheTimeToMidnightEveryFrame) {
  ASSERT_NO_FATAL_FAILURE(Open());
  run.run().Frame();
  const std::string at = sale->resetTimeTxt->text;
  EXPECT_EQ(at, shell::LocalizeFormat("s_resetin", shell::TimeManager::ShowTime(
                                                        shell::TimeManager::TimeLeftPassTheDay(clock.Now()))));
  // A check apart from the shared time functions above: 14:00:01 to midnight is 9:59:59, and a
  // minute later it is 9:58:59.
  EXPECT_NE(at.find("9:59"), std::string::npos) << at;
  clock.Advance(device::Ticks(std::chrono::minutes(1)));
  run.run().Frame();
  EXPECT_NE(sale->resetTimeTxt->text, at);
  EXPECT_NE(sale->resetTimeTxt->text.find("9:58"), std::string::npos) << sale->resetTimeTxt->text;
}

TEST_F(DailySaleTest, PricesThatComeLateAreWrittenIntoTheCellsInPlace) {
  // The store's own prices differ from the packs' defaults, and the store
  // is held back until the shop is open.
  const std::string* table = run.engine().resources().LoadText("tables/StoreProducts");
  ASSERT_NE(table, nullptr);
  std::string local = *table;
  // Rewrites every quoted text that begins with a dollar sign, so "$5 becomes "EUR 5. The new text
  // no longer matches the search, so the loop moves on and ends.
  for (size_t at = local.find("\"$"); at != std::string::npos; at = local.find("\"$", at)) local.replace(at, 2, "\"EUR ");
  run.engine().resources().SetText("tables/StoreProducts", local);
  // The changed table and the hold must both be in place before the game starts, or the store
  // could be ready with its prices before the shop opens.
  store::LocalStore::InstallOn(run.engine()).SetReadyHeld(true);
  ASSERT_NO_FATAL_FAILURE(Open());
  ShopPackItem& store = *Slots()[1]->GetComponent<ShopPackItem>();
  const IAPPack* pack = IAPDatabase::Of(run.engine()).GetPack(store.typePack);
  ASSERT_NE(pack, nullptr);
  // Until the store is ready, the cell falls back on the pack's default price.
  EXPECT_EQ(store.priceText->text, pack->defaultPrice);
  run.Store().SetReadyHeld(false);
  // The zero position makes rfind test the start of the text only, so this waits for a price that
  // begins with the new currency.
  ASSERT_TRUE(run.run().FramesUntil([&] { return store.priceText->text.rfind("EUR ", 0) == 0; }, 3))
      << store.priceText->text;
  EXPECT_EQ(Slots()[1], &store.object()) << "the same cell";
}

}  // namespace
}  // namespace economy
