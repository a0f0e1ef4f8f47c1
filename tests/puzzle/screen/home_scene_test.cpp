// The dormant menu scene and the gameplay scene's player holder.
#include "puzzle/screen/home_scene.h"

#include <gtest/gtest.h>

#include "puzzle/play/game_play_controller.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle {
namespace {

using testing::GameplayHarness;

// The duel button is tapped first, while the menu is still up, because the campaign button takes
// the whole menu scene away.
TEST(HomeSceneTest, PlayLoadsTheCampaignAndTheDuelButtonDoesNothing) {
  GameplayHarness game;
  game.app().Boot("HomeScene");
  ASSERT_NE(HomeController::Instance(), nullptr);
  ASSERT_TRUE(game.app().Tap("HomeUI/PlayPVPBtn"));
  game.app().Step(3);
  EXPECT_EQ(game.app().activeScene(), "HomeScene");

  ASSERT_TRUE(game.app().Tap("HomeUI/PlayPVEBtn"));
  ASSERT_TRUE(game.app().StepUntil([&] { return game.app().activeScene() == "GamePlay"; }, 2));
  // The menu's root went with its scene.
  EXPECT_EQ(HomeController::Instance(), nullptr);
  // The scene becomes active before its level is playable, so the test waits before it reads the
  // gameplay root.
  ASSERT_TRUE(game.WaitPlaying());
  EXPECT_NE(game.root().playerContain.get(), nullptr);
}

TEST(HomeSceneTest, TheFirstMenuRootIsKept) {
  GameplayHarness game;
  game.app().Boot("HomeScene");
  HomeController* first = HomeController::Instance();
  ASSERT_NE(first, nullptr);
  engine::Object* copy = game.engine().CreateObject("HomeController2");
  copy->AddComponent<HomeController>();
  // The second root is given a frame to remove itself. Its whole object has to go, not just the
  // component, and `Instance()` must still be the first one.
  game.app().Step();
  EXPECT_EQ(HomeController::Instance(), first);
  EXPECT_EQ(game.engine().Find("HomeController2"), nullptr);
}

}  // namespace
}  // namespace puzzle
