/*
 * Checks the store of bird notices and the popup notice sent when a scene loads. Records are read
 * from the profile by Init, changed by UpdateOfflineNotificationData and saved back as JSON, so a
 * second controller started in the same app stands in for the next run. Time comes from a settable
 * clock, which lets the tests file cases already due and control the cooldown. A notice is
 * recognised by its log line.
 */
#include "home/notification_controller.h"

#include <gtest/gtest.h>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace home {
namespace {

using test_support::LogCapture;

class NotificationControllerTest : public ::testing::Test {
 protected:
  NotificationControllerTest() : app(Options()) {
    app.engine().scenes().Register("LoadingScene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.engine().scenes().Register("GamePlay", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("LoadingScene");
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  // Each call adds another root with its own controller and leaves earlier ones in place. The root
  // is kept across scene loads, because the tests load GamePlay afterwards and expect this
  // controller to react.
  NotificationController& Start() {
    engine::Object* root = app.engine().CreateObject("Root");
    root->DontDestroyOnLoad();
    auto* centre = root->AddComponent<NotificationController>();
    centre->Init();
    return *centre;
  }
  // Sets the tutorial flags that hold notices back. Sending tests call this before Start; the last
  // test leaves it out on purpose.
  void FinishHomeTutorial() {
    shell::VersionedPrefs prefs = shell::VersionedPrefs::Current();
    for (const char* key : {"key_tut_open_home_decor", "key_tut_feed_bird", "key_tut_update_bird",
                            "key_tut_unlock_table", "key_tut_unlock_sofa", "key_tut_rank_happy_score"}) {
      prefs.WriteBool(shell::WriteMode::kRaw, key, true);
    }
  }

  LogCapture log;
  // Declaration order matters: the clock exists before it is put in use, and both come before the
  // app, so the app is built under the fixed time and destroyed before the clock goes away.
  device::SettableClock clock{device::DateTime::FromCivil(2025, 6, 1, 12, 0, 0, 0, device::DateTimeKind::kUtc)};
  device::ScopedClock useClock{clock};
  engine::HeadlessApp app;
};

TEST_F(NotificationControllerTest, EmptyOrDamagedStoreGivesAFreshRecordPerCatalogueKind) {
  // Empty text, text that is not JSON, and valid JSON of the wrong shape all have to end in the
  // same fresh records.
  for (const char* stored : {"", "{not json", "[1,2]"}) {
    shell::UseProfile::Current().SetNotificationData(stored);
    NotificationController& centre = Start();
    EXPECT_EQ(centre.records().size(), 5u) << stored;
    EXPECT_FALSE(centre.records().at(NotificationId::BirdSick).customData) << stored;
    const std::string saved = shell::UseProfile::Current().NotificationData();
    EXPECT_NE(saved.find("\"BirdBoring\""), std::string::npos);
    // An absent case list is saved as the quoted text "null", not as a JSON null.
    EXPECT_NE(saved.find("\"_savedCustomData\":\"null\""), std::string::npos);
  }
}

TEST_F(NotificationControllerTest, FilingTheSameBirdTwiceKeepsOneEntryWithTheLaterTime) {
  NotificationController& centre = Start();
  const device::DateTime first = clock.Now().AddHours(2);
  const device::DateTime later = clock.Now().AddHours(5);
  // Within one kind the bird is the key. Bird 3 is filed at +2 and then +5 hours and ends as one
  // entry at +5 in its first place; bird 4 gets an entry of its own, giving two.
  centre.UpdateOfflineNotificationData(NotificationId::BirdHungry0, {3, first});
  centre.UpdateOfflineNotificationData(NotificationId::BirdHungry0, {3, later});
  centre.UpdateOfflineNotificationData(NotificationId::BirdHungry0, {4, first});
  const auto& cases = *centre.records().at(NotificationId::BirdHungry0).customData;
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].birdName, 3);
  EXPECT_EQ(cases[0].TimeInvoke, later);
  // What was saved reads back the same in the next run.
  NotificationController& next = Start();
  const auto& reread = *next.records().at(NotificationId::BirdHungry0).customData;
  ASSERT_EQ(reread.size(), 2u);
  EXPECT_EQ(reread[0].TimeInvoke, later);
}

TEST_F(NotificationControllerTest, SceneLoadSendsTheSickNoticeOverTheHungryOneOncePerMinute) {
  FinishHomeTutorial();
  NotificationController& centre = Start();
  const device::DateTime past = clock.Now().AddHours(-1);
  // Both cases are an hour overdue and concern the same bird, so only the priority between the
  // kinds decides which is sent.
  centre.UpdateOfflineNotificationData(NotificationId::BirdSick, {2, past});
  centre.UpdateOfflineNotificationData(NotificationId::BirdHungry0, {2, past});
  // Moves past the one-minute cooldown before the first load.
  clock.Advance(device::Ticks(2 * device::DateTime::kTicksPerMinute));
  app.engine().scenes().LoadScene("GamePlay");
  app.Step(2);
  // In the log, 3 is the sick notice and 0 the hungry one.
  EXPECT_EQ(log.Count("Full Notification Popup Id: 3", engine::Log::Level::kInfo), 1);
  EXPECT_EQ(log.Count("Full Notification Popup Id: 0", engine::Log::Level::kInfo), 0);
  EXPECT_EQ(centre.lastFullNotice(), clock.Now());
  // The clock has not moved since the notice, so this load falls inside the cooldown and logs that
  // instead of sending.
  app.engine().scenes().LoadScene("GamePlay");
  app.Step(2);
  EXPECT_EQ(log.Count("On Popup Notification Cooldown", engine::Log::Level::kInfo), 1);
}

TEST_F(NotificationControllerTest, NoNoticeBeforeTheHomeTutorialIsDone) {
  NotificationController& centre = Start();
  // Overdue by an hour like the case that is sent above, but here the tutorial flags are unset.
  centre.UpdateOfflineNotificationData(NotificationId::BirdSick, {2, clock.Now().AddHours(-1)});
  app.engine().scenes().LoadScene("GamePlay");
  app.Step(2);
  EXPECT_FALSE(log.Has("Full Notification Popup Id"));
}

}  // namespace
}  // namespace home
