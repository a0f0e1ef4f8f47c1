// The start-up of the real game, played headless on a local device: from the
// start hook through "LoadingScene" into "GamePlay", online and offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "online/home_decor_player_data.h"
#include "online/login_controller.h"
#include "online/player_data.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "services/ads_analytics/analytics_controller.h"
#include "shell/startup/app_quit.h"
#include "shell/popups/confirm_box.h"
#include "shell/startup/game_services.h"
#include "shell/localization/localization.h"
#include "shell/core/simple_pool2.h"
#include "shell/effects/effect_controller.h"
#include "shell/effects/money_effect.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/scene_fader.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

using test_support::LogCapture;
using test_support::TempFolder;
using shell::GameServices;
using shell::RemoteConfigController;
using shell::UseProfile;

// Plays the start of the game through GameRun: a test first sets the network, stored preferences,
// remote values or latency, then calls Start and steps frames to the moment it checks. The folder
// stands for the device, so a second GameRun on it finds what the first left there, while the
// profile carries over only when the preferences are opened from that folder. The calendar clock
// stands at a fixed date until a test moves it, apart from the game seconds that frames add up.
// Fixtures derived from this one begin inside the gameplay scene or add parameters.
class StartUpTest : public ::testing::Test {
 protected:
  TempFolder folder{"startup"};
  LogCapture log;
  device::SettableClock clock{device::DateTime::FromCivil(2025, 3, 14, 10, 0, 0, 0, device::DateTimeKind::kUtc)};
  // Declared after the clock it puts in use, so it is destroyed first and the clock is still alive
  // when it is taken out of use.
  device::ScopedClock useClock{clock};
};

TEST_F(StartUpTest, RootStartsItsServicesInOrderThenAsksForConsent) {
  GameRun run(folder.path());
  run.Start();
  ASSERT_NE(run.root(), nullptr);
  // The whole list is compared, order included, so a start-up step that is added, dropped or moved
  // has to change here too.
  const std::vector<std::string> beforeConsent = {
      "DataContain.Init",      "VantrelMain.Init",     "NumberOfAdsInPlay",
      "PlayerData+HomeDecorPlayerData", "NotificationController.Init", "CurrentLevelPlay",
      "MusicManager.Init",     "PackController.Init",  "AssetBundleController.Init",
      "LoginController.Init",  "TutorialManager.Init", "Haptics",
      "ScreenNeverSleeps",
      "BirdHomeDecorController.Init", "NorloUMP.ShowConsentForm"};
  EXPECT_EQ(run.root()->startupSteps(), beforeConsent);
  EXPECT_NE(run.root()->services.Shared<online::PlayerData>(), nullptr);
  EXPECT_NE(run.root()->services.Shared<online::HomeDecorPlayerData>(), nullptr);
  EXPECT_TRUE(run.device->screenNeverSleeps());

  // The limit of 3.5 s leaves room for the full three seconds that the consent step may wait for
  // remote values.
  ASSERT_TRUE(run.FramesUntil([&] { return run.root()->consentDecided(); }, 3.5));
  std::vector<std::string> all = beforeConsent;
  // These three steps have to wait for the consent decision, so the ads start with the player's
  // answer known.
  all.insert(all.end(), {"AdmobAds.Init", "StartLoading.Init", "ForceUpdateController.Init"});
  EXPECT_EQ(run.root()->startupSteps(), all);
}

TEST_F(StartUpTest, HapticsFollowTheStoredSwitch) {
  auto prefs = engine::Prefs::InMemory();
  // Written before the preferences are moved into the run, because Start alone, without a single
  // frame, has to apply the switch.
  prefs->SetInt(shell::StringHelper::ONOFF_VIBRATION, 0);
  GameRun run(folder.path(), std::move(prefs));
  run.Start();
  EXPECT_FALSE(run.device->hapticsEnabled());
}

// The text of `key` in a shipped table, read straight from its file.
std::string ShippedText(const std::string& table, const std::string& key) {
  std::ifstream in(std::filesystem::path(PERCHLINE_RESOURCES_DIR) / (table + ".tsv"));
  for (std::string line; std::getline(in, line);) {
    // The tab is part of the match, so a key that merely begins with the wanted one is passed
    // over. For "s_tagline", nine characters long, the tab is at index 9 and the text starts at
    // index 10. The first match wins; a missing key or an unreadable file gives an empty string.
    if (line.rfind(key + "\t", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

TEST_F(StartUpTest, TheLoadingScreenSpeaksTheStoredLanguageFromItsFirstFrame) {
  auto prefs = engine::Prefs::InMemory();
  prefs->SetString(shell::StringHelper::LANGUAGE, "Thai");
  GameRun run(folder.path(), std::move(prefs));
  run.Start();
  // A single frame is run, so a screen that came up in the default language and switched later
  // would fail.
  run.Frame();
  const engine::Object* tagline = run.engine().Find("LoadingScreen/Tagline");
  ASSERT_NE(tagline, nullptr);
  const std::string thai = ShippedText("Localization-Thai", "s_tagline");
  ASSERT_FALSE(thai.empty());
  // If both tables held the same text, a screen that ignored the stored language would pass as
  // well.
  ASSERT_NE(thai, ShippedText("Localization", "s_tagline"));
  EXPECT_EQ(tagline->GetComponent<ui::Text>()->text, thai);
}

TEST_F(StartUpTest, OfflineStartAnswersConsentAtOnceAndReachesGamePlayAfterDelayAndFade) {
  GameRun run(folder.path());
  run.device->SetOnline(false);
  run.Start();
  // Checked before any frame has run: offline, the decision has to fall within Start itself.
  ASSERT_TRUE(run.root()->consentDecided());
  EXPECT_FALSE(run.consent->lastRequest().has_value());
  // 0.2 s, then the fade to full at 1.5 per second (0.67 s), then the load.
  run.Advance(0.8);
  // The load is due at 0.2 + 1 / 1.5 = 0.87 s. At 0.8 s the old scene must still be there; the
  // next 0.1 s passes the mark.
  EXPECT_EQ(run.scene(), "LoadingScene");
  EXPECT_TRUE(shell::SceneFader::IsFading());
  run.Advance(0.1);
  EXPECT_EQ(run.scene(), "GamePlay");
  // This brings the run to 1.6 s. The load at 0.87 s plus another 0.67 s of fading ends at about
  // 1.53 s.
  run.Advance(0.7);
  EXPECT_FALSE(shell::SceneFader::IsFading());
  // The root was made before the scene change, so it has to be persistent to live on in the new
  // scene.
  EXPECT_EQ(run.root()->object().persistent(), true);
}

TEST_F(StartUpTest, OnlineStartWaitsForTheFetchBeforeConsent) {
  GameRun run(folder.path());
  run.remote->localConfig().SetServerValue("on_off_cmp_config", "false");
  run.Start();
  ASSERT_TRUE(run.FramesUntil([&] { return run.root()->consentDecided(); }, 3.5));
  // The first sample comes after one second; the fetch ends right after it.
  EXPECT_GE(run.now(), 1.0);
  // The upper bound shows that the end of the fetch released the consent step, not its
  // three-second wait.
  EXPECT_LT(run.now(), 1.5);
  EXPECT_TRUE(RemoteConfigController::isFetchDone());
  // The remote switch is off: no question, and with no earlier choice known
  // the ads start without consent.
  EXPECT_FALSE(run.consent->lastRequest().has_value());
  EXPECT_FALSE(UseProfile::GDPRContentValue());
}

TEST_F(StartUpTest, SlowFetchLeavesConsentToItsThreeSecondWait) {
  GameRun run(folder.path());
  // Five seconds of latency is longer than the consent step waits, so the fetch cannot be what
  // ends the wait.
  run.remote->localConfig().knobs().SetLatency(5);
  run.Start();
  ASSERT_TRUE(run.FramesUntil([&] { return run.root()->consentDecided(); }, 3.5));
  // The tolerance of 0.05 s is three frames at 60 per second.
  EXPECT_NEAR(run.now(), 3.0, 0.05);
  EXPECT_FALSE(RemoteConfigController::isFetchDone());
  // The fetch and its activation take the latency each (in by 11 s): once
  // both are in, the consent step has still not asked.
  ASSERT_TRUE(run.FramesUntil([] { return RemoteConfigController::isFetchDone(); }, 10));
  EXPECT_FALSE(run.consent->lastRequest().has_value());
}

TEST_F(StartUpTest, StoredConsentChoiceAsksThePlatformAtOnce) {
  auto prefs = engine::Prefs::InMemory();
  // This stored value makes the difference: the offline start without it sends no consent request.
  prefs->SetInt("is_choose_cmp", 1);
  GameRun run(folder.path(), std::move(prefs));
  run.device->SetOnline(false);  // not even the network test is made
  run.Start();
  run.Frames(3);
  ASSERT_TRUE(run.consent->lastRequest().has_value());
  EXPECT_FALSE(run.consent->lastRequest()->tagForUnderAgeOfConsent);
  EXPECT_TRUE(run.root()->consentDecided());
  // Offline, the update fails: the answer is no.
  EXPECT_FALSE(UseProfile::GDPRContentValue());
}

TEST_F(StartUpTest, FirstInstallMarksTheFirstOpenOnlyOnceThePlatformIsUp) {
  {
    // The block ends this game before the next one is built, since the profile and the remote
    // configuration are read through static calls that name no run.
    GameRun run(folder.path());
    run.device->SetOnline(false);
    run.Start();
    run.Advance(2);
    EXPECT_TRUE(UseProfile::Current().IsFirstTimeInstall());
  }
  GameRun run(folder.path());
  run.Start();
  ASSERT_TRUE(run.FramesUntil([] { return RemoteConfigController::isFetchDone(); }, 3));
  UseProfile profile = UseProfile::Current();
  EXPECT_FALSE(profile.IsFirstTimeInstall());
  // The times can be compared exactly because the fixture's clock stands still while frames run.
  EXPECT_EQ(profile.FirstTimeOpenGame(), clock.Now());
  EXPECT_EQ(profile.LastTimeOpenGame(), clock.Now());
  EXPECT_EQ(profile.DaysPlayed(), 1);
  EXPECT_EQ(profile.RetentionD(), 0);
  EXPECT_TRUE(ads_analytics::AnalyticsController::firebaseInitialized());
}

TEST_F(StartUpTest, DaysPlayedGrowsByOneOnALaterDayWhateverTheGap) {
  // Each call is one launch of the game with preferences kept in the folder, so the counters carry
  // over. The clock moves after the run is built but before Start, and the counters are read once
  // the fetch is done, when the platform is up and the day has been counted.
  auto start = [&](bool advanceDays, int days) {
    GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
    if (advanceDays) clock.Advance(device::Ticks(days * device::DateTime::kTicksPerDay));
    run.Start();
    EXPECT_TRUE(run.FramesUntil([] { return RemoteConfigController::isFetchDone(); }, 3));
    return std::pair{UseProfile::Current().DaysPlayed(), UseProfile::Current().RetentionD()};
  };
  EXPECT_EQ(start(false, 0).first, 1);
  clock.Advance(device::Ticks(2 * device::DateTime::kTicksPerHour));  // same local day
  EXPECT_EQ(start(false, 0).first, 1);
  // The clock goes from 14 March 12:00 to 17 March 12:00 UTC. Days played counts days with a
  // launch, so it goes from 1 to 2, while retention is the distance from the first day, 3.
  const auto [days, retention] = start(true, 3);
  EXPECT_EQ(days, 2);
  EXPECT_EQ(retention, 3);
}

TEST_F(StartUpTest, LaterStartReadsTheValuesActivatedBeforeWhileFirstInstallDoesNot) {
  {
    GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
    run.remote->localConfig().SetServerValue("level_start_tut_return", "9");
    run.Start();
    ASSERT_TRUE(run.FramesUntil([] { return RemoteConfigController::isFetchDone(); }, 3));
    // The fallback passed here is 4, so 9 can only be the remote value; the same pair tells the
    // two apart in the runs below.
    EXPECT_EQ(RemoteConfigController::GetIntConfig("level_start_tut_return", 4), 9);
  }
  {
    GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
    // Offline no fetch can bring the 9 again, so it has to come from the values activated in the
    // earlier run.
    run.device->SetOnline(false);
    run.Start();
    EXPECT_EQ(RemoteConfigController::GetIntConfig("level_start_tut_return", 4), 9);
  }
  // A fresh profile on the same device: nothing cached counts as read.
  GameRun run(folder.path());
  run.device->SetOnline(false);
  run.Start();
  EXPECT_EQ(RemoteConfigController::GetIntConfig("level_start_tut_return", 4), 4);
}

// onlineAt is in game seconds after Start; platformStarts is the outcome expected once the network
// is back.
struct LateNetworkCase {
  double onlineAt;
  bool platformStarts;
};

class LateNetworkTest : public StartUpTest, public ::testing::WithParamInterface<LateNetworkCase> {};

TEST_P(LateNetworkTest, PlatformStartsOnlyWithinSixtySecondsOfProcessStart) {
  const LateNetworkCase c = GetParam();
  GameRun run(folder.path());
  run.device->SetOnline(false);
  run.Start();
  run.Advance(c.onlineAt);
  EXPECT_EQ(run.scene(), "GamePlay");  // the first level never waited for the network
  run.device->SetOnline(true);
  // FramesUntil returns whether the condition was met in time. In the 70-second case it runs the
  // full three seconds with the network up and has to come back false, which shows that the
  // platform stays down.
  EXPECT_EQ(run.FramesUntil([] { return RemoteConfigController::isFetchDone(); }, 3), c.platformStarts);
  EXPECT_EQ(RemoteConfigController::isFetchDone(), c.platformStarts);
  EXPECT_EQ(ads_analytics::AnalyticsController::firebaseInitialized(), c.platformStarts);
  EXPECT_EQ(GameServices::Instance().platformStart() == GameServices::PlatformStart::kDone, c.platformStarts);
  // The timeout is logged once when the sixty seconds run out; a network that returns at 40 s
  // leaves no such error.
  EXPECT_EQ(log.Count("Check Firebase dependencies: The operation has timed out.", engine::Log::Level::kError),
            c.platformStarts ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Timing, LateNetworkTest,
                         ::testing::Values(LateNetworkCase{40, true}, LateNetworkCase{70, false}));

TEST_F(StartUpTest, UnavailableDependenciesStopThePlatformStartAndLogTwice) {
  GameRun run(folder.path());
  run.remote->SetDependencyStatus(remote::DependencyStatus::kUnavailableMissing);
  run.Start();
  // 120 frames are two seconds, enough for the failed check to be handled and logged.
  run.Frames(120);
  EXPECT_EQ(GameServices::Instance().platformStart(), GameServices::PlatformStart::kFailed);
  EXPECT_EQ(GameServices::Instance().dependencyStatus(), remote::DependencyStatus::kUnavailableMissing);
  EXPECT_EQ(log.Count("Could not resolve all Firebase dependencies: UnavailableMissing", engine::Log::Level::kError),
            2);
  // Remote configuration is set up only after the dependencies resolve, so a failed check leaves
  // it uninitialised.
  EXPECT_FALSE(RemoteConfigController::isInit());
}

// ---- in the gameplay scene ----

class InGameTest : public StartUpTest {
 protected:
  // Offline, the gameplay scene is reached without waiting for a fetch. Loading and both fades
  // take about 1.53 s, so two seconds leave no fade running when a test begins.
  void SetUp() override {
    run.device->SetOnline(false);
    run.Start();
    run.Advance(2);
    ASSERT_EQ(run.scene(), "GamePlay");
  }
  shell::AppQuit& quit() { return *run.root()->object().GetComponent<shell::AppQuit>(); }
  int ToastsShowing() {
    int showing = 0;
    for (shell::MoneyEffect* view : shell::MoneyEffectController::Instance().poolEffect()) {
      // Toasts come from a pool whose views can be inactive or carry another message, so both the
      // active state and the text are checked.
      ui::Text* text = view->textContent.get();
      if (view->object().activeInHierarchy() && text && text->text == shell::Localize("s_tap_again_exit")) ++showing;
    }
    return showing;
  }
  // As a member of the derived class the run is built after the folder, log and clock of the base
  // and destroyed before them.
  GameRun run{folder.path()};
};

struct BackPressCase {
  int framesBetweenPresses;
  bool quits;
};

class BackPressTest : public InGameTest, public ::testing::WithParamInterface<BackPressCase> {};

TEST_P(BackPressTest, SecondPressWithinOneAndAHalfSecondsQuits) {
  const BackPressCase c = GetParam();
  run.app().PressBack();  // the press lands in the first of its two frames
  EXPECT_EQ(ToastsShowing(), 1);
  EXPECT_EQ(run.device->quitRequests(), 0);
  // PressBack has already run two frames, so the rest is stepped here: 84 - 2 = 82 frames put the
  // second press exactly 84 frames, or 1.4 s, after the first.
  run.app().Step(c.framesBetweenPresses - 2);
  run.app().PressBack();
  EXPECT_EQ(run.device->quitRequests(), c.quits ? 1 : 0);
  // The first toast is still rising (1.7 s); a second press that does not
  // quit adds one.
  EXPECT_EQ(ToastsShowing(), c.quits ? 1 : 2);
  EXPECT_EQ(log.Count("Application Quit", engine::Log::Level::kInfo), c.quits ? 1 : 0);
}

// The limit of 1.5 s is 90 frames, and the cases lie six frames on either side of it.
INSTANTIATE_TEST_SUITE_P(Timing, BackPressTest,
                         ::testing::Values(BackPressCase{84, true},    // 1.4 s
                                           BackPressCase{96, false}));  // 1.6 s

TEST_F(InGameTest, BackPressWithAPopupOpenLeavesTheQuitGuardAlone) {
  ASSERT_NE(shell::ConfirmBox::Setup(), nullptr);
  run.app().Step();
  // If the press that closes the popup were recorded as a quit press, the next one, a few frames
  // later, would count as the second and quit the game.
  const double before = quit().lastEscapePressTime;
  run.app().PressBack();
  EXPECT_EQ(ToastsShowing(), 0);
  EXPECT_EQ(quit().lastEscapePressTime, before);
  // The release closed the popup; the next press is a first press.
  run.app().PressBack();
  EXPECT_EQ(ToastsShowing(), 1);
  EXPECT_EQ(run.device->quitRequests(), 0);
}

TEST_F(InGameTest, TheRootsHeartEffectsFlyAcrossScenesAndSoundOncePerBurst) {
  shell::EffectController* hearts = run.root()->effectController.get();
  ASSERT_NE(hearts, nullptr);
  EXPECT_EQ(&hearts->object(), &run.root()->object()) << "on the application root, which outlives every scene";
  engine::Object* icon = run.engine().CreateObject("HappyScore");
  icon->SetPosition({1, 3, 0});
  // The icon's position is where the hearts fly to, so it is set before Init and before the burst.
  hearts->scoreHappyPos = icon->ref();
  hearts->Init();
  // Sounds from the start-up are cleared, so the count below belongs to this burst alone.
  run.engine().audio().recorder()->Clear();
  hearts->PlayCollectHeartEffect({0, 0, 0}, 4);
  run.app().Step(3);
  // The stack count covers hearts lying idle in the pool: none while the four are in flight, four
  // again once they have landed.
  EXPECT_EQ(shell::SimplePool2::GetStackCount(std::string(shell::EffectController::kHeartTemplate)), 0)
      << "four hearts of the shell's template in the air";
  run.Advance(2.5);
  EXPECT_EQ(run.engine().audio().recorder()->EventsOf(engine::AudioEvent::kOneShot, "collectReward").size(), 1u);
  EXPECT_EQ(shell::SimplePool2::GetStackCount(std::string(shell::EffectController::kHeartTemplate)), 4)
      << "every heart back in the pool";
}

TEST_F(InGameTest, SecondSceneChangeDuringAFadeIsIgnored) {
  int loads = 0;
  engine::Subscription counting = run.engine().scenes().sceneLoaded.Subscribe([&](const std::string&) { ++loads; });
  run.root()->LoadScene("GamePlay");
  run.root()->LoadScene("GamePlay");
  EXPECT_EQ(log.Count("Already Fading", engine::Log::Level::kInfo), 1);
  // The fade to full takes 0.67 s, so after 0.5 s it is still running and the third request has to
  // be refused like the second.
  run.Advance(0.5);
  run.root()->LoadScene("GamePlay");
  EXPECT_EQ(log.Count("Already Fading", engine::Log::Level::kInfo), 2);
  run.Advance(2);
  // Three requests, one load: refused requests are dropped, not queued until the fade ends.
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(shell::SceneFader::IsFading());
}

TEST_F(InGameTest, FadeOpacityRisesByItsSpeedPerGameSecond) {
  run.root()->LoadScene("GamePlay");
  run.app().Step(30);
  // 30 frames are half a second, so at a speed of 1.5 the opacity is 0.75, still below full and
  // not cut off there.
  EXPECT_NEAR(shell::SceneFader::Opacity(), 30 * shell::GameController::kFadeSpeed / 60, 1e-4);
  // With the time scale at zero, frames go on but game time does not, so another 30 frames must
  // leave the opacity at 0.75.
  run.engine().time().SetTimeScale(0);
  run.app().Step(30);
  EXPECT_NEAR(shell::SceneFader::Opacity(), 30 * shell::GameController::kFadeSpeed / 60, 1e-4);
  run.engine().time().SetTimeScale(1);
}

// ---- the cloud copy ----

TEST_F(StartUpTest, NewerCloudRecordReplacesTheProfileAndReloadsGamePlay) {
  {
    auto prefs = engine::Prefs::InMemory();
    // These preferences live in memory and go away with this run, so level 12 can reach the second
    // run only through the cloud.
    prefs->SetInt(shell::StringHelper::CURRENT_LEVEL, 12);
    GameRun run(folder.path(), std::move(prefs));
    run.Start();
    // Waiting for isSyncingData() to turn true makes sure the exchange has got far enough for the
    // cloud to hold the record before the game is torn down.
    ASSERT_TRUE(run.FramesUntil([] { return online::LoginController::isSyncingData(); }, 5));
  }
  // The same device, reinstalled: the cloud is newer.
  GameRun run(folder.path());
  run.Start();
  ASSERT_TRUE(run.FramesUntil([] { return online::LoginController::isSyncingData(); }, 5));
  EXPECT_EQ(UseProfile::Current().CurrentLevel(), 12);
  // Taking over the cloud record reloads the scene, and three seconds cover the fades of that
  // reload.
  run.Advance(3);
  EXPECT_EQ(run.scene(), "GamePlay");
}

}  // namespace
}  // namespace app::testing
