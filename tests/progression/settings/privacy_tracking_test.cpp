// The privacy question and the tracking permission, which nothing in the
// game asks yet: driven directly, with taps and the back key.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "platform/ui/selectable.h"
#include "progression/settings/privacy_box.h"
#include "progression/settings/tracking_box.h"
#include "puzzle/support/gameplay_harness.h"
#include "shell/popups/box_controller.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace progression {
namespace {

using puzzle::testing::GameplayHarness;

class PrivacyBoxTest : public ::testing::Test {
 protected:
  PrivacyBoxTest() { game.Boot(1); }

  PrivacyBox* Ask(int id) {
    return PrivacyBox::Setup([this, id] { answers.push_back(id); }, [this, id] { answers.push_back(-id); });
  }
  static bool Gone(const engine::Ref<PrivacyBox>& box) { return !box.alive() || box->object().destroying(); }

  GameplayHarness game;
  // +id for a yes, -id for a no.
  std::vector<int> answers;
};

TEST_F(PrivacyBoxTest, EachButtonClosesThePopupThenAnswers) {
  PrivacyBox* first = Ask(1);
  ASSERT_NE(first, nullptr);
  PrivacyBox* second = Ask(2);
  EXPECT_NE(first, second);  // a new popup at every call
  EXPECT_EQ(shell::BoxController::Instance().Top(), nullptr);  // not on the stack
  game.app().Step();
  // The later popup is on top: its no first, then the first one's yes.
  ASSERT_TRUE(game.app().Tap(&second->noBtn->object()));
  ASSERT_TRUE(game.app().Tap(&first->yesBtn->object()));
  EXPECT_EQ(answers, (std::vector<int>{-2, 1}));
  game.app().Step();
  EXPECT_EQ(game.engine().FindObjectOfType<PrivacyBox>(true), nullptr);
}

TEST_F(PrivacyBoxTest, TheBackKeyAnswersNoForEveryPopupUpAndOnlyForThose) {
  // One answered and gone: its no-action never runs again.
  PrivacyBox* answered = Ask(1);
  game.app().Step();
  ASSERT_TRUE(game.app().Tap(&answered->yesBtn->object()));
  game.app().Step();
  engine::Ref<PrivacyBox> second = Ask(2)->RefAs<PrivacyBox>();
  engine::Ref<PrivacyBox> third = Ask(3)->RefAs<PrivacyBox>();
  game.app().Step();
  game.app().PressBack();
  game.app().Step();
  EXPECT_EQ(answers, (std::vector<int>{1, -2, -3}));
  EXPECT_TRUE(Gone(second));
  EXPECT_TRUE(Gone(third));
  // A later back press finds nothing to answer.
  game.app().PressBack();
  game.app().Step();
  EXPECT_EQ(answers.size(), 3u);
}

TEST(TrackingBox, EitherAnswerIsStoredWithoutMovingTheSaveVersionThenClosesWithItsAction) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    GameplayHarness game;
    game.Boot(1);
    shell::UseProfile profile = game.profile();
    EXPECT_FALSE(profile.IsTrackedPremission());
    TrackingBox* box = TrackingBox::Setup();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->object().activeSelf());  // Setup does not show it
    EXPECT_EQ(TrackingBox::Setup(), box);
    int closed = 0;
    box->Show([&] { ++closed; });
    EXPECT_FALSE(box->object().activeSelf());
    box->Show();
    game.app().Advance(0.6);
    const int version = profile.prefs().VersionData();
    ASSERT_TRUE(game.app().Tap(yes ? &box->yesTrackingBtn->object() : &box->noTrackingBtn->object()));
    EXPECT_TRUE(profile.IsTrackedPremission());
    EXPECT_EQ(profile.IsAcceptTracker(), yes);
    EXPECT_EQ(profile.prefs().VersionData(), version);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(box->object().activeSelf());
    EXPECT_EQ(shell::BoxController::Instance().Top(), nullptr);
  }
}

}  // namespace
}  // namespace progression
