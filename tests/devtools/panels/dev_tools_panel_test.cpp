// The developer tools screen in the running game: reached from the
// gameplay screen's developer strip, and its validator never touches the
// player's profile. Development builds only, as the screen is.
#ifndef NDEBUG

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/support/game_run.h"
#include "platform/engine/object.h"
#include "platform/engine/prefs.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "puzzle/play/game_play_controller.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace devtools {
namespace {

class DevToolsPanelTest : public ::testing::Test {
 protected:
  void Reach(const char* scene) {
    // The scene fades in over the old one, which takes the taps meanwhile.
    ASSERT_TRUE(run.FramesUntil([&] { return run.scene() == scene && !shell::SceneFader::IsFading(); }, 5)) << scene;
  }
  bool Tap(const std::string& path) { return run.app().Tap(path); }
  std::string Status(const std::string& path) {
    engine::Object* o = run.engine().Find(path);
    return o ? o->GetComponent<ui::Text>()->text : "(missing)";
  }
  void Type(const std::string& path, std::string text) {
    run.engine().Find(path)->GetComponent<ui::InputField>()->SetText(std::move(text));
  }

  // Past the first levels, whose tutorial holds every tap but the board's.
  static std::unique_ptr<engine::Prefs> PlayerAtLevel(int level) {
    auto prefs = engine::Prefs::InMemory();
    shell::UseProfile profile(*prefs);
    profile.SetCurrentLevel(level);
    profile.SetCurrentLevelPlay(level);
    return prefs;
  }

  test_support::TempFolder folder{"devtools"};
  app::testing::GameRun run{folder.path(), PlayerAtLevel(12)};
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
