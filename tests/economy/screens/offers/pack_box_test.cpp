// The sale-pack boxes as a player meets them in the real game: the starter
// box popping up on its own and bought by taps through the store to its
// reward popup, every box's prices, countdown and close, the close on any
// purchase, and the boxes that count purchases or sell by parts.

#include <gtest/gtest.h>

#include <string>

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_config.h"
#include "economy/offers/sale_pack_database.h"
#include "economy/packs/iap_pack.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/screens/offers/pack_box.h"
#include "economy/store/iap_controller.h"
#include "economy/support/shop_run.h"
#include "platform/device/unbiased_clock.h"
#include "shell/profile/time_manager.h"

namespace economy {
namespace {

using device::DateTime;

// Runs the sale-pack boxes inside a whole started game and reads the results back from the box,
// its sale row, the offers and the profile. Each test sets the level with Start, then either waits
// for a box to pop up or raises one with Open, and acts on it by taps or by purchases made
// straight through IapController. A box, its sale row and the reward popup change over several
// frames, so waits stand between an act and its checks. The fixture's settable clock fixes the
// date, on which the countdown checks depend.
DateTime Local(int year, int month, int day, int hour) {
  return DateTime::FromCivil(year, month, day, hour, 0, 0, 0, device::DateTimeKind::kLocal);
}

class PackBoxTest : public ::testing::Test {
 protected:
  // Runs after the members are built but before any Start, so the first scene start already sees
  // this date.
  PackBoxTest() { clock.SetLocalNow(Local(2024, 6, 5, 10)); }

  // Below the starter's level no offer pops up by itself.
  void Start(int level = 3) {
    run.run().UseShippedSaleOffers();
    // A fatal failure in a helper leaves only the helper, so tests wrap Start in the same macro
    // again to stop as well.
    ASSERT_NO_FATAL_FAILURE(run.Start(level));
  }
  PackBox* Open(TypePackIAP pack) {
    // Null when there is no box for the pack, so callers assert the result before using it. The
    // wait lets the box finish opening before it is checked or tapped.
    PackBox* box = PackBox::Setup(pack);
    if (!box) return nullptr;
    box->Show();
    run.Wait(0.6);
    return box;
  }
  // False both for a box that was never set up and for a closed one, which stays behind as an
  // inactive object.
  bool Up(TypePackIAP pack) {
    PackBox* box = PackBox::instance(pack);
    return box && box->object().activeSelf();
  }
  // The pack must have a row, as the pointer is not checked. The reference leads into the engine's
  // own table, so every call reads the live purchase count and times.
  const SalePackDataModel& Sale(TypePackIAP pack) { return *SalePackDatabase::Of(run.engine()).GetPack(pack); }
  std::string Price(const std::string& product) { return IapController::Instance()->GetPrice(product); }
  IAPPack& Row(TypePackIAP pack) { return *IAPDatabase::Of(run.engine()).GetPack(pack); }
  bool RewardUp() {
    RewardIAPBox* reward = RewardIAPBox::instance();
    return reward && reward->object().activeSelf();
  }

  // The order of these members matters: useClock needs clock, and run comes last so that the game
  // is built after the scoped clock and destroyed before it.
  device::SettableClock clock;
  device::ScopedClock useClock{clock};
  testing::ShopRun run{"pack-box"};
};

TEST_F(PackBoxTest, TheStarterBoxPopsUpAndIsBoughtByTaps) {
  ASSERT_NO_FATAL_FAILURE(Start(6));
  // Polled, because the popup waits for the board to settle first.
  ASSERT_TRUE(run.run().FramesUntil([&] { return Up(TypePackIAP::StarterPack); }, 5)) << "once the birds have landed";
  run.Wait(0.6);
  PackBox& box = *PackBox::instance(TypePackIAP::StarterPack);
  EXPECT_EQ(run.Top(), &box);
  EXPECT_EQ(box.priceTxt->text, Price(Row(TypePackIAP::StarterPack).ProductID()));
  EXPECT_EQ(box.defaultPriceTxt->text, Price(Row(TypePackIAP::StarterPack).ProductID_Origin()));
  // Without this, the two checks above would still pass if both products cost the same.
  EXPECT_NE(box.priceTxt->text, box.defaultPriceTxt->text);
  // Activated as it popped up: its three days of life, counting down.
  EXPECT_GT(box.remainTime, 3 * 86400 - 2);
  // Some time must already have run off: the remainder lies strictly between 259198 and 259200
  // seconds, and the label drops the started second and reads 259199.
  EXPECT_LT(box.remainTime, 3 * 86400);
  EXPECT_EQ(box.timeTxt->text, shell::LocalizeFormat("s_timeleft", shell::TimeManager::ShowTime3(3 * 86400 - 1)));
  ASSERT_TRUE(run.Tap(box.buyBtn));
  // The purchase finishes some frames after the tap, so the popup is awaited and not expected at
  // once.
  ASSERT_TRUE(run.run().FramesUntil([&] { return RewardUp(); }, 3)) << "the pack's reward popup";
  run.Wait(0.6);
  EXPECT_FALSE(Up(TypePackIAP::StarterPack));
  EXPECT_EQ(run.Top(), RewardIAPBox::instance());
  EXPECT_TRUE(run.OwnsBird(GiftType::BirdSkinIronMan));
  EXPECT_TRUE(Sale(TypePackIAP::StarterPack).IsPurchased());
  // The offer is gone from the active list at once, while the profile's completed flag is checked
  // only after the next scene start.
  EXPECT_FALSE(PackController::Instance()->Contains(TypePackIAP::StarterPack));
  // The next scene start completes the starter offer.
  ASSERT_TRUE(run.engine().scenes().LoadScene("GamePlay"));
  run.Wait(1);
  EXPECT_TRUE(run.profile().StarterPackIsCompleted());
}

TEST_F(PackBoxTest, EveryBoxShowsItsPricesAndCountdownAndCloses) {
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const PackBoxSpec& spec : PackBoxSpecs()) {
    SCOPED_TRACE(std::string(spec.name));
    // Every box gets a time of its own, so a stamp equal to clock.Now() must come from this turn
    // of the loop.
    clock.Advance(device::Ticks(DateTime::kTicksPerSecond * 3600));
    PackBox* box = Open(spec.pack);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(run.Top(), box);
    EXPECT_EQ(Sale(spec.pack).LastTimeShowHome(), clock.Now()) << "opening restarts the show-again delay";
    // A box sold by parts has three buy buttons and no single price, so the price checks are left
    // to the other boxes.
    if (spec.reindeerParts) {
      EXPECT_TRUE(run.Shown(box->buyBirdBtn) && run.Shown(box->buyThemeBtn) && run.Shown(box->buyBranchBtn));
      EXPECT_FALSE(run.Shown(box->birdCheckIcon));
    } else {
      EXPECT_EQ(box->priceTxt->text, Price(Row(spec.pack).ProductID()));
      // The full price and the count line are alternatives: a box that counts its purchases is
      // checked for the count alone.
      if (spec.count == PackBoxSpec::CountLine::None) {
        EXPECT_EQ(box->defaultPriceTxt->text, Price(Row(spec.pack).ProductID_Origin()));
      } else {
        EXPECT_FALSE(box->numOfBuyTxt->text.empty());
      }
    }
    if (spec.countdown == PackBoxSpec::Countdown::Offer) {
      EXPECT_TRUE(run.Shown(box->timeTxt));
      // The expected text comes from the box's own remainTime, so this checks that label and field
      // agree, not how much time is left.
      EXPECT_EQ(box->timeTxt->text, box->CountdownText(static_cast<int64_t>(box->remainTime)));
    } else {
      // The default records: Halloween's ends this October, the others
      // ended long ago.
      const SalePackConfig* record = PackController::Instance()->SeasonalConfig(spec.season);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(run.Shown(box->timeTxt), record->end_date > clock.Now());
      // Ties the test to the fixture's date: in June 2024 only Halloween's end lies ahead, so the
      // line above meets both a shown and a hidden countdown.
      EXPECT_EQ(spec.season == TypeConfigSale::Halloween, record->end_date > clock.Now());
    }
    ASSERT_TRUE(run.Tap(box->closeBtn));
    run.Wait(0.6);
    EXPECT_FALSE(box->object().activeSelf());
    EXPECT_NE(run.Top(), box);
  }
}

TEST_F(PackBoxTest, AnyPurchaseClosesAnOpenBoxAfterRefreshingTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  run.profile().SetGem(500);
  for (TypePackIAP pack : {TypePackIAP::TwoBranchThemePack, TypePackIAP::StarterPack}) {
    SCOPED_TRACE(TypePackIAPName(pack));
    ASSERT_NE(Open(pack), nullptr);
    // Coins for gems, nothing to do with the box.
    IapController::Instance()->BuyProductNotInapp(TypePackIAP::Coin1000_Pack, false);
    run.Wait(0.6);
    EXPECT_FALSE(Up(pack));
    // Closing must not be taken for buying: the box's own sale stays unsold.
    EXPECT_FALSE(Sale(pack).IsPurchased());
  }
}

TEST_F(PackBoxTest, TheSecondHalloweenBoxCountsItsPurchasesBeforeClosing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  PackBox* box = Open(TypePackIAP::HalloweenSalePack_2);
  ASSERT_NE(box, nullptr);
  // Builds the whole label, markup included; line(3) holds "3/3".
  const auto line = [](int left) {
    return "TRICK OR TREAT <color=\"yellow\"><size=\"90\">" + std::to_string(left) + "/3</size></color>";
  };
  EXPECT_EQ(box->numOfBuyTxt->text, line(3));
  for (int bought = 1; bought <= 3; ++bought) {
    SCOPED_TRACE(bought);
    IapController::Instance()->BuyProduct(TypePackIAP::HalloweenSalePack_2);
    // The purchase is not complete when BuyProduct returns, so the count is awaited before the box
    // is checked.
    ASSERT_TRUE(run.run().FramesUntil([&] { return Sale(TypePackIAP::HalloweenSalePack_2).NumOfPurchased() == bought; },
                                      3));
    run.Wait(0.6);
    // After the first and second purchase the box stays up with 2/3 and 1/3. The third closes it,
    // and the closed box's label must still have reached 0/3.
    EXPECT_EQ(Up(TypePackIAP::HalloweenSalePack_2), bought < 3);
    EXPECT_EQ(box->numOfBuyTxt->text, line(3 - bought));
  }
  EXPECT_TRUE(Sale(TypePackIAP::HalloweenSalePack_2).IsPurchased());
}

TEST_F(PackBoxTest, TheReindeerBoxSellsItsPartsAndClosesWithTheLast) {
  ASSERT_NO_FATAL_FAILURE(Start());
  run.profile().SetGem(1000);
  run.profile().SetCoin(10000);
  PackBox* box = Open(TypePackIAP::ChristmasSalePack_3);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(run.Tap(box->buyBirdBtn));
  run.Wait(0.6);
  EXPECT_TRUE(Up(TypePackIAP::ChristmasSalePack_3));
  EXPECT_TRUE(run.Shown(box->birdCheckIcon));
  EXPECT_FALSE(run.Shown(box->buyBirdBtn));
  // The bird is paid in gems: 1000 less 120 leaves 880.
  EXPECT_EQ(run.profile().Gem(), 1000 - 120);
  // Under the reward popup of the first part.
  RewardIAPBox::instance()->Close();
  run.Wait(0.6);
  // Tapped only after the reward popup has closed, since that popup lies over the box.
  ASSERT_TRUE(run.Tap(box->buyThemeBtn));
  run.Wait(0.6);
  EXPECT_TRUE(run.Shown(box->themeCheckIcon));
  RewardIAPBox::instance()->Close();
  run.Wait(0.6);
  ASSERT_TRUE(run.Tap(box->buyBranchBtn));
  // The branch is paid for with a video, so the part is owned only once it has been watched.
  run.WatchVideo();
  run.Wait(0.6);
  EXPECT_FALSE(Up(TypePackIAP::ChristmasSalePack_3)) << "every part owned";
  EXPECT_TRUE(Sale(TypePackIAP::ChristmasSalePack_3).IsPurchased());
}

// The shipped sale table: one row per sale pack, each with its store pack, its
// box, its button picture and its banner picture.
TEST_F(PackBoxTest, EverySalePackHasItsPackBoxPictureAndBanner) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const SalePackDatabase& table = SalePackDatabase::Of(run.engine());
  ASSERT_EQ(table.packs.size(), PackBoxSpecs().size());
  for (const SalePackDataModel& row : table.packs) {
    SCOPED_TRACE(row.Name());
    // Compares addresses: a second row for the same pack would get the first row back from GetPack
    // and fail here.
    EXPECT_EQ(table.GetPack(row.typePackIAP), &row) << "one row per pack";
    EXPECT_NE(IAPDatabase::Of(run.engine()).GetPack(row.typePackIAP), nullptr);
    EXPECT_NE(PackBoxSpecOf(row.typePackIAP), nullptr);
    EXPECT_TRUE(PackController::PackBoxes(run.engine()).count(row.typePackIAP));
    EXPECT_TRUE(run.engine().resources().HasTemplate(row.shopBanner)) << row.shopBanner;
    EXPECT_FALSE(row.icon.empty());
    // The flag and the number must agree: a row with buyTimes 3 needs buyMany set, and one with 0
    // needs it clear.
    EXPECT_EQ(row.buyMany, row.buyTimes > 0);
  }
}

}  // namespace
}  // namespace economy
