// Claiming a pack: its contents in order, random skins resolved to what the
// player does not own, the pack reward popup, the bought flag of a
// non-consumable, and one commit for the whole grant.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/offers/sale_pack_database.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "economy/support/economy_fixture.h"

namespace economy {
namespace {

// Claims packs and compares what the player ends up with against the lines of the reward popup.
// Most tests share this table, which mixes valid rows with rows the loader must drop; the fixture
// loads it before the economy starts and then owns every catalogue bird, so a test first takes
// away the skins it wants to see granted. A claim changes the profile and fills the popup, which
// has to be closed before the next claim is judged. The last two tests build their packs in code
// instead, one to follow a running offer and one to count commits.
constexpr const char* kPacks = R"({"lstPacksInapp": [
  {"type": "NoAdsPack", "productType": "NonConsumable", "typeBuy": "Inapp", "shortID": "noads",
   "itemsResult": [{"type": "Coin", "amount": 100}, {"type": "RemoveAds", "amount": 1}]},
  {"type": "ThreeSkinBirdPack", "typeBuy": "Inapp", "shortID": "three",
   "itemsResult": [{"type": "RandomSkin", "amount": 3}, {"type": "Gem", "amount": 5}]},
  {"type": "SaleWeekend_1_Pack", "typeBuy": "Inapp", "shortID": "weekend",
   "itemsResult": [{"type": "RandomSkin", "amount": 3}, {"type": "Coin", "amount": 10}]},
  {"type": "SetSkinInOddWeekdayPack", "typeBuy": "Inapp", "shortID": "set",
   "itemsResult": [{"type": "RandomSet", "amount": 1}]},
  {"type": "BirdSkinWitchPack", "productType": "NonConsumable", "typeBuy": "Inapp", "shortID": "witch",
   "itemsResult": [{"type": "BirdSkinWitch", "amount": 1}]},
  {"type": "Gem20_Pack", "typeBuy": "Inapp", "shortID": "gem20", "itemsResult": [{"type": "Gem", "amount": 0}]},
  {"type": "Gem100_Pack", "typeBuy": "Inapp", "itemsResult": [{"type": "Gem", "amount": 100}]},
  {"type": "Gem250_Pack", "typeBuy": "Inapp", "shortID": "three", "itemsResult": [{"type": "Gem", "amount": 250}]},
  {"type": "NoAdsPack", "typeBuy": "Inapp", "shortID": "again", "itemsResult": []}
], "lstPacksNotInapp": [
  {"type": "VideoGem15_Pack", "typeBuy": "Video", "itemsResult": [{"type": "Gem", "amount": 15}]},
  {"type": "Coin1000_Pack", "typeBuy": "Gem", "price": -5, "itemsResult": [{"type": "Coin", "amount": 1000}]},
  {"type": "Coin15000_Pack", "typeBuy": "Sometimes", "itemsResult": [{"type": "Coin", "amount": 15000}]},
  {"type": "Coin60000_Pack", "typeBuy": "Gem", "price": 400, "itemsResult": [{"type": "Gold", "amount": 1}]}
]})";

class IAPPackTest : public testing::EconomyFixture {
 protected:
  IAPPackTest() {
    UsePacks(kPacks);
    Start();
    // Everything owned but the given store bird skins.
    profile().SetStarterPackIsCompleted(true);
    for (const BirdSkinData& row : BirdSkinDatabase::Of(app.engine()).listBirdSkinData) gifts().Claim(row.birdType, 1);
  }
  // Despite its name, keep lists the skins that end up not owned: the owned list is written back
  // without them. As the constructor claimed the whole bird catalogue, these become the only
  // catalogue birds a random grant can still find.
  void Unown(std::vector<BirdSkin> keep) {
    std::vector<BirdSkin> owned;
    for (const BirdSkin& skin : BirdSkinDatabase::OwnedList(profile())) {
      if (std::find(keep.begin(), keep.end(), skin) == keep.end()) owned.push_back(skin);
    }
    profile().SetOwnedBirdSkin(shell::WriteJsonList(owned));
  }
  IAPPack& pack(TypePackIAP type) { return *packs().GetPack(type); }
  // Gives the popup's lines in order, whether or not it is on screen. No popup and a popup without
  // lines both give an empty list, so a test that cares about the difference asks PopupUp as well.
  std::vector<GiftType> Shown() {
    std::vector<GiftType> kinds;
    if (RewardIAPBox* box = RewardIAPBox::instance()) {
      for (const shell::GiftRewardShow& line : box->rewards()) kinds.push_back(line.type);
    }
    return kinds;
  }
  bool PopupUp() {
    RewardIAPBox* box = RewardIAPBox::instance();
    return box && box->object().activeInHierarchy();
  }
  // The steps after the claim let the closing run out, so that the next PopupUp or Shown does not
  // read a popup still on its way off.
  void ClosePopup() {
    if (RewardIAPBox* box = RewardIAPBox::instance()) box->Claim();
    app.Step(40);
  }
};

TEST_F(IAPPackTest, RowsThatBreakARuleAreLeftOutWithALineEach) {
  EXPECT_EQ(packs().lstPacksInapp.size(), 5u);
  EXPECT_EQ(packs().lstPacksNotInapp.size(), 1u);
  // Rows count from 0. In the store list, row 5 grants an amount of 0, row 6 has no shortID, row 7
  // repeats the shortID "three" and row 8 repeats the type NoAdsPack, which leaves 5 of 9. In the
  // other list, row 1 has a negative price, row 2 an unknown typeBuy and row 3 an unknown item
  // type, which leaves 1 of 4.
  for (const char* line : {"lstPacksInapp row 5 left out", "lstPacksInapp row 6 left out",
                           "lstPacksInapp row 7 left out", "lstPacksInapp row 8 left out",
                           "lstPacksNotInapp row 1 left out", "lstPacksNotInapp row 2 left out",
                           "lstPacksNotInapp row 3 left out"}) {
    EXPECT_TRUE(log.Has(line)) << line;
  }
  EXPECT_EQ(packs().GetPack(TypePackIAP::NoAdsPack)->shortID, "noads") << "the first row of a kind";
  EXPECT_EQ(pack(TypePackIAP::NoAdsPack).ProductID(), "com.perchline.game.noads");
  EXPECT_EQ(pack(TypePackIAP::NoAdsPack).ProductID_Origin(), "com.perchline.game.noads.sale");
  EXPECT_EQ(packs().GetPackAll(TypePackIAP::VideoGem15_Pack)->typeBuy, TypeBuy::Video);
  // A value that no row carries gives null, so callers have to test the result before using it.
  EXPECT_EQ(packs().GetPack(static_cast<TypePackIAP>(253)), nullptr);
}

TEST_F(IAPPackTest, TheNoAdsPackRemovesAdsOnceBeforeItsContents) {
  // The listener notes the balance at the moment of the event. If the 100 coins were granted
  // first, it would read coins + 100; -1 would mean that the event never came.
  int coinsWhenPosted = -1;
  engine::Subscription heard = shell::EventDispatcher::Instance().RegisterListener(
      shell::EventID::REMOVE_ADS, [&](const shell::EventPayload&) { coinsWhenPosted = profile().Coin(); });
  const int coins = profile().Coin();
  ads().ShowBanner();
  pack(TypePackIAP::NoAdsPack).Claim(true, false);
  EXPECT_EQ(coinsWhenPosted, coins);
  // The pack also lists RemoveAds among its contents, and claiming that entry must not repeat the
  // event.
  EXPECT_EQ(std::count(events.begin(), events.end(), "7"), 1);
  EXPECT_TRUE(profile().IsRemoveAds());
  EXPECT_FALSE(ads().bannerShown());
  EXPECT_EQ(profile().Coin(), coins + 100);
  EXPECT_EQ(Shown(), (std::vector<GiftType>{GiftType::Coin, GiftType::RemoveAds}));
  EXPECT_TRUE(RewardIAPBox::instance()->smallReward);
}

TEST_F(IAPPackTest, RandomSkinsResolveToWhatIsLeftAndShowWhatWasGranted) {
  Unown({BirdSkin(5, 4), BirdSkin(1, 5)});  // the witch and the fire fighter
  // The entry asks for three skins but only two are left, so the grant stops at two rather than
  // repeating one or failing.
  pack(TypePackIAP::ThreeSkinBirdPack).Claim(true, false);
  EXPECT_TRUE(BirdSkinDatabase::Of(app.engine()).OwnedBirdSkin(BirdSkin(5, 4)));
  EXPECT_TRUE(BirdSkinDatabase::Of(app.engine()).OwnedBirdSkin(BirdSkin(1, 5)));
  // Catalogue order, then the pack's next entry; the random kind itself is
  // never a line.
  EXPECT_EQ(Shown(), (std::vector<GiftType>{GiftType::BirdSkinWitch, GiftType::BirdSkinFireFighter, GiftType::Gem}));
  ClosePopup();

  // Nothing left: the pack still grants its gems.
  const int gems = profile().Gem();
  pack(TypePackIAP::ThreeSkinBirdPack).Claim(true, false);
  EXPECT_EQ(profile().Gem(), gems + 5);
  EXPECT_EQ(Shown(), std::vector<GiftType>{GiftType::Gem});
  EXPECT_FALSE(RewardIAPBox::instance()->smallReward);
}

TEST_F(IAPPackTest, TheWeekendPackGrantsTheSkinsItsOfferShowed) {
  Unown({BirdSkin(5, 4), BirdSkin(1, 5), BirdSkin(9, 4)});
  // Three birds are free and the entry asks for three, yet none is granted: this pack takes its
  // skins from the stored list and does not fall back to a random pick.
  pack(TypePackIAP::SaleWeekend_1_Pack).Claim(true, false);
  EXPECT_EQ(Shown(), std::vector<GiftType>{GiftType::Coin}) << "no stored list, no skin";
  ClosePopup();
  profile().SetRandomBirdSkinSaleWeekend1(R"([{"idBird":9,"idSkin":4},{"idBird":7,"idSkin":7}])");
  // Of the two stored skins, only 9/4 was taken out of the owned list, and it alone becomes a
  // line. The free skins 5/4 and 1/5 are not used to make up the number.
  pack(TypePackIAP::SaleWeekend_1_Pack).Claim(true, false);
  EXPECT_EQ(Shown(), (std::vector<GiftType>{GiftType::BirdSkinDracula, GiftType::Coin}));
  EXPECT_FALSE(BirdSkinDatabase::Of(app.engine()).OwnedBirdSkin(BirdSkin(5, 4)));
}

TEST_F(IAPPackTest, ASetGrantsItsMissingPartsBranchBirdTheme) {
  pack(TypePackIAP::SetSkinInOddWeekdayPack).Claim(true, false);
  EXPECT_TRUE(Shown().empty()) << "no set stored";
  ClosePopup();
  Unown({BirdSkin(5, 4)});
  // The stored set names just a bird and a theme; the matching branch is granted along with them
  // and comes first.
  profile().SetCurrentRandomSetSkin(R"({"bird":{"idBird":5,"idSkin":4},"theme":36})");
  pack(TypePackIAP::SetSkinInOddWeekdayPack).Claim(true, false);
  EXPECT_EQ(Shown(), (std::vector<GiftType>{GiftType::BranchWitch, GiftType::BirdSkinWitch, GiftType::ThemeWitch}));
  ClosePopup();
  pack(TypePackIAP::SetSkinInOddWeekdayPack).Claim(true, false);
  EXPECT_TRUE(Shown().empty()) << "every part owned: nothing more";
}

TEST_F(IAPPackTest, ANonConsumableShowsItsPopupOnceAndIsMarkedBought) {
  IAPPack& witch = pack(TypePackIAP::BirdSkinWitchPack);
  EXPECT_FALSE(witch.IsBought());
  // The first argument is false here, which holds back the popup but not the grant's bookkeeping:
  // the pack is marked as bought all the same.
  witch.Claim(false, false);
  EXPECT_FALSE(PopupUp()) << "the store is not set up: no popup";
  EXPECT_TRUE(witch.IsBought());
  // The flag's key is "Is_Buy_" followed by the full product id, so changing a shortID would lose
  // the record of earlier purchases.
  EXPECT_EQ(app.engine().prefs().GetInt("Is_Buy_com.perchline.game.witch"), 1);
  witch.Claim(true, false);
  EXPECT_FALSE(PopupUp()) << "bought before: granted again, shown no more";

  IAPPack& video = *packs().GetPackNotInapp(TypePackIAP::VideoGem15_Pack);
  int confirmed = 0;
  video.actClaimDone = [&] { ++confirmed; };
  // Repeated to show that a pack which never counts as bought gets its popup and its actClaimDone
  // call on each claim, unlike the non-consumable above.
  for (int i = 0; i < 3; ++i) {
    video.Claim(true, false);
    app.Step(2);
    EXPECT_TRUE(PopupUp());
    ClosePopup();
  }
  EXPECT_EQ(confirmed, 3);
  EXPECT_FALSE(video.IsBought()) << "a video pack never counts as bought";
}

// A store that counts its commits and, like the file store, holds every
// Save back while a group is open.
class CommitCounter final : public engine::Prefs {
 public:
  int GetInt(std::string_view key, int fallback) const override { return inner_->GetInt(key, fallback); }
  float GetFloat(std::string_view key, float fallback) const override { return inner_->GetFloat(key, fallback); }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    return inner_->GetString(key, fallback);
  }
  // The comma runs Wrote before the value is passed on, so each setter and delete counts as one
  // write, even when it stores the value already there.
  void SetInt(std::string_view key, int value) override { Wrote(), inner_->SetInt(key, value); }
  void SetFloat(std::string_view key, float value) override { Wrote(), inner_->SetFloat(key, value); }
  void SetString(std::string_view key, std::string_view value) override { Wrote(), inner_->SetString(key, value); }
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  void DeleteKey(std::string_view key) override { Wrote(), inner_->DeleteKey(key); }
  void DeleteAll() override { Wrote(), inner_->DeleteAll(); }
  // Only counts: nothing is forwarded to the inner store, which keeps its values in memory and can
  // be read back without a commit.
  void Save() override {
    if (depth_ > 0) return;
    ++saves_;
    unsaved_ = 0;
  }
  int saves() const { return saves_; }
  int unsaved() const { return unsaved_; }

 protected:
  void BeginGroup() override { ++depth_; }
  // Groups may nest, and only the outermost end commits: from depth 2 the first call leaves 1 and
  // saves nothing, the second reaches 0 and saves. The decrement has to come before Save, which
  // returns at once while depth_ is above 0. An end without a begin is ignored, so the depth
  // cannot go negative.
  void EndGroup() override {
    if (depth_ > 0 && --depth_ == 0) Save();
  }

 private:
  void Wrote() { ++unsaved_; }
  std::unique_ptr<engine::Prefs> inner_ = engine::Prefs::InMemory();
  int depth_ = 0, saves_ = 0, unsaved_ = 0;
};

// The reindeer offer ends with the last of its three parts, whichever that
// is: the owned tests see a skin granted a moment ago, in the scene as well.
TEST_F(IAPPackTest, TheLastReindeerPartEndsTheReindeerOffer) {
  struct Part {
    TypePackIAP pack;
    GiftType kind;
  };
  const Part parts[] = {{TypePackIAP::BranchChristmasReindeerPack, GiftType::BranchChristmasReindeer},
                        {TypePackIAP::ThemeChristmasReindeerPack, GiftType::ThemeChristmasReindeer},
                        {TypePackIAP::BirdSkinChristmasReindeerPack, GiftType::BirdSkinChristmasReindeer}};
  Unown({BirdSkin(1, 7)});
  PackController& offers = *PackController::Instance();
  // A second offer is kept running so the test can see that just the reindeer offer leaves the
  // list and that currentPack moves on to the one that remains.
  offers.activeSalePacks = {TypePackIAP::ChristmasSalePack_3, TypePackIAP::StarterPack};
  const SalePackDataModel& reindeer = *SalePackDatabase::Of(app.engine()).GetPack(TypePackIAP::ChristmasSalePack_3);
  for (const Part& part : parts) {
    // Checked before each claim, so with 0, 1 and 2 parts owned the offer must still run; only
    // after the third may it be gone.
    EXPECT_TRUE(offers.Contains(TypePackIAP::ChristmasSalePack_3)) << TypePackIAPName(part.pack);
    EXPECT_FALSE(reindeer.IsPurchased()) << TypePackIAPName(part.pack);
    // Built by hand because the table has no rows for these packs. Each gets its own shortID, so
    // the bought flag of one cannot be taken for another's.
    IAPPack pack;
    pack.type = part.pack;
    pack.productType = store::ProductType::NonConsumable;
    pack.shortID = TypePackIAPName(part.pack);
    pack.itemsResult = {{part.kind, 1}};
    pack.Claim(true, false);
  }
  EXPECT_TRUE(reindeer.IsPurchased());
  EXPECT_EQ(offers.activeSalePacks, std::vector<TypePackIAP>{TypePackIAP::StarterPack});
  EXPECT_EQ(offers.currentPack, TypePackIAP::StarterPack);
}

// Does without the fixture because the counting store has to be in the options before the app is
// constructed.
TEST(IAPPackCommit, AWholeGrantReachesTheStoreInOneCommit) {
  auto counting = std::make_unique<CommitCounter>();
  // Taken before the pointer is moved into the options. The object itself stays where it is, so
  // the reference holds for as long as the app keeps the store.
  CommitCounter& store = *counting;
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  options.prefs = std::move(counting);
  engine::HeadlessApp app(std::move(options));
  app.engine().scenes().Register("Scene", [](engine::Engine&) {});
  app.Boot("Scene");
  IAPPack pack;
  pack.type = TypePackIAP::PremiumPack;
  pack.shortID = "premium";
  // Two currencies, a booster and a branch skin, so the grant writes to several different records
  // that would each commit alone without a group.
  pack.itemsResult = {{GiftType::Coin, 10}, {GiftType::Gem, 5}, {GiftType::Return, 2}, {GiftType::ParkBranch, 1}};
  // Read after the boot, so that commits made while starting up do not count.
  const int saves = store.saves();
  pack.Claim(true, true);
  EXPECT_EQ(store.saves(), saves + 1);
  // Catches a write made after the commit, which the count of commits alone would miss.
  EXPECT_EQ(store.unsaved(), 0);
}

}  // namespace
}  // namespace economy
