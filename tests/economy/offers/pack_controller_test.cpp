// The offers root: the offer check with its one popup per check, the popup
// that waits until no bird flies, the turning of the shown pack, the remote
// switch, and a claim ending its offer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/offers/pack_base_controller.h"
#include "economy/offers/sale_offer_view.h"
#include "economy/support/offers_fixture.h"
#include "platform/engine/core/object.h"

namespace economy {
namespace {

constexpr const char* kTable = R"({"packs": [
  {"typePackIAP": "StarterPack", "typeSale": "Starter", "timeLifeType": "Day", "timeLife": 3, "delayShowInDay": 24},
  {"typePackIAP": "BigRemoveAdsPack", "typeSale": "Starter", "timeLifeType": "Hour", "timeLife": 30,
   "delayShowInDay": 12},
  {"typePackIAP": "HalloweenSalePack_1", "typeSale": "Config", "delayShowInDay": 24},
  {"typePackIAP": "ThreeSkinBirdPack", "typeSale": "Weekday", "saleInDay": true},
  {"typePackIAP": "SaleWeekend_3_Pack", "typeSale": "Weekend", "saleInDay": true}
]})";

// A schedule that offers its pack at every check through the common step.
class TestSchedule : public PackBaseController {
 public:
  TypePackIAP pack{};
  int shown = 0;
  void Init(PackController& offers) override {
    PackBaseController::Init(offers);
    packModel = SalePackDatabase::Of(engine()).GetPack(pack);
  }
  void CheckActive() override {
    PackBaseController::CheckActive();
    if (PackController* offers = controller.get()) offers->ActivatePack(*this);
  }
  void ShowPopup() override { ++shown; }
};

// Records what the offers hand a view.
class RecordingView : public SaleOfferView {
 public:
  std::vector<std::string> calls;
  void OnBound() override { calls.push_back("bound"); }
  void ChangePack(const SalePackDataModel* pack) override { calls.push_back(pack ? pack->Name() : "none"); }
  void DeactivateBody() override { calls.push_back("hidden"); }
};

class PackControllerTest : public testing::OffersFixture {
 public:
  PackControllerTest() {
    UseSaleTable(kTable);
    Start();
    engine::Object* holder = app.engine().CreateObject("Schedules");
    const auto add = [&](engine::Ref<PackBaseController>& slot, TypePackIAP pack) {
      TestSchedule* schedule = holder->AddComponentWith<TestSchedule>([&](TestSchedule& s) { s.pack = pack; });
      slot = schedule->RefAs<PackBaseController>();
      return schedule;
    };
    starter = add(offers().starterPackController, TypePackIAP::StarterPack);
    removeAds = add(offers().bigRemoveAdsPackController, TypePackIAP::BigRemoveAdsPack);
    halloween = add(offers().halloweenPackController, TypePackIAP::HalloweenSalePack_1);
    weekday = add(offers().inWeekPackController, TypePackIAP::ThreeSkinBirdPack);
    weekend = add(offers().weekendPackController, TypePackIAP::SaleWeekend_3_Pack);
    button = app.engine().CreateObject("Button")->AddComponent<RecordingView>();
    app.Step();
  }

  // A gameplay-scene start.
  void SceneStart() {
    OfferScene scene;
    scene.packItem = button->RefAs<SaleOfferView>();
    scene.birdsFlying = [this] { return birdsFlying; };
    scene.hideRemoveAdsButton = [this] { ++removeAdsHidden; };
    offers().ReLoad(std::move(scene));
  }

  TestSchedule *starter = nullptr, *removeAds = nullptr, *halloween = nullptr, *weekday = nullptr, *weekend = nullptr;
  RecordingView* button = nullptr;
  bool birdsFlying = false;
  int removeAdsHidden = 0;
};

TEST_F(PackControllerTest, TheWeekOffersWaitForTheStarterOffer) {
  SceneStart();
  EXPECT_EQ(offers().activeSalePacks, (std::vector<TypePackIAP>{TypePackIAP::StarterPack,
                                                                TypePackIAP::BigRemoveAdsPack,
                                                                TypePackIAP::HalloweenSalePack_1}));
  EXPECT_EQ(offers().currentPack, TypePackIAP::StarterPack);
  profile().SetStarterPackIsCompleted(true);
  SceneStart();
  EXPECT_EQ(offers().activeSalePacks,
            (std::vector<TypePackIAP>{TypePackIAP::StarterPack, TypePackIAP::BigRemoveAdsPack,
                                      TypePackIAP::HalloweenSalePack_1, TypePackIAP::SaleWeekend_3_Pack,
                                      TypePackIAP::ThreeSkinBirdPack}));
  EXPECT_EQ(removeAdsHidden, 2) << "a sale on hides the remove-ads button";
}

TEST_F(PackControllerTest, OnePopupPerCheckAndEveryDueDelayRestarts) {
  // All three are due; the first in check order opens its popup, and the
  // others have their delays restarted all the same.
  SceneStart();
  app.Step(2);
  EXPECT_EQ(starter->shown, 1);
  EXPECT_EQ(removeAds->shown, 0);
  EXPECT_EQ(halloween->shown, 0);
  for (TypePackIAP pack : {TypePackIAP::StarterPack, TypePackIAP::BigRemoveAdsPack, TypePackIAP::HalloweenSalePack_1}) {
    EXPECT_EQ(Sale(pack).LastTimeShowHome(), Now()) << TypePackIAPName(pack);
    EXPECT_TRUE(Sale(pack).IsActivated()) << TypePackIAPName(pack);
  }
  PassHours(12);
  SceneStart();
  app.Step(2);
  EXPECT_EQ(starter->shown, 1) << "its 24 hours are not over";
  EXPECT_EQ(removeAds->shown, 1) << "its 12 are, with 18 of its 30 hours left";
  PassHours(12);
  SceneStart();
  app.Step(2);
  EXPECT_EQ(starter->shown, 2);
  EXPECT_EQ(removeAds->shown, 1);
  PassHours(12);
  SceneStart();
  app.Step(2);
  EXPECT_EQ(removeAds->shown, 1) << "due, but its life is over";
  EXPECT_EQ(Sale(TypePackIAP::BigRemoveAdsPack).LastTimeShowHome(), Now()) << "the delay restarted anyway";
}

TEST_F(PackControllerTest, APopupWaitsUntilNoBirdFlies) {
  birdsFlying = true;
  SceneStart();
  app.Step(30);
  EXPECT_EQ(starter->shown, 0);
  birdsFlying = false;
  app.Step(2);
  EXPECT_EQ(starter->shown, 1);
  app.Step(10);
  EXPECT_EQ(starter->shown, 1);
}

TEST_F(PackControllerTest, APopupLeftWaitingEndsWithItsScene) {
  birdsFlying = true;
  SceneStart();
  app.Step(3);
  PassHours(1);
  SceneStart();  // nothing is due now
  birdsFlying = false;
  app.Step(5);
  EXPECT_EQ(starter->shown, 0);
}

TEST_F(PackControllerTest, TheShownPackTurnsEveryFewSeconds) {
  offers().timeBetweenPacks = 0.5f;
  SceneStart();
  button->calls.clear();
  app.Step();
  // The first frame turns already: the second pack of the list shows first.
  EXPECT_EQ(button->calls, std::vector<std::string>{"BigRemoveAdsPack"});
  app.Advance(0.6);
  app.Advance(0.6);
  EXPECT_EQ(button->calls, (std::vector<std::string>{"BigRemoveAdsPack", "HalloweenSalePack_1", "StarterPack"}));
  // A shown offer that ends leaves the list before the next turn.
  Sale(TypePackIAP::StarterPack).CheckEndSale(0);
  app.Step();
  EXPECT_EQ(offers().activeSalePacks,
            (std::vector<TypePackIAP>{TypePackIAP::BigRemoveAdsPack, TypePackIAP::HalloweenSalePack_1}));
  EXPECT_EQ(button->calls.back(), "StarterPack") << "the view keeps it until the turn";
  app.Advance(0.6);
  EXPECT_EQ(button->calls.back(), "HalloweenSalePack_1");
}

TEST_F(PackControllerTest, OneOfferKeepsShowingAndNoneHidesTheViews) {
  offers().timeBetweenPacks = 1;
  offers().halloweenPackController = {};
  offers().bigRemoveAdsPackController = {};
  RecordingView* banner = app.engine().CreateObject("Banner")->AddComponent<RecordingView>();
  SceneStart();
  offers().SetSaleBanner(banner);
  app.Advance(2.5);
  EXPECT_EQ(button->calls, (std::vector<std::string>{"bound", "StarterPack", "StarterPack", "StarterPack"}));
  EXPECT_EQ(banner->calls, (std::vector<std::string>{"StarterPack", "StarterPack", "StarterPack", "StarterPack"}));
  offers().RemovePack(TypePackIAP::StarterPack);
  app.Step();
  EXPECT_EQ(button->calls.back(), "hidden");
  EXPECT_EQ(banner->calls.back(), "hidden");
}

TEST_F(PackControllerTest, TheRemoteSwitchOffLeavesEverythingOff) {
  SetRemote("on_off_sale_inapp", "false");
  RecordingView* banner = app.engine().CreateObject("Banner")->AddComponent<RecordingView>();
  SceneStart();
  offers().SetSaleBanner(banner);
  app.Step(5);
  EXPECT_EQ(button->calls, std::vector<std::string>{"hidden"});
  EXPECT_EQ(banner->calls, std::vector<std::string>{"hidden"});
  EXPECT_TRUE(offers().activeSalePacks.empty());
  EXPECT_EQ(removeAds->shown + starter->shown + halloween->shown, 0);
  EXPECT_FALSE(Sale(TypePackIAP::StarterPack).IsActivated());
}

TEST_F(PackControllerTest, AClaimCountsThePurchaseAndEndsABoughtOffer) {
  SceneStart();
  IAPPack* pack = packs().GetPack(TypePackIAP::BigRemoveAdsPack);
  ASSERT_NE(pack, nullptr);
  pack->Claim(true, false);
  EXPECT_TRUE(Sale(TypePackIAP::BigRemoveAdsPack).IsPurchased());
  EXPECT_FALSE(offers().Contains(TypePackIAP::BigRemoveAdsPack));
  EXPECT_EQ(offers().currentPack, TypePackIAP::StarterPack);
}

}  // namespace
}  // namespace economy
