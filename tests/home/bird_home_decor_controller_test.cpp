/*
 * Checks how the controller turns the profile's stored text of owned birds into a list, and how
 * unlocks are written back to that text. The fixture boots a bare scene and puts the controller on
 * a new object but does not call Init, because each test first sets up the profile that Init
 * reads. List and profile text are compared separately, since either could go stale alone.
 */
#include "home/bird_home_decor_controller.h"

#include <gtest/gtest.h>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace home {
namespace {

class BirdHomeDecorControllerTest : public ::testing::Test {
 protected:
  BirdHomeDecorControllerTest() {
    app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Scene");
    registry = app.engine().CreateObject("Root")->AddComponent<BirdHomeDecorController>();
  }
  test_support::LogCapture log;
  engine::HeadlessApp app;
  BirdHomeDecorController* registry = nullptr;
};

TEST_F(BirdHomeDecorControllerTest, OwnedBirdsComeFromTheProfileAndAnUnreadableListIsWrittenEmpty) {
  shell::UseProfile profile = shell::UseProfile::Current();
  for (const char* stored : {"", "{x", "\"3\""}) {
    profile.SetBirdOfPlayer(stored);
    registry->Init();
    EXPECT_TRUE(registry->lsCurrentBirdHomeDecor.empty()) << stored;
    EXPECT_EQ(profile.BirdOfPlayer(), "[]") << stored;
  }
  // This text does parse, and both ids come through in stored order, id 0 included.
  profile.SetBirdOfPlayer("[0,3]");
  registry->Init();
  EXPECT_EQ(registry->lsCurrentBirdHomeDecor, (std::vector<int>{0, 3}));
}

TEST_F(BirdHomeDecorControllerTest, UnlockingAnOwnedBirdAgainDoesNotOwnItTwice) {
  registry->Init();
  registry->UnlockBirdHomeDecor(5);
  registry->UnlockBirdHomeDecor(5);
  registry->UnlockBirdHomeDecor(1);
  // Order of unlocking is kept, 5 before 1, rather than sorted.
  EXPECT_EQ(shell::UseProfile::Current().BirdOfPlayer(), "[5,1]");
  EXPECT_TRUE(registry->HasOwnedBird(1));
  EXPECT_FALSE(registry->HasOwnedBird(0));
}

}  // namespace
}  // namespace home
