// The gameplay screen's pack button: it shows the pack the offers turn to,
// counts its own copy of the time left down, ends an offer at 0 and opens
// the shown pack's box when tapped.

#include <gtest/gtest.h>

#include "economy/offers/pack_item.h"
#include "economy/support/offers_fixture.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/profile/time_manager.h"

namespace economy {
namespace {

// Each test hands the offers a scene holding the button, then steps the app so that the button
// takes up a pack and counts. The rows set the two ends of that count: the starter pack has no
// life at all, while 25 hours is 90000 seconds, just over a day.
constexpr const char* kTable = R"({"packs": [
  {"typePackIAP": "StarterPack", "typeSale": "Starter", "icon": "icon_gift", "timeLifeType": "Second", "timeLife": 0},
  {"typePackIAP": "BigRemoveAdsPack", "typeSale": "Starter", "icon": "icon_noads", "timeLifeType": "Hour",
   "timeLife": 25}
]})";

class PackItemTest : public testing::OffersFixture {
 public:
  PackItemTest() {
    UseSaleTable(kTable);
    Start();
    // The template goes under the scene's Canvas, so this comes after Start(). If nothing is
    // instantiated, button stays null, which is why each test asserts it first.
    engine::Object* top = app.engine().resources().Instantiate(PackItem::kTemplate, app.engine().Find("Canvas"));
    button = top ? top->GetComponent<PackItem>() : nullptr;
  }
  void SceneStart() {
    OfferScene scene;
    scene.packItem = button->RefAs<SaleOfferView>();
    scene.birdsFlying = [] { return true; };
    offers().ReLoad(std::move(scene));
  }
  std::string Text() { return button->timeTxt->text; }

  PackItem* button = nullptr;
};

TEST_F(PackItemTest, TheCountdownReadsInDaysFromADayOn) {
  ASSERT_NE(button, nullptr);
  profile().SetNumberOfAdsInDay(5);
  Sale(TypePackIAP::BigRemoveAdsPack).StartActive();
  SceneStart();
  app.Step();
  EXPECT_TRUE(button->object().activeSelf());
  EXPECT_EQ(button->currentSalePack, &Sale(TypePackIAP::BigRemoveAdsPack));
  EXPECT_EQ(button->icon->sprite, "icon_noads");
  // One step takes 90000 down to 89999, and 89999 / 86400 gives 1 whole day.
  EXPECT_EQ(Text(), shell::LocalizeFormat("s_end_in", shell::TimeManager::ShowTime3(89999)));
  EXPECT_EQ(Text(), shell::LocalizeFormat("s_end_in", shell::LocalizeFormat("s_days", 1)));
  // Written straight to the button: the next step counts on from 3600 instead of reading the
  // pack's time again, and below a day the text turns to hours, minutes and seconds.
  button->remainTime = 3600;
  app.Step();
  EXPECT_EQ(Text(), "00:59:59");
}

TEST_F(PackItemTest, ACountdownAtZeroEndsTheStarterOfferAndTheButtonGoes) {
  ASSERT_NE(button, nullptr);
  profile().SetCurrentLevel(9);
  SceneStart();
  ASSERT_EQ(offers().activeSalePacks, std::vector<TypePackIAP>{TypePackIAP::StarterPack});
  // The pack is still on show in the step that completes it; the list and then the button follow
  // one step later each.
  app.Step();
  EXPECT_EQ(button->currentSalePack, &Sale(TypePackIAP::StarterPack));
  EXPECT_TRUE(profile().StarterPackIsCompleted()) << "no life left: the first countdown ends it";
  app.Step();
  EXPECT_TRUE(offers().activeSalePacks.empty()) << "the turn after drops it";
  app.Step();
  EXPECT_FALSE(button->object().activeSelf());
}

TEST_F(PackItemTest, ATapOpensTheShownPacksBox) {
  ASSERT_NE(button, nullptr);
  int opened = 0;
  PackController::PackBoxes(app.engine())[TypePackIAP::BigRemoveAdsPack] = [&] { ++opened; };
  profile().SetNumberOfAdsInDay(5);
  SceneStart();
  // A tap opens the pack on show, so a step must come first to give the button one.
  app.Step();
  ASSERT_TRUE(app.Tap(&button->showBtn->object()));
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace economy
