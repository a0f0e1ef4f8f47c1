#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/support/game_run.h"
#include "platform/engine/core/object.h"
#include "platform/engine/storage/prefs.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "support/temp_folder.h"

namespace devtools::testing {

// The running game with a player past the first levels (whose tutorial
// holds every tap but the board's), for driving the developer panels by
// taps and typed fields.
class PanelTest : public ::testing::Test {
 protected:
  explicit PanelTest(const char* folderName) : folder{folderName}, run{folder.path(), PlayerAtLevel(12)} {}

  void Reach(const char* scene) {
    // The scene fades in over the old one, which takes the taps meanwhile.
    ASSERT_TRUE(run.FramesUntil([&] { return run.scene() == scene && !shell::SceneFader::IsFading(); }, 5)) << scene;
  }
  bool Tap(const std::string& path) { return run.app().Tap(path); }
  std::string TextAt(const std::string& path) {
    engine::Object* o = run.engine().Find(path);
    return o ? o->GetComponent<ui::Text>()->text : "(missing)";
  }
  void TypeAt(const std::string& path, std::string text) {
    run.engine().Find(path)->GetComponent<ui::InputField>()->SetText(std::move(text));
  }

  static std::unique_ptr<engine::Prefs> PlayerAtLevel(int level) {
    auto prefs = engine::Prefs::InMemory();
    shell::UseProfile profile(*prefs);
    profile.SetCurrentLevel(level);
    profile.SetCurrentLevelPlay(level);
    return prefs;
  }

  test_support::TempFolder folder;
  app::testing::GameRun run;
};

}  // namespace devtools::testing
