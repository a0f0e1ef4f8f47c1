// Every scene and template the game registers, built headless with the real
// start-up: each sprite, skeleton, skin, animation, clip, sound and text key
// it names is in the shipped tables, so no player ever sees a placeholder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "shell/localization/localization.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"
#include "support/resolve_names.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

using engine::MissingNames;
using engine::NameKind;
using engine::Object;
using test_support::ResolveNames;

void ResolveScene(engine::Engine& e) {
  for (const Object* root : e.roots()) ResolveNames(e, *root);
}

class AllResourcesTest : public ::testing::Test {
 protected:
  // The real start-up, into the first gameplay screen.
  void Start() {
    run.Start();
    ASSERT_TRUE(run.FramesUntil([&] { return run.scene() == "GamePlay"; }, 8)) << run.scene();
    run.Advance(3);
  }

  // Each name is reported once, by its first user: what is new since the
  // last check belongs to `where`.
  void ExpectNothingMissing(const std::string& where) {
    const MissingNames& missing = MissingNames::Of(run.engine());
    EXPECT_EQ(missing.entries().size(), checked) << where << " asks for names no table holds:\n"
                                                 << missing.Describe(checked);
    checked = missing.entries().size();
  }
  size_t checked = 0;

  test_support::LogCapture log;
  test_support::TempFolder folder{"all-resources"};
  GameRun run{folder.path()};
};

TEST_F(AllResourcesTest, TheLookupsOfAScreenReportWhatTheyMiss) {
  // The check below is only as good as its reporting: a name no table holds
  // must show up, once, under its kind.
  Start();
  engine::Engine& e = run.engine();
  const size_t before = MissingNames::Of(e).entries().size();
  Object* probe = e.CreateObject("Probe");
  probe->AddComponentWith<render::SpriteRenderer>([](render::SpriteRenderer& sr) { sr.sprite = "no_such_sprite"; });
  ResolveNames(e, *probe);
  ui::UiSystem::Of(e).sprites().Get("no_such_sprite");
  shell::Localization::Current().Get("s_no_such_key");
  e.audio().Clip("noSuchSound");
  EXPECT_EQ(e.resources().Instantiate("No/Such/Template"), nullptr);
  const std::vector<MissingNames::Entry> entries(MissingNames::Of(e).entries().begin() + static_cast<long>(before),
                                                 MissingNames::Of(e).entries().end());
  ASSERT_EQ(entries.size(), 4u) << MissingNames::Of(e).Describe(before);
  EXPECT_EQ(entries[0].kind, NameKind::kSprite);
  EXPECT_EQ(entries[0].name, "no_such_sprite");
  EXPECT_EQ(entries[1].kind, NameKind::kText);
  EXPECT_EQ(entries[1].name, "s_no_such_key");
  EXPECT_EQ(entries[2].kind, NameKind::kSound);
  EXPECT_EQ(entries[3].kind, NameKind::kTemplate);
  probe->Destroy();
}

TEST_F(AllResourcesTest, EveryTemplateNamesOnlyWhatTheTablesHold) {
  Start();
  ExpectNothingMissing("the start-up and the first level");
  engine::Engine& e = run.engine();
  const std::vector<std::string> paths = e.resources().TemplatePaths();
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    Object* holder = e.CreateObject("Holder");
    Object* top = e.resources().Instantiate(path, holder);
    ASSERT_NE(top, nullptr) << path;
    run.Frames(2);
    ResolveNames(e, *holder);
    holder->Destroy();
    run.Frames(1);
    ExpectNothingMissing("template \"" + path + "\"");
  }
}

TEST_F(AllResourcesTest, EverySceneNamesOnlyWhatTheTablesHold) {
  Start();
  ResolveScene(run.engine());
  ExpectNothingMissing("scene \"GamePlay\" after the start-up");
  for (const std::string& scene : run.engine().scenes().Names()) {
    if (scene == "LoadingScene") continue;  // the start-up above built it
    ASSERT_TRUE(run.engine().scenes().LoadScene(scene));
    run.Frames(2);
    run.Advance(3);
    ResolveScene(run.engine());
    ExpectNothingMissing("scene \"" + scene + "\"");
  }
}

TEST_F(AllResourcesTest, TheFirstLevelsAndEveryObstacleIntroductionNameOnlyWhatTheTablesHold) {
  Start();
  ExpectNothingMissing("the start-up");
  // The hand's first levels, then the bomb, cage, sleep, egg and prison
  // introductions, each played until its obstacles have shown and its panel is up.
  struct Play {
    int level;
    const char* panel;  // the introduction up once the obstacles have shown
  };
  const Play plays[] = {{1, nullptr},
                        {2, nullptr},
                        {11, "TutBoomExtral"},
                        {20, "TutLockBirdExtral"},
                        {30, "TutSleepExtral"},
                        {40, "TutEggExtral"},
                        {50, "TutLockStandExtral"}};
  for (const Play& play : plays) {
    SCOPED_TRACE(play.level);
    shell::UseProfile profile(run.engine().prefs());
    profile.SetCurrentLevel(play.level);
    profile.SetCurrentLevelPlay(play.level);
    ASSERT_TRUE(run.engine().scenes().LoadScene("GamePlay"));
    run.Frames(2);
    if (play.panel) {
      EXPECT_TRUE(run.FramesUntil(
          [&] {
            const Object* panel = run.engine().Find(play.panel);
            return panel && panel->activeInHierarchy();
          },
          6));
    } else {
      run.Advance(3);
    }
    ResolveScene(run.engine());
    ExpectNothingMissing("level " + std::to_string(play.level));
  }
}

}  // namespace
}  // namespace app::testing
