// The duel lobby played by taps: entry through the duel switch, the
// tickets and countdowns it shows, Fight in each state, the tutorial hand,
// and the way back to the campaign.
#include "pvp/lobby/home_pvp_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/notification_controller.h"
#include "online/leaderboard/laybel_leader_board.h"
#include "online/leaderboard/leader_board_pvp_box.h"
#include "platform/cloud/cloud_client.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/scroll.h"
#include "platform/engine/storage/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "puzzle/screen/game_scene.h"
#include "puzzle/tutorial/tutorial_flags.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/labels/lable_info.h"
#include "pvp/labels/popup_select_avatar.h"
#include "pvp/matchmaking/match_other_player_pvp_box.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/pvp_season.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lose_pvp_box.h"
#include "pvp/result/seson_pvp_end_box.h"
#include "pvp/result/win_pvp_box.h"
#include "pvp/shop/shop_tickit_pvp_box.h"
#include "pvp/support/scripted_opponent.h"
#include "pvp/support/title_season.h"
#include "shell/core/event_dispatcher.h"
#include "shell/localization/localization.h"
#include "shell/popups/box_controller.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "shell/startup/scene_name.h"

namespace pvp {
namespace {

using device::DateTime;
using device::DateTimeKind;
using progression::testing::FeatureRun;

// Plays the duel lobby by taps in a headless game whose clock and season the test controls. SetUp
// puts the season on the backend before the game starts, because the login loads it; derived
// fixtures fill `season` in their constructors, which run before SetUp. Enter brings the player
// into the lobby from the campaign or from the lobby itself and returns the live controller. That
// pointer lasts only until the lobby's scene is left or reloaded, after which it has to be fetched
// again. Tickets, scores and flags are mostly set through the profile and read back from the
// lobby's texts.
class HomePvPControllerTest : public ::testing::Test {
 protected:
  // The backend serves the shipped season, changed by `season` (which a
  // fixture below sets), and the device has seen it: a ladder a test sets
  // up survives the first entry.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(seasons::ServeSeason(game.run(), season));
    ASSERT_NO_FATAL_FAILURE(seasons::SeasonAlreadySeen(game.run()));
    ASSERT_NO_FATAL_FAILURE(game.Start(12));
  }

  PvPConfigController& config() { return *PvPConfigController::Instance(); }
  // Handed out by value, yet all copies work on the same stored profile: the tests write through
  // one call and read through the next.
  shell::UseProfile profile() { return game.profile(); }

  // Through the gameplay screen's duel button, as a player enters; from the
  // lobby again through the duel entry, as the result popups go back.
  HomePvPController* Enter() {
    // A null screen means the game is not on the gameplay scene, and that picks the way in.
    if (puzzle::GameScene* screen = game.Screen()) {
      if (!game.Tap(screen->pvpButton)) {
        ADD_FAILURE() << "no duel button on the gameplay screen";
        return nullptr;
      }
    } else {
      int loads = 0;
      // When entering from the lobby, the old controller is still the Instance until the scene has
      // loaded again. Waiting for Instance alone would return at once with a lobby that is about
      // to go, so a finished load is awaited first.
      engine::Subscription loaded =
          game.engine().scenes().sceneLoaded.Subscribe([&](const std::string&) { ++loads; });
      config().HandleOnClickPvP([] {}, [] {});
      if (!game.WaitFor([&] { return loads > 0; }, 5)) return nullptr;
    }
    // The controller exists before the fade is over, and the tests tap as soon as they get it, so
    // both are awaited.
    if (!game.WaitFor([&] { return HomePvPController::Instance() && !shell::SceneFader::IsFading(); }, 5)) {
      return nullptr;
    }
    game.Wait(0.2);
    return HomePvPController::Instance();
  }

  // Fight from a fresh lobby with these tickets: the "Season End" toast or
  // the ticket shop, and the duel tutorial done either way.
  struct FightCase {
    const char* what;
    // Stored as ad and purchase tickets with the free ones at zero, so this is all the player has.
    int tickets;
    bool toast;
    bool shopOpens;
  };
  // Checks a tap on Fight that must not lead to a match: the player stays in the lobby scene, with
  // either the shop or nothing opened over it.
  void Fight(const FightCase& c) {
    SCOPED_TRACE(c.what);
    // This season's ended popup was seen already, so only Fight speaks.
    game.engine().prefs().SetInt(std::string(PvPConfigController::kClaimedSeasonRewardKey), 1);
    HomePvPController* lobby = Enter();
    ASSERT_NE(lobby, nullptr);
    // After the entry: a new server day's refill would fill them.
    profile().SetFreeTickitPVP1(0);
    profile().SetAdsAndIapTickit(c.tickets);
    // Toasts add up over the game, so only the growth from here is compared. In the closed
    // season's second case the first one's toast is already counted.
    const int toasts = game.Toasts("Season End");
    ASSERT_TRUE(game.Tap(lobby->btnFight));
    game.Wait(0.6);
    EXPECT_EQ(game.Toasts("Season End"), toasts + (c.toast ? 1 : 0));
    ShopTickitPvPBox* shop = ShopTickitPvPBox::instance();
    EXPECT_EQ(game.Shown(shop), c.shopOpens);
    // An open shop belongs on the stack, so an empty stack is asked for only when the shop must
    // stay shut.
    if (!c.shopOpens) {
      EXPECT_TRUE(shell::BoxController::Instance().IsEmptyStackBox());
    }
    EXPECT_TRUE(puzzle::TutorialPvPController::Current().CompleteTutPvP()) << "Fight ends the duel tutorial";
    EXPECT_EQ(game.run().scene(), shell::SceneName::HOME_SCENE_PVP);
  }

  static std::string TextOf(const engine::Ref<ui::Text>& text) { return text ? text->text : "<none>"; }
  // False for a missing text and also for one hidden through any of its parents.
  static bool Active(const engine::Ref<ui::Text>& text) { return text && text->object().activeInHierarchy(); }

  // Declared before the game, so the test's time is already in force when the game is built and
  // still is when it is torn down. The season dates in this file are measured from this moment.
  device::SettableClock clock{DateTime::FromCivil(2025, 3, 14, 10, 0, 0, 0, DateTimeKind::kUtc)};
  device::ScopedClock useClock{clock};
  FeatureRun game{"duel-lobby"};
  // Left empty, it serves the shipped season unchanged.
  engine::Json season = engine::Json::object();
};

// A season whose play ends three days and five hours after the test's now.
class SeasonCountdownLobbyTest : public HomePvPControllerTest {
 protected:
  // The two dates are nine hours apart: play stops on the 17th at 15:00, and the season itself
  // ends at midnight. The lobby words its countdown differently in that gap.
  SeasonCountdownLobbyTest() {
    season = {{"timeEndSeason", "2025-03-17T15:00:00Z"}, {"timeEnd", "2025-03-18T00:00:00Z"}};
  }
};

// The season's play is over: fights are refused.
class ClosedSeasonLobbyTest : public HomePvPControllerTest {
 protected:
  // The flag closes the season here, not a date; the shipped dates stay as they are.
  ClosedSeasonLobbyTest() { season = {{"clampRewardPvP", true}}; }
};

// The shipped season, as the login loaded it from the backend: the lobby
// counts down to its end, not from nothing.
TEST_F(HomePvPControllerTest, TheLobbyCountsDownToTheShippedSeasonEndAfterTheLogin) {
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  // A little over a second, so that a countdown written once a second has had its turn.
  game.Wait(1.1);
  // Read from what the backend serves and not written out here, so the test follows a change of
  // the shipped season.
  const std::optional<DateTime> end = ParseSeasonDate(seasons::ServedSeason(game.run()).value("timeEndSeason", ""));
  ASSERT_TRUE(end.has_value()) << "the shipped season has an end";
  // Integer division drops the started day, as the lobby's text does: 3 days and 5 hours read "3
  // Days".
  const int64_t days = (end->ticks() - clock.UtcNow().ticks()) / DateTime::kTicksPerDay;
  // With less than a whole day left the lobby counts in hours, and the text expected below would
  // no longer apply.
  ASSERT_GT(days, 0);
  EXPECT_EQ(TextOf(lobby->tvCoolDown), "Season End in: " + std::to_string(days) + " Days");
}

TEST_F(SeasonCountdownLobbyTest, TheLobbyShowsTheTicketsAndTheSeasonCountdownByTheUnbiasedClock) {
  profile().SetAdsAndIapTickit(3);
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(game.run().scene(), shell::SceneName::HOME_SCENE_PVP);
  // Compared with the profile's total and not with 3, because the entry also fills the free
  // tickets.
  EXPECT_EQ(TextOf(lobby->tvTickit), std::to_string(profile().Tickit()));

  game.Wait(1.1);
  EXPECT_EQ(TextOf(lobby->tvCoolDown), "Season End in: 3 Days");
  // 5 hours, 7 minutes and 9 seconds before play stops at 15:00. Under a day the text turns to
  // hours, and the 18 characters compared end right after "05:".
  clock.SetUtcNow(DateTime::FromCivil(2025, 3, 17, 9, 52, 51, 0, DateTimeKind::kUtc));
  game.Wait(1.1);
  EXPECT_EQ(TextOf(lobby->tvCoolDown).substr(0, 18), "Season End in: 05:");
  // Play stopped at 15:00, so the countdown now runs to midnight, exactly four hours off. It reads
  // "04:" because this clock stands still while game time runs; otherwise it would already be down
  // to 03:59.
  clock.SetUtcNow(DateTime::FromCivil(2025, 3, 17, 20, 0, 0, 0, DateTimeKind::kUtc));
  game.Wait(1.1);
  EXPECT_EQ(TextOf(lobby->tvCoolDown).substr(0, 11), "End in: 04:");
  // One second past the season's last moment the text is cleared instead of counting below zero.
  clock.SetUtcNow(DateTime::FromCivil(2025, 3, 18, 0, 0, 1, 0, DateTimeKind::kUtc));
  game.Wait(1.1);
  EXPECT_EQ(TextOf(lobby->tvCoolDown), "");

  // A ticket claimed elsewhere (the ticket shop) shows at once.
  profile().SetAdsAndIapTickit(7);
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::CLAIM_TICKIT_PVP);
  // No game time passes after the event, so the lobby has to rewrite its text while the event is
  // being posted.
  EXPECT_EQ(TextOf(lobby->tvTickit), std::to_string(profile().Tickit()));
}

TEST_F(HomePvPControllerTest, TheFreeTicketCountdownRunsInRealTimeAndGrantsNothingAtItsEnd) {
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  EXPECT_FALSE(HomePvPController::countDown()) << "the entry filled the free tickets";
  // A free ticket spent (as a match start does) starts the countdown.
  profile().SetFreeTickitPVP1(PvPConfigController::kDefaultFreeTickets - 1);
  // Asked right after the write, before a frame has run: one free ticket short of the full number
  // is enough to start the countdown.
  EXPECT_TRUE(HomePvPController::countDown());
  // Cut down by hand so the test can reach its end within seconds.
  lobby->timeCoolDownFreeTicket = 2.5f;
  game.Wait(0.2);
  ASSERT_TRUE(Active(lobby->tvTimeFreeTickit));
  // 2.5 seconds less the 0.2 just waited leaves about 2.3, which is shown as 2.
  EXPECT_EQ(TextOf(lobby->tvTimeFreeTickit),
            shell::Localization::Current().Format("s_free_ticket_in", shell::TimeManager::ShowTime2(2)));
  // 2.7 seconds in all, just past the 2.5 that were set.
  game.Wait(2.5);
  EXPECT_FALSE(Active(lobby->tvTimeFreeTickit));
  EXPECT_FALSE(HomePvPController::countDown());
  EXPECT_EQ(profile().FreeTickitPVP1(), PvPConfigController::kDefaultFreeTickets - 1)
      << "the refill waits for the next entry";
}

TEST_F(HomePvPControllerTest, AllFreeTicketsLeftShowNoCountdown) {
  profile().SetFreeTickitPVP1(PvPConfigController::kDefaultFreeTickets);
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  // Time enough for a countdown to show itself, had one been started.
  game.Wait(1);
  EXPECT_FALSE(HomePvPController::countDown());
  EXPECT_FALSE(Active(lobby->tvTimeFreeTickit));
}

// The season is judged before the tickets: with none left the player still gets the toast and not
// the shop.
TEST_F(ClosedSeasonLobbyTest, FightInAClosedSeasonOnlyToastsWithOrWithoutTickets) {
  FightCase cases[] = {
      {"with tickets", 4, true, false},
      {"no ticket", 0, true, false},
  };
  // Both cases share one game, so the first enters from the gameplay screen and the second reloads
  // the lobby through the duel entry.
  for (const FightCase& c : cases) Fight(c);
}

TEST_F(HomePvPControllerTest, FightInAnOpenSeasonWithNoTicketOpensTheTicketShop) {
  Fight({"no ticket", 0, false, true});
}
// With a ticket the search opens over the lobby, whose taps stay off until
// the player backs out of it; no ticket is spent by the search.
TEST_F(HomePvPControllerTest, FightWithATicketOpensTheSearchWithTheLobbyInputOffUntilBack) {
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  // Taken after the entry, which may fill the free tickets, so that a difference at the end could
  // come only from the search.
  const int tickets = profile().Tickit();
  ASSERT_GT(tickets, 0);
  ASSERT_TRUE(game.Tap(lobby->btnFight));
  ASSERT_TRUE(game.WaitFor([] { return MatchOtherPlayerPvPBox::instance() &&
                                       MatchOtherPlayerPvPBox::instance()->object().activeSelf(); }, 2));
  // The raycaster is what lets taps reach the lobby; while it is off, Fight cannot be tapped a
  // second time under the search.
  EXPECT_FALSE(lobby->Raycaster->enabled());
  game.Wait(1);
  game.run().app().PressBack();
  ASSERT_TRUE(game.WaitFor([] { return !MatchOtherPlayerPvPBox::instance()->object().activeSelf(); }, 3));
  EXPECT_TRUE(lobby->Raycaster->enabled());
  EXPECT_EQ(profile().Tickit(), tickets);
  EXPECT_EQ(game.run().scene(), shell::SceneName::HOME_SCENE_PVP) << "the back key closed the search, not the lobby";
}

// A closed season shows its popup on the first lobby visit, and not again
// on later visits of the same season.
TEST_F(ClosedSeasonLobbyTest, TheSeasonEndedPopupShowsOncePerSeason) {
  engine::Prefs& prefs = game.engine().prefs();
  // 0 means this season's popup has not been shown yet. The lobby turns it to 1 when it shows the
  // popup, and that keeps the second visit quiet.
  prefs.SetInt(std::string(PvPConfigController::kClaimedSeasonRewardKey), 0);
  auto shown = [] { return SesonPvPEndBox::instance() && SesonPvPEndBox::instance()->object().activeSelf(); };
  ASSERT_NE(Enter(), nullptr);
  ASSERT_TRUE(game.WaitFor(shown, 1.5));
  EXPECT_EQ(prefs.GetInt(std::string(PvPConfigController::kClaimedSeasonRewardKey), 0), 1);

  ASSERT_NE(Enter(), nullptr);
  // Longer than the 1.5 seconds the popup was allowed on the first visit, so a late one would
  // still be caught.
  game.Wait(2);
  EXPECT_FALSE(shown()) << "once per season";
}

TEST_F(HomePvPControllerTest, TheHandPointsAtFightUntilTheDuelTutorialIsDone) {
  puzzle::TutorialPvPController::Current().SetCompleteTutPvP(false);
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  // Kept as a plain pointer because the lobby drops its own reference at the tap, and the hand is
  // looked at once more after that.
  engine::Object* hand = lobby->handTut.get();
  ASSERT_NE(hand, nullptr);
  EXPECT_TRUE(hand->activeInHierarchy());
  EXPECT_FLOAT_EQ(hand->localRotation(), -170);
  // As a child of the button the hand moves and hides with it.
  EXPECT_EQ(hand->parent(), &lobby->btnFight->object());

  // Without tickets Fight opens the shop and not the search, so the lobby stays and its hand can
  // be examined.
  profile().SetAdsAndIapTickit(0);
  profile().SetFreeTickitPVP1(0);
  ASSERT_TRUE(game.Tap(lobby->btnFight));
  EXPECT_FALSE(hand->activeSelf()) << "back in its pool";
  EXPECT_EQ(lobby->handTut.get(), nullptr);

  // Done: the next visit shows none.
  lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(lobby->handTut.get(), nullptr);
}

TEST_F(HomePvPControllerTest, TheBackKeyLeavesForTheCampaignWithTheBannersOn) {
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  // Turned off first, so that finding it on at the end can only come from leaving the lobby.
  home::NotificationController::isShowBannerNotification() = false;
  game.run().app().PressBack();
  ASSERT_TRUE(game.WaitFor([&] { return game.run().scene() == shell::SceneName::GAME_PLAY; }, 5));
  EXPECT_TRUE(home::NotificationController::isShowBannerNotification());
  EXPECT_EQ(HomePvPController::Instance(), nullptr);
}

// Fight with a ticket plays a whole duel against a second player on the
// game's own hub and backend; the result popup's home button brings the
// player back to a fresh lobby, and the back key to the campaign.
TEST_F(HomePvPControllerTest, FightWithATicketPlaysAWholeDuelBackToTheLobbyThenTheCampaign) {
  profile().SetScorePvP(10);
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  ASSERT_TRUE(game.WaitFor([&] { return cloud::CloudClient::Of(game.engine()).isLoggedIn(); }, 10));
  // One free ticket and no other, so the price of the match shows both in the free tickets and in
  // the total: each goes from 1 to 0.
  profile().SetFreeTickitPVP1(1);
  profile().SetAdsAndIapTickit(0);
  // Writing to the profile does not tell the lobby, so its text is refreshed by hand here.
  lobby->HandleShowTickit();
  EXPECT_EQ(TextOf(lobby->tvTickit), "1");

  testing::ScriptedOpponent::Options options;
  options.role = testing::ScriptedOpponent::Role::kCreator;
  options.scorePvP = 700;
  options.name = "Robin";
  std::unique_ptr<testing::ScriptedOpponent> opponent =
      testing::ScriptedOpponent::OnGameHub(game.engine(), *game.run().cloud->core(), options);
  ASSERT_NE(opponent, nullptr);
  opponent->AttachToFrames();
  // The other side gives up, so the player wins without making a move, and the popup must show the
  // mark for an opponent's surrender.
  opponent->SurrenderAt(3);
  opponent->Search();
  // The opponent has to be waiting in its room before Fight is tapped, so that the player's search
  // finds that room and joins it.
  ASSERT_TRUE(game.WaitFor([&] { return opponent->phase() == testing::ScriptedOpponent::Phase::kInRoom; }, 5));

  ASSERT_TRUE(game.Tap(lobby->btnFight));
  ASSERT_TRUE(game.WaitFor([] { return MatchOtherPlayerPvPBox::instance() != nullptr; }, 2));
  EXPECT_EQ(game.Top(), MatchOtherPlayerPvPBox::instance());
  ASSERT_TRUE(game.WaitFor([&] { return game.run().scene() == shell::SceneName::GAME_PLAY_PVP1; }, 10))
      << "the search never led to the duel scene";
  EXPECT_EQ(HomePvPController::Instance(), nullptr) << "the lobby went with its scene";
  EXPECT_EQ(profile().Tickit(), 1) << "no ticket before both sides have started";
  // Both sides have to load and report their start before the match runs, and it is then that the
  // ticket goes.
  ASSERT_TRUE(game.WaitFor([] { return PvP1Controller::State().stateMatch == StateMatch::Running; }, 25));
  EXPECT_EQ(profile().FreeTickitPVP1(), 0) << "the match took its ticket";
  EXPECT_TRUE(shell::BoxController::Instance().IsEmptyStackBox()) << "nothing over the running duel";

  ASSERT_TRUE(game.WaitFor([] { return WinPvPBox::instance() && WinPvPBox::instance()->object().activeSelf(); }, 10))
      << "no result popup";
  WinPvPBox& result = *WinPvPBox::instance();
  EXPECT_EQ(game.Top(), &result);
  EXPECT_TRUE(result._otherSurrender->activeSelf());
  // The player began with 10, so this win was worth 25 points.
  EXPECT_EQ(profile().ScorePvP(), 35);
  EXPECT_EQ(profile().Tickit(), 0);

  // Lets the popup's delayed rank check go by before its home button is tapped.
  game.Wait(WinPvPBox::kRankCheckDelay + 0.5);
  ASSERT_TRUE(game.Tap(result.btnBack));
  ASSERT_TRUE(game.WaitFor([] { return HomePvPController::Instance() && !shell::SceneFader::IsFading(); }, 5))
      << "the home button did not lead back to the lobby";
  game.Wait(0.2);
  // The first lobby was destroyed with its scene, so the pointer is taken anew before it is used.
  lobby = HomePvPController::Instance();
  EXPECT_EQ(game.run().scene(), shell::SceneName::HOME_SCENE_PVP);
  EXPECT_TRUE(shell::BoxController::Instance().IsEmptyStackBox());
  EXPECT_EQ(TextOf(lobby->tvTickit), "0");
  EXPECT_TRUE(lobby->Raycaster->enabled());
  EXPECT_EQ(profile().ScorePvP(), 35) << "the way back changes no score";

  game.run().app().PressBack();
  ASSERT_TRUE(game.WaitFor([&] { return game.run().scene() == shell::SceneName::GAME_PLAY; }, 5));
  EXPECT_EQ(HomePvPController::Instance(), nullptr);
  EXPECT_TRUE(shell::BoxController::Instance().IsEmptyStackBox());
  EXPECT_EQ(profile().ScorePvP(), 35);
  EXPECT_EQ(profile().Tickit(), 0);
}

// Logged in, the lobby's board lists the duel scores of the backend's
// players by place, the player's own among them, and his own row under it.
TEST_F(HomePvPControllerTest, TheLobbysBoardListsTheDuelScoresWithTheOwnRow) {
  ASSERT_TRUE(game.WaitFor([&] { return cloud::CloudClient::Of(game.engine()).isLoggedIn(); }, 10));
  cloud::BackendCore& backend = *game.run().cloud->core();
  // Three scores leave room for the player's 500 between 700 and 300, which makes third place. Owl
  // has no duel score and must not appear.
  backend.AddPlayers({{"wren-device", "Wren", {{"PvPScore", 900}}},
                      {"finch-device", "Finch", {{"PvPScore", 700}}},
                      {"jay-device", "Jay", {{"PvPScore", 300}}},
                      {"owl-device", "Owl", {}}});
  // The profile holds the score on the device and the statistic holds it on the backend, where the
  // board gets its rows. Both are set, so the two agree.
  profile().SetScorePvP(500);
  backend.SetStatistic(profile().PlayFabId(), "PvPScore", 500);

  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  online::LeaderBoardPvPBox* panel = lobby->leaderboardpvpbox.get();
  ASSERT_NE(panel, nullptr);
  online::LaybelInfoPlayer* me = panel->laybelMe.get();
  online::LaybelLeaderBoard* board = panel->laybelLeaderBoard.get();
  // The player's own row and the board load separately, so both loading marks must be gone before
  // anything is read.
  ASSERT_TRUE(game.WaitFor([&] { return !me->loadingObj->activeSelf() && !board->loadingObj->activeSelf(); }, 10))
      << "the board never filled";
  game.Wait(0.2);

  struct Row {
    std::string rank, name, score;
  };
  std::vector<Row> shown;
  for (engine::Object* cell : board->scroller->ActiveCells()) {
    const online::LaybelInfoPlayer* row = cell->GetComponent<online::LaybelInfoPlayer>();
    ASSERT_NE(row, nullptr);
    shown.push_back({row->tvRank->text, row->tvName->text, row->tvScore->text});
  }
  const std::vector<Row> expected = {
      {"1", "Wren", "900"}, {"2", "Finch", "700"}, {"3", profile().NamePlayer(), "500"}, {"4", "Jay", "300"}};
  // The loop below indexes both lists, so different lengths have to end the test here.
  ASSERT_EQ(shown.size(), expected.size()) << "the player with no duel score is not listed";
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].rank, expected[i].rank);
    EXPECT_EQ(shown[i].name, expected[i].name);
    EXPECT_EQ(shown[i].score, expected[i].score);
  }
  EXPECT_EQ(me->tvRank->text, "3");
  EXPECT_EQ(me->tvScore->text, "500");
  EXPECT_EQ(panel->tvScorePvP->text, "500");
}

#ifndef NDEBUG
// Development builds carry score controls: the picker's won and lost match
// (posted to the board; a loss through the loss popup) and typed points,
// and the lobby's button that sets the score and reloads the lobby.
TEST_F(HomePvPControllerTest, DeveloperScoreControlsMoveAndPostTheDuelScore) {
  ASSERT_TRUE(game.WaitFor([&] { return cloud::CloudClient::Of(game.engine()).isLoggedIn(); }, 10));
  cloud::BackendCore& backend = *game.run().cloud->core();
  // A second account that only reads the board: what it sees is what has reached the backend, not
  // what the game believes of itself.
  const cloud::Reply<cloud::LoginResult> viewer = backend.LoginWithCustomId({"board-viewer", true});
  ASSERT_TRUE(viewer.ok());
  // -1 stands both for a failed request and for a player who is not listed, so a WaitFor simply
  // asks again. The player has to be among the first 100 rows.
  auto posted = [&]() -> int {
    cloud::GetLeaderboardRequest request;
    request.statisticName = "PvPScore";
    request.maxResultsCount = 100;
    const cloud::Reply<cloud::GetLeaderboardResult> board =
        backend.GetLeaderboard(viewer.result->sessionTicket, request);
    if (!board.ok()) return -1;
    for (const cloud::PlayerLeaderboardEntry& row : board.result->leaderboard) {
      if (row.playFabId == profile().PlayFabId()) return row.statValue;
    }
    return -1;
  };
  profile().SetScorePvP(345);
  HomePvPController* lobby = Enter();
  ASSERT_NE(lobby, nullptr);
  // Looked up before the win, because the rung held at that moment sets how many points the win
  // gives.
  const RankData& rung = *RankController::Instance()->GetRankData(345);
  // Opens the picker from the lobby's own label and gives null if it does not come up. It works
  // while nothing covers the lobby, which is why the popups are closed and the stack is empty
  // before it is called again.
  auto openPicker = [&]() -> PopupSelectAvatar* {
    if (!game.Tap(lobby->labelInfo->btnAvatar)) return nullptr;
    if (!game.WaitFor([] { return PopupSelectAvatar::instance() && PopupSelectAvatar::instance()->object().activeSelf(); }, 2)) {
      return nullptr;
    }
    game.Wait(0.6);
    return PopupSelectAvatar::instance();
  };

  PopupSelectAvatar* picker = openPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(game.Tap(picker->btnWin));
  const int won = 345 + rung.winScore;
  EXPECT_EQ(profile().ScorePvP(), won);
  // The profile changes with the tap itself, while the board has to wait for the backend; hence a
  // direct check above and a wait here.
  ASSERT_TRUE(game.WaitFor([&] { return !picker->object().activeSelf() && posted() == won; }, 3));

  picker = openPicker();
  ASSERT_NE(picker, nullptr);
  // The loss is priced by the rung reached after the win, which need not be the one 345 stood on.
  const RankData& wonRung = *RankController::Instance()->GetRankData(won);
  ASSERT_TRUE(game.Tap(picker->btnLose));
  // loseScore is added, so it carries its own sign, and the result never drops below the lowest
  // score of the ladder.
  const int lost = std::max(won + wonRung.loseScore, RankController::Instance()->LowestScore());
  EXPECT_EQ(profile().ScorePvP(), lost);
  ASSERT_TRUE(game.WaitFor([] { return LosePvPBox::instance() && LosePvPBox::instance()->object().activeSelf(); }, 2))
      << "a loss shows the loss popup";
  EXPECT_EQ(game.Top(), LosePvPBox::instance());
  EXPECT_FALSE(picker->object().activeSelf());
  ASSERT_TRUE(game.WaitFor([&] { return posted() == lost; }, 3));
  game.Wait(1.5);
  LosePvPBox::instance()->CloseInBase();
  ASSERT_TRUE(game.WaitFor([] { return shell::BoxController::Instance().IsEmptyStackBox(); }, 2));

  // Typed points are added; half-typed text adds nothing.
  picker = openPicker();
  ASSERT_NE(picker, nullptr);
  // A lone minus is the start of a number but not one yet, so the score must stay as it was.
  picker->ipfScore->SetText("-");
  ASSERT_TRUE(game.Tap(picker->btnPlusScore));
  EXPECT_EQ(profile().ScorePvP(), lost);
  picker->ipfScore->SetText("250");
  ASSERT_TRUE(game.Tap(picker->btnPlusScore));
  EXPECT_EQ(profile().ScorePvP(), lost + 250);
  // After points are added the text carries a "ScorePvP " label; a picker just opened shows the
  // bare number.
  EXPECT_EQ(picker->tvPvPScore->text, "ScorePvP " + std::to_string(lost + 250));
  EXPECT_TRUE(picker->object().activeSelf()) << "the picker stays for more";
  picker->CloseInBase();
  ASSERT_TRUE(game.WaitFor([] { return shell::BoxController::Instance().IsEmptyStackBox(); }, 2));

  int loads = 0;
  // Counts loads of the lobby scene alone. The old lobby would satisfy the Instance check straight
  // away, so the wait below also needs this count to reach one.
  engine::Subscription loaded = game.engine().scenes().sceneLoaded.Subscribe([&](const std::string& scene) {
    if (scene == shell::SceneName::HOME_SCENE_PVP) ++loads;
  });
  ASSERT_TRUE(game.Tap(lobby->btnCheatPvPScore));
  ASSERT_TRUE(game.WaitFor([&] { return loads == 1 && HomePvPController::Instance() && !shell::SceneFader::IsFading(); }, 5))
      << "the lobby reloads";
  // Read from the reloaded lobby, since the tap on the button above has ended the life of the one
  // `lobby` points to.
  EXPECT_EQ(profile().ScorePvP(), HomePvPController::Instance()->cheatPvPScore);
  // Rules out a zero, with which the comparison above would say little about the button.
  EXPECT_GT(HomePvPController::Instance()->cheatPvPScore, 0);
}
#endif

}  // namespace
}  // namespace pvp
