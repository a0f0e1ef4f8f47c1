// The popups that end a level, reached as a player reaches them: by winning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "progression/level_end/dialogue_rate.h"
#include "progression/level_end/lose_box.h"
#include "progression/level_end/iq_score_pass_controller.h"
#include "progression/level_end/win_box.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/support/extral_harness.h"
#include "puzzle/support/gameplay_harness.h"
#include "shell/localization/localization.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/path_templates.h"

namespace progression {
namespace {

using puzzle::testing::GameplayHarness;
using puzzle::testing::MakeLevel;

// One completion wins the level.
const puzzle::LevelConfig kOneMove = MakeLevel({{{0, 0, 0}}, {{0}}});

// Runs the real game headless, with one GameplayHarness per test, and reaches the win and rating
// popups by winning a level. In kOneMove branch 0 holds three birds of kind 0 and branch 1 holds
// the fourth, so the single move from 1 to 0 completes the level. Tests then leave the popup by
// tap, back key or direct call, and check the level that loads along with the saved profile.
class LevelEndTest : public ::testing::Test {
 protected:
  // Wins level `number` and waits for its popup to finish scaling in.
  void Win(int number) {
    // The following level gets the same one-move board before booting, because leaving the popup
    // loads number + 1.
    game.SetLevel(number + 1, kOneMove);
    ASSERT_TRUE(game.BootPlaying(number, kOneMove));
    game.Move(1, 0);
    ASSERT_TRUE(game.app().StepUntil([&] { return shell::BoxController::Instance().Top() != nullptr; }, 6));
    game.app().Advance(0.6);
  }
  // The name is compared only once play has begun, because the && stops at a failed wait. A popup
  // that led to the wrong level fails here on the name.
  bool NextLevelLoaded(int number) {
    return game.WaitPlaying() && game.level().levelName == puzzle::LevelResourceName(true, number);
  }

  GameplayHarness game;
};

// The score starts at 7 so that adding to the total can be told from overwriting it: a level score
// of 10 would give 17.
TEST_F(LevelEndTest, TheWinPopupBooksTheLevelIQScoreAndItsNextButtonLoadsTheNextLevel) {
  game.profile().SetIQScore(7);
  Win(2);
  WinBox* box = WinBox::instance();
  ASSERT_NE(box, nullptr);
  const int level = game.root().iqScoreController->score;
  EXPECT_GT(level, 0);
  EXPECT_EQ(game.profile().IQScore(), 7 + level);
  EXPECT_EQ(box->iqScorePassController->iqScoreText->text, std::to_string(level));
  // Setup again in the same scene keeps the popup and refreshes it.
  EXPECT_EQ(WinBox::Setup(), box);
  // Setup returns the same box but adds the level score each time it runs, so two calls leave 7 +
  // 2 * level. A caller that runs it twice for one win books that win twice.
  EXPECT_EQ(game.profile().IQScore(), 7 + 2 * level);

  game.app().Tap(&box->nextLevelBtn->object());
  game.app().Step();
  EXPECT_TRUE(NextLevelLoaded(3));
}

TEST_F(LevelEndTest, TheBackKeyOnTheWinPopupAlsoLeadsOn) {
  Win(2);
  ASSERT_NE(WinBox::instance(), nullptr);
  game.app().PressBack();
  game.app().Step();
  EXPECT_TRUE(NextLevelLoaded(3));
}

// Level 5 brings the rating popup in place of the win popup, whereas level 2 above gets the win
// popup. The profile total must equal this level's score alone, so the test relies on a fresh
// profile starting at zero.
TEST_F(LevelEndTest, ARatingLevelAsksForStarsAndItsCloseLeadsOn) {
  Win(5);
  EXPECT_EQ(WinBox::instance(), nullptr);
  DialogueRate* rate = DialogueRate::instance();
  ASSERT_NE(rate, nullptr);
  // The level's IQ score is booked here too.
  EXPECT_EQ(game.profile().IQScore(), game.root().iqScoreController->score);

  // Confirming without a star does nothing.
  game.app().Tap(&rate->btnConfirm->object());
  EXPECT_EQ(shell::BoxController::Instance().Top(), rate);

  // Buttons are indexed from zero and stars counted from one, so index 2 gives countStar 3 and
  // fills the first three of the five images.
  game.app().Tap(&rate->lstBtnStar[2]->object());
  EXPECT_EQ(rate->countStar, 3);
  std::vector<std::string> sprites;
  for (const auto& image : rate->lstImgStar) sprites.push_back(image->sprite);
  EXPECT_THAT(sprites, ::testing::ElementsAre("icon_star", "icon_star", "icon_star", "icon_star_empty",
                                              "icon_star_empty"));

  // Fewer than five stars: thanks, and the popup comes back on the next rating level.
  game.app().Tap(&rate->btnConfirm->object());
  game.app().Step();
  EXPECT_TRUE(game.profile().CanShowRate());
  EXPECT_TRUE(NextLevelLoaded(6));
}

// ClickStar takes the number of stars, not a button index, so 5 is the full rating. Only that
// turns CanShowRate off here; the three stars of the previous test leave it on.
TEST_F(LevelEndTest, FiveStarsStopTheRatingPopupForGood) {
  Win(11);
  DialogueRate* rate = DialogueRate::instance();
  ASSERT_NE(rate, nullptr);
  rate->ClickStar(5);
  game.app().Tap(&rate->btnConfirm->object());
  game.app().Step();
  EXPECT_FALSE(game.profile().CanShowRate());
  EXPECT_TRUE(NextLevelLoaded(12));
}

// Opened directly, without winning a level. RateAction with no star chosen leaves CanShowRate on,
// and a single star is then enough to turn it off, unlike the level-end popup, which needs five.
TEST_F(LevelEndTest, TheFeatureRatingPopupStopsAfterAnyRating) {
  game.Boot(1);
  DialogueRateFeature* rate = DialogueRateFeature::Setup();
  ASSERT_NE(rate, nullptr);
  rate->Show();
  game.app().Advance(0.6);
  rate->RateAction();
  EXPECT_TRUE(game.profile().CanShowRate());  // no star yet
  rate->ClickStar(1);
  rate->RateAction();
  EXPECT_FALSE(game.profile().CanShowRate());
}

// Setup only prepares the box and hands back the same one when called again; Show puts it on
// screen. No level 5 is installed, since a replay must load level 4 again and leave the profile's
// current level at 4.
TEST_F(LevelEndTest, TheLosePopupReplaysTheSameLevel) {
  ASSERT_TRUE(game.BootPlaying(4, kOneMove));
  LoseBox* lose = LoseBox::Setup();
  ASSERT_NE(lose, nullptr);
  EXPECT_EQ(LoseBox::Setup(), lose);
  lose->Show();
  game.app().Advance(0.6);
  game.app().Tap(&lose->replayBtn->object());
  game.app().Step();
  EXPECT_TRUE(NextLevelLoaded(4));
  EXPECT_EQ(game.profile().CurrentLevel(), 4);
}

TEST_F(LevelEndTest, ABombLossSaysWhyAndTheBackKeyReplaysTheLevel) {
  // 0:[0,1] 1:[1,0] 2:[]: the bomb on the 1 on top of branch 0 explodes at the first move.
  const puzzle::LevelConfig bombed = puzzle::testing::WithExtrals(
      {{{0, 1}}, {{1, 0}}, {{}}}, {puzzle::testing::OnBird(puzzle::ExtralPlayType::Boom, 0, 0, {1})});
  ASSERT_TRUE(game.BootPlaying(4, bombed));
  // The move has to wait until the extras report ready, because the loss depends on the bomb being
  // in place on its bird.
  ASSERT_TRUE(game.app().StepUntil([&] { return game.root().extralPlayController->IsExtralsReady(); }, 5));
  game.Move(0, 2);
  // An existing instance is not enough: the box must also be active in the scene before its texts
  // are read.
  ASSERT_TRUE(game.app().StepUntil([] { return LoseBox::instance() && LoseBox::instance()->object().activeInHierarchy(); }, 4));
  game.app().Advance(0.6);

  LoseBox* lose = LoseBox::instance();
  const ui::Text* reason = nullptr;
  for (const ui::Text* text : lose->object().GetComponentsInChildren<ui::Text>()) {
    if (text->object().name() == "LoseReason") reason = text;
  }
  ASSERT_NE(reason, nullptr);
  const std::string why = shell::Localize("s_failed_bomb");
  // Guards the next check: if the lookup merely gave back the key, popup and expectation could
  // match while the player saw no real sentence.
  EXPECT_NE(why, "s_failed_bomb");
  EXPECT_EQ(reason->text, why);
  // Behind it, no bird is left on the board, not even the bomb's mark.
  for (const puzzle::BirdBase* bird : game.engine().FindObjectsOfType<puzzle::BirdBase>()) {
    // Birds marked as flown out are skipped. For the others, body and mark are separate objects
    // and are checked one by one, through activeInHierarchy so that a hidden parent counts as
    // hidden.
    if (bird->isFlyOut) continue;
    EXPECT_FALSE(bird->body->object().activeInHierarchy()) << bird->object().name();
    EXPECT_FALSE(bird->mark->object().activeInHierarchy()) << "a stray mark stays on " << bird->object().name();
  }

  // Back plays the lost level again, as its one button does.
  game.app().PressBack();
  game.app().Step();
  EXPECT_TRUE(NextLevelLoaded(4));
  EXPECT_EQ(game.profile().CurrentLevel(), 4);
  // Two birds on each of the first two branches make 4, so the replay starts from the full board
  // again.
  EXPECT_EQ(game.level().numBirdInLevel(), 4);
  EXPECT_EQ(game.root().state, puzzle::StateGame::Playing);
}

// Each template must carry a component derived from BaseBox on its top object and be built with
// that object switched off; a template saved as active would appear before Show is called.
TEST(LevelEndTemplates, EveryPopupTemplateBuildsWithItsBox) {
  GameplayHarness game;
  game.Boot(1);
  const std::vector<std::string_view> paths = {shell::PathTemplates::WIN_BOX, shell::PathTemplates::LOSE_BOX,
                                               shell::PathTemplates::RATE_GAME_BOX,
                                               shell::PathTemplates::RATE_GAME_FEATURE_BOX};
  for (std::string_view path : paths) {
    engine::Object* top = game.engine().resources().Instantiate(path);
    ASSERT_NE(top, nullptr) << path;
    EXPECT_NE(top->GetComponent<shell::BaseBox>(), nullptr) << path;
    EXPECT_FALSE(top->activeSelf()) << path << " shows only when its box is shown";
  }
}

}  // namespace
}  // namespace progression
