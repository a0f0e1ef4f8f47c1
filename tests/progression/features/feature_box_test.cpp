// The features hub, opened as a player opens it: from the gameplay screen's
// features button, in the real game on the local services.
#include "progression/features/feature_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/leader_board_iq_box.h"
#include "online/login_controller.h"
#include "online/user_segment_config.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "progression/settings/setting_box.h"
#include "progression/support/feature_run.h"
#include "puzzle/tutorial/tutorial_flags.h"
#include "pvp/labels/lable_info.h"
#include "pvp/labels/sugget_login_pvp_box.h"
#include "shell/core/event_dispatcher.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/notification_ui.h"
#include "shell/popups/waiting_box.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/startup_hooks.h"
#include "app/loading_scene.h"
#include "shell/startup/scene_name.h"
#include "support/ads_stand_in.h"
#include "support/log_capture.h"

namespace progression {
namespace {

using testing::FeatureRun;

// The toast text for a locked door, with the level filled in. It goes through the same
// localisation as the game, so the tests do not depend on the wording.
std::string PassLevel(int level) { return shell::LocalizeFormat("s_pass_level", level); }

// The waiting box may not have been created yet, and once created it can exist while hidden; both
// count as not shown.
bool WaitingShown() {
  shell::WaitingBox* waiting = shell::WaitingBox::instance();
  return waiting && waiting->object().activeSelf();
}

// Each test makes its own game in its body. The capture is a member, so it listens before that
// game starts and outlives it.
class FeatureBoxTest : public ::testing::Test {
 protected:
  test_support::LogCapture log;
};

TEST_F(FeatureBoxTest, TheFirstSetupLoadsTheHubAndReturnsNothingThenEveryShowingPreparesIt) {
  FeatureRun game;
  game.Start(5);
  EXPECT_EQ(FeatureBox::instance(), nullptr);
  // The hub is not loaded yet, so the first call starts the load and returns null. A caller has to
  // wait for instance() and must not use the result directly.
  EXPECT_EQ(FeatureBox::Setup(), nullptr);
  EXPECT_TRUE(WaitingShown());  // the load is covered
  ASSERT_TRUE(game.WaitFor([] { return FeatureBox::instance() != nullptr; }, 1));
  FeatureBox* hub = FeatureBox::instance();
  EXPECT_EQ(game.Top(), hub);
  EXPECT_FALSE(WaitingShown());
  EXPECT_EQ(hub->levelUnlockPvP, 10);
  EXPECT_EQ(hub->levelUnlockHomeDecor, FeatureBox::kHomeDecorUnlockDefault);
  // Taps reach the hub only two seconds of game time after it shows.
  EXPECT_FALSE(hub->inputEnabled());
  // 1.9 and then 0.2 seconds: one check just before the two-second mark and one just after it.
  game.Wait(1.9);
  EXPECT_FALSE(hub->inputEnabled());
  game.Wait(0.2);
  EXPECT_TRUE(hub->inputEnabled());
  EXPECT_NE(hub->labelInfo.get(), nullptr);
  EXPECT_NE(hub->labelInfo->GetComponent<pvp::LableInfo>(), nullptr);

  // Closed and opened again: the same box, prepared again, at once.
  game.run().app().PressBack();
  game.Wait(0.1);
  EXPECT_FALSE(game.Shown(hub));
  // From now on the box exists, so Setup returns it straight away and it is on screen without
  // waiting.
  EXPECT_EQ(FeatureBox::Setup(), hub);
  EXPECT_TRUE(game.Shown(hub));
}

TEST_F(FeatureBoxTest, TheRootsRequestOpensTheHubOnceAtTheNextCampaignStart) {
  FeatureRun game;
  game.Start(5);
  // Set before the scene load, which is what acts on it.
  game.run().root()->openFeatureBox = true;
  game.run().root()->LoadScene("GamePlay");
  ASSERT_TRUE(game.WaitFor([] { return FeatureBox::instance() != nullptr; }, 5));
  // The request is used up by the opening, so a later start does not open the hub again because of
  // it.
  EXPECT_FALSE(game.run().root()->openFeatureBox);
  EXPECT_EQ(game.Top(), FeatureBox::instance());
}

// The duel and home-decoration doors, below, at and above their unlock
// levels (10 and 13 by default), and offline.
struct GateCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool duel;  // else home decoration
  int level;
  bool online;
  // Empty: the door opens (its scene loads).
  std::string toastKey;
};

// The same fixture with a GateCase as parameter; each case runs as a test of its own.
class FeatureGateTest : public FeatureBoxTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(FeatureGateTest, TheDoorOpensFromItsUnlockLevelAndOnlyOnline) {
  const GateCase& c = GetParam();
  FeatureRun game;
  game.AddScene(shell::SceneName::HOME_SCENE_PVP);
  game.AddScene(shell::SceneName::HOME_SCENE_HOME_DECOR);
  game.Start(c.level);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  // Cut after the hub is open, so that the door is the first thing here to meet a missing
  // connection.
  game.run().device->SetOnline(c.online);
  const engine::Ref<ui::Button>& door = c.duel ? hub->btnPvP : hub->btnHomeDecor;
  ASSERT_TRUE(game.Tap(door));
  if (!c.toastKey.empty()) {
    // The toast names the level that opens the door, 10 or 13, and not the level the player has.
    const std::string text = c.toastKey == "s_pass_level" ? PassLevel(c.duel ? 10 : 13) : shell::Localize(c.toastKey);
    EXPECT_EQ(game.Toasts(text), 1);
    // Leaves time for a scene change that should not happen, so that the check of the scene below
    // means something.
    game.Wait(1.5);
    EXPECT_EQ(game.run().scene(), "GamePlay");
    EXPECT_TRUE(game.Shown(hub));
    return;
  }
  const std::string_view target = c.duel ? shell::SceneName::HOME_SCENE_PVP : shell::SceneName::HOME_SCENE_HOME_DECOR;
  ASSERT_TRUE(game.WaitFor([&] { return game.run().scene() == target; }, 3));
  if (c.duel) {
    EXPECT_TRUE(log.Has("GoPvP"));
  } else {
    // Going through the door also completes the tutorial step that leads to it. A new controller
    // on the same preferences shows that this was stored.
    EXPECT_TRUE(puzzle::TutorialHomeDecorController(game.engine().prefs()).CompleteTutOpenHomeDecor());
  }
}

// The unlock level itself is enough: 9 is refused while 10 and 11 pass, and 12 is refused while 13
// and 14 pass. The offline rows use exactly the unlock level, so the connection is the one reason
// left to refuse.
INSTANTIATE_TEST_SUITE_P(
    Doors, FeatureGateTest,
    ::testing::Values(GateCase{"DuelBelow", true, 9, true, "s_pass_level"}, GateCase{"DuelAt", true, 10, true, ""},
                      GateCase{"DuelAbove", true, 11, true, ""},
                      GateCase{"DuelOffline", true, 10, false, "s_please_connect_internet"},
                      GateCase{"HomeBelow", false, 12, true, "s_pass_level"}, GateCase{"HomeAt", false, 13, true, ""},
                      GateCase{"HomeAbove", false, 14, true, ""},
                      GateCase{"HomeOffline", false, 13, false, "s_please_connect_internet"}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(FeatureBoxTest, TheDuelDoorTakesTheHubsInputAwayWhenTheLobbyOpens) {
  FeatureRun game;
  game.AddScene(shell::SceneName::HOME_SCENE_PVP);
  game.Start(12);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  // The scene change may destroy the hub, so the wait holds a reference that can be tested first
  // and not the raw pointer.
  const engine::Ref<FeatureBox> box = hub->RefAs<FeatureBox>();
  ASSERT_TRUE(game.Tap(hub->btnPvP));
  // The entry asks the backend first; the input goes once the lobby is on its way.
  EXPECT_TRUE(game.WaitFor([&] { return box && !box->inputEnabled(); }, 3));
}

TEST_F(FeatureBoxTest, TheIQRankingNeedsTheNetwork) {
  FeatureRun game;
  game.Start(5);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  game.run().device->SetOnline(false);
  ASSERT_TRUE(game.Tap(hub->btnIqRanking));
  EXPECT_EQ(game.ToastsOf("s_please_connect_internet"), 1);
  // The refusal comes before any request is made, so nothing covers the screen.
  EXPECT_FALSE(WaitingShown());
  EXPECT_EQ(game.Top(), hub);
}

TEST_F(FeatureBoxTest, ConnectedTheRankingOpensAfterTheConfigurationLoadAndThenAtOnce) {
  FeatureRun game;
  // The login's own read of the configuration, the first call it makes
  // after the slow login (the player has a name, so none is sent first),
  // fails: the hub has to load it.
  game.profile().SetNamePlayer("Robin");
  game.run().cloud->knobs().SetLatency(3);
  game.Start(5);
  ASSERT_TRUE(game.WaitFor([] { return online::LoginController::IsConnected(); }, 5));
  // Set once the login is through and before the read that follows it has come back, so the
  // failure hits that read and not the login.
  game.run().cloud->knobs().FailNextCall({static_cast<int>(cloud::ErrorCode::kServiceUnavailable), "busy"});
  // Longer than the latency of 3 seconds, so the failing read is over before the hub opens.
  game.Wait(3.5);
  // Short from here on, so that the hub's own load fits in the one second allowed below.
  game.run().cloud->knobs().SetLatency(0.1);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  // The state this test needs: logged in, but without a configuration. With one already loaded,
  // the tap would open the ranking at once and test nothing of the load.
  ASSERT_FALSE(online::UserSegmentConfig::isLoadedConfig());
  ASSERT_TRUE(game.Tap(hub->btnIqRanking));
  EXPECT_TRUE(WaitingShown());
  ASSERT_TRUE(game.WaitFor([] { return online::LeaderBoardIQBox::instance() != nullptr; }, 1));
  online::LeaderBoardIQBox* ranking = online::LeaderBoardIQBox::instance();
  EXPECT_EQ(game.Top(), ranking);
  EXPECT_FALSE(game.Shown(hub));
  EXPECT_FALSE(WaitingShown());
  // The login timer stops on success, or its message would appear over the ranking later.
  EXPECT_FALSE(hub->loginTimeoutRunning());

  // Closing the ranking goes back to the hub; now everything is there.
  game.Wait(0.6);
  ASSERT_TRUE(game.Tap(ranking->closeBtn));
  EXPECT_EQ(game.Top(), hub);
  // Showing the hub again blocks its taps again, so the full delay has to pass before the next
  // one.
  game.Wait(FeatureBox::kEnableInputSeconds + 0.1);
  ASSERT_TRUE(game.Tap(hub->btnIqRanking));
  // Checked right after the tap without waiting, since login and configuration are both there.
  EXPECT_EQ(game.Top(), ranking);
  EXPECT_FALSE(WaitingShown());
  // More than the five-second login limit, so a timer left running would have shown its message by
  // now.
  game.Wait(6);
  EXPECT_EQ(shell::ConfirmBox::instance(), nullptr);
}

TEST_F(FeatureBoxTest, ALoginSlowerThanFiveSecondsShowsCantConnectAndALateSuccessReplacesIt) {
  FeatureRun game;
  // Longer than the limit of five seconds, so the timeout comes first and the answer still arrives
  // later.
  game.run().cloud->knobs().SetLatency(8);
  game.Start(5);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  ASSERT_FALSE(online::LoginController::IsConnected());
  ASSERT_TRUE(game.Tap(hub->btnIqRanking));
  // Engine time and not wall time, since the game's clock is what the timeout runs on.
  const double asked = game.run().engine().time().time();
  EXPECT_TRUE(WaitingShown());
  // One second more than the limit, and still before the login's answer at the earliest.
  ASSERT_TRUE(game.WaitFor([] { return shell::ConfirmBox::instance() != nullptr; }, 6));
  EXPECT_NEAR(game.run().engine().time().time() - asked, FeatureBox::kLoginTimeoutSeconds, 0.05);
  shell::ConfirmBox* message = shell::ConfirmBox::instance();
  EXPECT_EQ(game.Top(), message);
  EXPECT_EQ(message->messegerText->text, shell::Localize("s_cant_connect"));
  EXPECT_EQ(message->titleText->text, shell::Localize("s_notification_lower"));
  EXPECT_FALSE(WaitingShown());

  // The login answers later: the ranking opens, and the message that it
  // could not connect is gone.
  ASSERT_TRUE(game.WaitFor([] { return online::LeaderBoardIQBox::instance() != nullptr; }, 30));
  EXPECT_EQ(game.Top(), online::LeaderBoardIQBox::instance());
  // The late success has to take down both the message and the hub, leaving the ranking alone.
  EXPECT_FALSE(game.Shown(message));
  EXPECT_FALSE(game.Shown(hub));
}

TEST_F(FeatureBoxTest, AFailingLoginShowsCantConnectOnceAndOpensNothing) {
  FeatureRun game;
  // The backend is offline here, not the device. The button's own network check passes, and the
  // failure comes from the login.
  game.run().cloud->knobs().SetOffline(true);
  game.Start(5);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(game.Tap(hub->btnIqRanking));
  // Two seconds are well below the five-second limit, so this message is the answer to the failed
  // login and not the timeout.
  ASSERT_TRUE(game.WaitFor([] { return shell::ConfirmBox::instance() != nullptr; }, 2));
  shell::ConfirmBox* message = shell::ConfirmBox::instance();
  EXPECT_FALSE(WaitingShown());
  EXPECT_FALSE(hub->loginTimeoutRunning());
  // Dismissed, it does not come back when the five seconds are up.
  game.Wait(0.6);
  ASSERT_TRUE(game.Tap(message->yesBtn));
  // Runs past the point where the timer would have fired; a second message would be on top of the
  // hub below.
  game.Wait(FeatureBox::kLoginTimeoutSeconds + 1);
  EXPECT_FALSE(game.Shown(message));
  EXPECT_EQ(online::LeaderBoardIQBox::instance(), nullptr);
  EXPECT_EQ(game.Top(), hub);
}

TEST_F(FeatureBoxTest, CloseLeavesTheRealtimeServiceAndPassesAnInterstitialWhenOneIsDue) {
  struct Case {
    bool adReady;
    int interstitials;
  };
  // Without an ad the box closes on the tap; with one it stays until the ad is over, and one more
  // interstitial is counted.
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.adReady);
    FeatureRun game;
    // Set before the start, so the ad is already available or missing when the game comes up.
    test_support::SetInterstitialFill(c.adReady);
    game.Start(12);
    FeatureBox* hub = game.OpenHub();
    ASSERT_NE(hub, nullptr);
    // Taken just before the tap, so ads shown earlier do not count.
    const int before = game.Interstitials();
    ASSERT_TRUE(game.Tap(hub->btnClose));
    if (c.adReady) {
      // The box closes when the ad does.
      EXPECT_TRUE(game.Shown(hub));
      game.Wait(test_support::kAdSeconds + 0.1);
    }
    EXPECT_FALSE(game.Shown(hub));
    EXPECT_EQ(game.Interstitials() - before, c.interstitials);
    EXPECT_EQ(game.Top(), nullptr);
  }
}

TEST_F(FeatureBoxTest, TheLoginButtonGoesWithASocialLoginAtOnceAndOpensTheSuggestion) {
  FeatureRun game;
  game.Start(5);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  EXPECT_TRUE(game.Shown(hub->btnLogin));
  ASSERT_TRUE(game.Tap(hub->btnLogin));
  pvp::SuggetLoginPvPBox* suggestion = pvp::SuggetLoginPvPBox::instance();
  ASSERT_NE(suggestion, nullptr);
  EXPECT_EQ(game.Top(), suggestion);

  // Listeners run inside the call, so the button and the suggestion are gone on the next line
  // without a frame in between.
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::ON_LOGIN_GG_OR_FB_COMPLETE);
  EXPECT_FALSE(game.Shown(hub->btnLogin));
  EXPECT_FALSE(game.Shown(suggestion));
  EXPECT_EQ(game.Top(), hub);

  // A player logged in socially never sees it.
  game.profile().SetIsLoggedIn(true);
  // The login state is read when the hub is shown, so it has to be closed and opened again for the
  // new value to count.
  hub->Close();
  FeatureBox::Setup();
  EXPECT_FALSE(game.Shown(hub->btnLogin));
}

TEST_F(FeatureBoxTest, TutorialHandsPointAtNewlyOpenFeaturesUntilTheirTutorialsAreDone) {
  FeatureRun game;
  // Exactly the home-decoration level and above the duel level, so both hands are due.
  game.Start(13);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  engine::Object* duelHand = hub->handPvP.get();
  ASSERT_NE(duelHand, nullptr);
  EXPECT_EQ(duelHand->parent(), hub->postTutPvP.get());
  ASSERT_NE(hub->handHomeDecor.get(), nullptr);
  EXPECT_EQ(hub->handHomeDecor->parent(), hub->postTutHomeDecor.get());

  // Shown again: the duel hand stays, and the home hand is not renewed.
  engine::Object* homeHand = hub->handHomeDecor.get();
  // Called directly to repeat the preparation of a showing; hands that already exist must not be
  // created twice.
  hub->InitState();
  EXPECT_EQ(hub->handPvP.get(), duelHand);
  EXPECT_EQ(hub->handHomeDecor.get(), homeHand);

  // Both tutorials are marked as done in the preferences, which the next InitState reads.
  puzzle::TutorialPvPController(game.engine().prefs()).SetCompleteTutPvP(true);
  puzzle::TutorialHomeDecorController(game.engine().prefs()).SetCompleteTutOpenHomeDecor(true);
  hub->InitState();
  EXPECT_EQ(hub->handPvP.get(), nullptr);
  EXPECT_EQ(hub->handHomeDecor.get(), nullptr);
  // The raw pointer is still used here although the hub has let go of the hand: it must be
  // switched off, not destroyed on the spot.
  EXPECT_FALSE(duelHand->activeSelf());
}

TEST_F(FeatureBoxTest, BelowTheUnlockLevelsNoHandShows) {
  FeatureRun game;
  // Below both unlock levels, 10 and 13.
  game.Start(9);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->handPvP.get(), nullptr);
  EXPECT_EQ(hub->handHomeDecor.get(), nullptr);
}

TEST_F(FeatureBoxTest, TheCommunityButtonOpensTheAppLinkAndTheWebAddressOnlyWhenTheLinkWentNowhere) {
  const std::string app = std::string(shell::Config::LinkAppGroupPrefix) + std::string(shell::Config::IdGroup);
  const std::string web = std::string(shell::Config::LinkWebGroupPrefix) + std::string(shell::Config::IdGroup);
  struct Case {
    const char* name;
    bool appTakesFocus;
    std::vector<std::string> opened;
  };
  // Without a social app both addresses are opened, the app link first; with one, the app link is
  // the end of it.
  for (const Case& c : {Case{"no social app", false, {app, web}}, Case{"social app", true, {app}}}) {
    SCOPED_TRACE(c.name);
    FeatureRun game;
    game.Start(5);
    FeatureBox* hub = game.OpenHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(game.Tap(hub->btnClan));
    // Right after the tap there is just the app link; the web address has to wait for the outcome.
    EXPECT_EQ(game.run().device->openedUrls(), std::vector<std::string>{app});
    if (c.appTakesFocus) {
      // The app comes to the front, and the player comes back later on.
      game.run().device->SetFocused(false);
      game.Wait(0.2);
      // Back in front well before the check: what counts is that the focus was lost in between,
      // not whether it is missing at the end.
      game.run().device->SetFocused(true);
    }
    // Long enough for the web address to follow if the app link led nowhere.
    game.Wait(1.1);
    EXPECT_EQ(game.run().device->openedUrls(), c.opened);
  }
}

TEST_F(FeatureBoxTest, TheWarningDotAndTheIslandFollowTheirSwitchesAtEveryShowing) {
  FeatureRun game;
  // Placed on the server side before the start, so the game gets it through its normal fetch.
  game.run().remote->localConfig().SetServerValue(FeatureBox::kReviewKey, "true");
  game.Start(5);
  // The hub reads the switch when it is shown, so it must not open before the fetch is done.
  ASSERT_TRUE(game.WaitFor([] { return shell::RemoteConfigController::isFetchDone(); }, 5));
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  // With this key set to true the island is hidden.
  EXPECT_FALSE(hub->groupIslandObj->activeSelf());
  EXPECT_FALSE(hub->notiHomeDecor->warning->activeSelf());

  // A pet bird needs care: the dot is on at the next showing.
  shell::StartupHooks::Get().isNotificationUI = [] { return true; };
  hub->Close();
  FeatureBox::Setup();
  EXPECT_TRUE(hub->notiHomeDecor->warning->activeSelf());
  // Restores the app's own hooks; without this the dot would stay on in tests that run later in
  // the same process.
  app::InstallStartupHooks();
}

TEST_F(FeatureBoxTest, AFeatureCardLightsItsOutlineWhileThePointerIsOverIt) {
  FeatureRun game;
  game.Start(5);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  engine::Input& input = game.engine().input();
  // Looks the outline up at each call and returns its alpha, 0 for dark and 1 for lit.
  const auto outline = [&] { return hub->btnIqRanking->object().Find("Outline")->GetComponent<ui::Image>()->color.a; };
  const auto over = input.ScreenPointOf(&hub->btnIqRanking->object());
  ASSERT_TRUE(over.has_value());
  EXPECT_EQ(outline(), 0);
  // A move without a press: hovering alone lights the card, and the frame after it lets the hub
  // see the move.
  input.QueuePointerMove(*over);
  game.run().Frame();
  EXPECT_EQ(outline(), 1);
  // A corner of the screen, away from the card.
  input.QueuePointerMove({5, 5});
  game.run().Frame();
  EXPECT_EQ(outline(), 0);
}

TEST_F(FeatureBoxTest, TheSettingsButtonOpensTheSettingsOverTheHub) {
  FeatureRun game;
  game.Start(5);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(game.Tap(hub->btnSetting));
  SettingBox* settings = SettingBox::instance();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(game.Top(), settings);
  // The hub stays visible underneath, unlike with the IQ ranking, which hides it.
  EXPECT_TRUE(game.Shown(hub));
}

}  // namespace
}  // namespace progression
