// The developer tools screen in the running game: reached from the
// gameplay screen's developer strip, and its validator never touches the
// player's profile. Development builds only, as the screen is.
#ifndef NDEBUG

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devtools/support/panel_run.h"
#include "platform/engine/core/object.h"
#include "puzzle/play/game_play_controller.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace devtools {
namespace {

class DevToolsPanelTest : public testing::PanelTest {
 protected:
  DevToolsPanelTest() : PanelTest("devtools") {}
  std::string Status(const std::string& path) { return TextAt(path); }
  void Type(const std::string& path, std::string text) { TypeAt(path, std::move(text)); }
};

TEST_F(DevToolsPanelTest, TheStripOpensTheToolsAndTheValidatorPlaysOnAThrowawayProfile) {
  run.device->SetOnline(false);
  run.Start();
  Reach("GamePlay");
  shell::UseProfile profile(run.engine().prefs());
  const int level = profile.CurrentLevel();
  ASSERT_EQ(level, 12);
  ASSERT_TRUE(Tap("GameUI/TestPanel/ToolsBtn"));
  Reach("DevTools");

  // Levels 40 and 41 of the shipped files, with an egg and more.
  Type("DevToolsUI/FromLevel", "40");
  Type("DevToolsUI/ToLevel", "41");
  ASSERT_TRUE(Tap("DevToolsUI/PlacementBtn"));
  EXPECT_EQ(Status("DevToolsUI/LevelStatus"), "Placement: 0 findings in 2 levels built");
  ASSERT_TRUE(Tap("DevToolsUI/LockBtn"));
  EXPECT_EQ(Status("DevToolsUI/LevelStatus"), "Lock: 0 findings in 2 levels built");
  EXPECT_EQ(&engine::Engine::Current(), &run.engine());
  EXPECT_EQ(shell::UseProfile(run.engine().prefs()).CurrentLevel(), level);
  EXPECT_EQ(run.engine().time().timeScale(), 1);

  {
    test_support::LogCapture log;
    ASSERT_TRUE(Tap("DevToolsUI/DuelConfigBtn"));
    EXPECT_TRUE(log.Has("-{\"version_except\":", engine::Log::Level::kError));
  }
  ASSERT_TRUE(Tap("DevToolsUI/BackBtn"));
  Reach("GamePlay");
  EXPECT_NE(puzzle::GamePlayController::Instance(), nullptr);
}

}  // namespace
}  // namespace devtools

#endif  // NDEBUG
