// The pack reward popup: one per scene, its home-decoration button chosen
// by the home tutorial's flag, and the tutorial hands.

#include "economy/packs/reward_iap_box.h"

#include <gtest/gtest.h>

#include "economy/rewards/economy_links.h"
#include "economy/support/economy_fixture.h"
#include "platform/engine/storage/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace economy {
namespace {

// Sets up the popup, shows it and clicks its buttons, with the links to the home and the features
// hub replaced by recorders that append to opened. The tutorial flag lives in the prefs and is
// read by Setup2, so it has to be set before that call; a later change only counts at the next
// set-up. Steps after Show or a click let the popup finish moving before its state is read.
class RewardIAPBoxTest : public testing::EconomyFixture {
 public:
  RewardIAPBoxTest() {
    Start();
    EconomyLinks& links = EconomyLinks::Of(app.engine());
    links.openHomeDecor = [this](engine::Object*) { opened.push_back("home"); };
    links.openFeatureBox = [this] { opened.push_back("features"); };
  }
  void SetTutorialDone(bool done) {
    app.engine().prefs().SetInt(RewardIAPBox::kTutOpenHomeDecorKey, done ? 1 : 0);
  }
  // An unset reference counts as not shown. The object's own flag is read, not its parents', so a
  // part can count as shown inside a hidden popup.
  static bool Shown(const engine::ObjectRef& ref) { return ref && ref->activeSelf(); }
  static bool Shown(const engine::Ref<ui::Button>& ref) { return ref && ref->object().activeSelf(); }
  std::vector<std::string> opened;
};

TEST_F(RewardIAPBoxTest, OnePopupPerSceneAndTheLastSetupWins) {
  RewardIAPBox* first = RewardIAPBox::Setup2(true, true);
  ASSERT_NE(first, nullptr);
  RewardIAPBox* second = RewardIAPBox::Setup2(false, false);
  EXPECT_EQ(first, second);
  EXPECT_FALSE(second->smallReward);
  EXPECT_FALSE(Shown(second->btnHomeDecor));
  // The popup is reused, so the second set-up must also undo the transparent claim button that
  // goes with the home button.
  EXPECT_EQ(second->claimBtn->graphic()->color, engine::Color::White());
  EXPECT_FALSE(second->object().activeSelf()) << "the caller shows it";
}

TEST_F(RewardIAPBoxTest, ThePetBirdGiftLeadsHomeOrFirstToTheFeaturesHub) {
  SetTutorialDone(false);
  RewardIAPBox* box = RewardIAPBox::Setup2(false, true);
  box->Show({}, {});
  app.Step(40);
  EXPECT_TRUE(Shown(box->btnHomeDecor));
  EXPECT_TRUE(Shown(box->btnBack));
  EXPECT_TRUE(Shown(box->handTut)) << "the hand points at the home button";
  EXPECT_FALSE(Shown(box->handTutClaim));
  EXPECT_EQ(box->claimBtn->graphic()->color.a, 0);
  SetTutorialDone(true);  // too late: the button was bound at set-up
  box->btnHomeDecor->Click();
  EXPECT_EQ(opened, std::vector<std::string>{"features"});
  app.Step(40);
  EXPECT_FALSE(box->object().activeSelf()) << "it closed first";

  // This set-up reads the flag as done, so the same click now leads to the home and the hand stays
  // away.
  box = RewardIAPBox::Setup2(false, true);
  box->Show({}, {});
  app.Step(40);
  EXPECT_FALSE(Shown(box->handTut));
  box->btnHomeDecor->Click();
  EXPECT_EQ(opened, (std::vector<std::string>{"features", "home"}));
}

TEST_F(RewardIAPBoxTest, OutsideTheHomeSceneTheClaimHandKeepsItsState) {
  SetTutorialDone(false);
  RewardIAPBox* box = RewardIAPBox::Setup2(false, false);
  // Switched on by hand to prove that a set-up with the tutorial unfinished leaves it alone, while
  // one with the tutorial done turns it off.
  box->handTutClaim->SetActive(true);
  RewardIAPBox::Setup2(false, false);
  EXPECT_TRUE(Shown(box->handTutClaim));
  SetTutorialDone(true);
  RewardIAPBox::Setup2(false, false);
  EXPECT_FALSE(Shown(box->handTutClaim));
}

}  // namespace
}  // namespace economy
