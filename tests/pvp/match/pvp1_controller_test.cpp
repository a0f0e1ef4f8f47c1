// The match on "GamePlayPvP1": the score bookkeeping of replay and undo, the
// clock and its end, one result per match, the screen's cool-downs.
#include "pvp/match/pvp1_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/clip_player.h"
#include "platform/realtime/local_realtime_client.h"
#include "platform/realtime/realtime_client.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "pvp/support/duel_board_harness.h"
#include "pvp/support/scripted_peer.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"

namespace pvp {
namespace {

using puzzle::TypeStand;
using testing::DuelBoardHarness;
using testing::MakeLevel;
using testing::OneMoveWave;

// Branch 1 onto branch 0 completes a branch; the other colour is left.
puzzle::LevelConfig CompleteOneOfTwo() {
  // One more 3 fills the Slot_4 branch with four of a colour. The 4s stay split two and two, so
  // the wave is not won and its points can still be undone or replayed.
  return MakeLevel({{{3, 3, 3}, TypeStand::Slot_4, 0}, {{3}, TypeStand::Slot_4, 1},
                    {{4, 4}, TypeStand::Slot_4, 0}, {{4, 4}, TypeStand::Slot_4, 1}});
}

// Adds each comparison as 0 or 1, so it counts lines holding the text, not occurrences. The tests
// use it to show that a match reported its end once.
int ResultLines(const std::vector<std::string>& lines) {
  int n = 0;
  for (const std::string& line : lines) n += line.find("New PVP: ") != std::string::npos;
  return n;
}

class Pvp1ControllerTest : public ::testing::Test {
 protected:
  DuelBoardHarness game;

  // Plays the first (one-move) wave and waits for the second to be ready.
  void WinFirstWave() {
    // Both conditions are needed: the index moves on some time after the win, and the new wave
    // still has to reach Playing. A failed ASSERT returns from this helper alone, so the test body
    // goes on.
    game.Move(1, 0);
    ASSERT_TRUE(game.StepUntil([&] {
      return game.match().currentWaveMe == 1 && game.root().state == puzzle::StateGame::Playing;
    }));
  }
  // Completes branch 0 of CompleteOneOfTwo and waits for its points.
  void CompleteBranch() {
    // Read before the move, as the wait needs the old value to see the points arrive. WaitCalm
    // then lets the board settle before a replay or undo follows.
    const int before = game.state().MyScore;
    game.Move(1, 0);
    ASSERT_TRUE(game.StepUntil([&] { return game.state().MyScore > before; }));
    ASSERT_TRUE(game.WaitCalm());
  }
};

TEST_F(Pvp1ControllerTest, AReplayTakesTheTotalBackToTheWavesStart) {
  ASSERT_TRUE(game.BootRunning({OneMoveWave(2), CompleteOneOfTwo()}));
  WinFirstWave();
  const int atWaveStart = game.state().MyScore;
  // A base of 0 would hide the difference between going back to the wave's start and clearing the
  // whole total.
  ASSERT_GT(atWaveStart, 0);
  CompleteBranch();
  ASSERT_GT(game.state().MyScore, atWaveStart);

  // Total, index and combo are checked with no frame in between, so ReplayWave has to set them
  // itself; only the new layout is given frames.
  game.match().ReplayWave();
  EXPECT_EQ(game.state().MyScore, atWaveStart);
  EXPECT_EQ(game.match().currentWaveMe, 1);
  EXPECT_EQ(game.score().currentIndexCombo, -1);
  // The same wave again, from its start.
  ASSERT_TRUE(game.StepUntil([&] { return game.root().state == puzzle::StateGame::Playing; }));
  EXPECT_EQ(game.Colours(), (std::vector<std::vector<int>>{{3, 3, 3}, {3}, {4, 4}, {4, 4}}));
  // Nothing scored in the replayed wave yet: a second replay takes nothing.
  game.match().ReplayWave();
  EXPECT_EQ(game.state().MyScore, atWaveStart);
}

// Covers the gap after a win in which the state is Win but currentWaveMe is still 0. A replay
// there must neither take the points back nor stop the move to the next wave.
TEST_F(Pvp1ControllerTest, AReplayOfAWonWaveChangesNothing) {
  ASSERT_TRUE(game.BootRunning({OneMoveWave(2), OneMoveWave(5)}));
  game.Move(1, 0);
  ASSERT_TRUE(game.StepUntil([&] { return game.root().state == puzzle::StateGame::Win; }));
  const int total = game.state().MyScore;
  ASSERT_GT(total, 0);
  game.match().ReplayWave();
  EXPECT_EQ(game.state().MyScore, total);
  EXPECT_EQ(game.match().currentWaveMe, 0);
  // The next wave still follows, once.
  ASSERT_TRUE(game.StepUntil([&] { return game.match().currentWaveMe == 1 && game.root().state == puzzle::StateGame::Playing; }));
  // Three 5s and a single one show that the second wave is on the board, not the first, which is
  // made of 2s.
  EXPECT_EQ(game.Colours(), (std::vector<std::vector<int>>{{5, 5, 5}, {5}}));
  EXPECT_EQ(game.state().MyScore, total);
}

TEST_F(Pvp1ControllerTest, UndoOfACompletionTakesItsPointsBackThroughTheUndoButton) {
  ASSERT_TRUE(game.BootRunning({CompleteOneOfTwo()}));
  CompleteBranch();
  ASSERT_GT(game.state().MyScore, 0);
  ui::Button& undo = *game.screen().returnBtn.get();
  ASSERT_TRUE(game.app().Tap(&undo.object()));
  EXPECT_EQ(game.state().MyScore, 0);
  // The cool-down covers the button, then drains over the default 10 s.
  ui::Image& overlay = *game.screen().coolDownReturnImg.get();
  // The cover is checked loosely, as the tap may take frames of its own. With 10 s to drain, 5 s
  // leave about half, and the 0.05 tolerance allows for half a second.
  EXPECT_GT(overlay.fillAmount(), 0.9f);
  EXPECT_TRUE(overlay.raycastTarget);
  game.app().Advance(5);
  EXPECT_NEAR(overlay.fillAmount(), 0.5f, 0.05f);
  game.app().Advance(5.1);
  EXPECT_EQ(overlay.fillAmount(), 0.0f);
  EXPECT_FALSE(overlay.raycastTarget);
}

TEST_F(Pvp1ControllerTest, TheReplayButtonLaysTheWaveOutAgainAndCoolsDownForFiveSeconds) {
  ASSERT_TRUE(game.BootRunning({CompleteOneOfTwo()}));
  CompleteBranch();
  ui::Button& replay = *game.screen().replayWaveBtn.get();
  ASSERT_TRUE(replay.interactable);
  ASSERT_TRUE(game.app().Tap(&replay.object()));
  EXPECT_EQ(game.state().MyScore, 0);
  EXPECT_FALSE(game.screen().returnBtn->interactable);
  // One frame of 1/60 s has already run off the 5 s when this is read: about 4.983 is left, and
  // adding the frame back gives 5.
  EXPECT_FLOAT_EQ(game.screen().replayCoolDownLeft() + 1.0f / 60, 5.0f);
  game.app().Advance(5.1);
  EXPECT_EQ(game.screen().replayCoolDownLeft(), 0.0f);
  ASSERT_TRUE(game.StepUntil([&] { return game.root().state == puzzle::StateGame::Playing; }));
  EXPECT_EQ(game.Colours(), (std::vector<std::vector<int>>{{3, 3, 3}, {3}, {4, 4}, {4, 4}}));
}

// Nobody scores in these 20 s, so the clock's end finds equal totals, and the draw must leave
// ScorePvP as it was.
TEST_F(Pvp1ControllerTest, TheClockShowsTheSecondsLeftPlaysTheTimeLeftOnceAndEndsInADrawOnEqualTotals) {
  puzzle::testing::LogCapture log;
  ASSERT_TRUE(game.BootRunning({CompleteOneOfTwo()}, 20));
  const int scoreBefore = game.profile().ScorePvP();
  game.app().Advance(1.5);
  // The cast drops the fraction: a Timer of 18.5 is shown as 18 s.
  EXPECT_EQ(game.screen().timeTxt->text, shell::TimeManager::ShowTime2(static_cast<int>(game.state().Timer)));
  EXPECT_FALSE(game.screen().isCommingEnd);
  EXPECT_NE(game.screen().waveTxt->text, "");
  ASSERT_TRUE(game.StepUntil([&] { return game.screen().isCommingEnd; }));
  EXPECT_LE(game.state().Timer, 10.0f);
  anim::ClipPlayer& timeLeft = *game.screen().animTimeLeft.get();
  game.app().Advance(0.1);
  EXPECT_TRUE(timeLeft.IsPlaying(PvP1GameplayScene::kTimeLeftClip));
  ASSERT_TRUE(game.StepUntil([&] { return game.state().stateMatch == StateMatch::End; }));
  EXPECT_EQ(game.state().lastResult, EndGameType::Draw);
  EXPECT_EQ(game.profile().ScorePvP(), scoreBefore);
  EXPECT_EQ(ResultLines(log.lines), 1);
}

// Two calls made with no frame between them, and the result expected of the pair. In the first
// three rows the first call settles the match; in the last it only sets Timer to 0, so the
// surrender settles it.
struct EndPaths {
  const char* name;
  std::function<void()> first;
  std::function<void()> second;
  EndGameType result;
};

TEST_F(Pvp1ControllerTest, EveryTwoEndPathsInOneFrameGiveOneResult) {
  // The lambdas are built before a match is booted and capture nothing. They reach the match
  // through static calls, so they may run only after BootRunning.
  const std::vector<EndPaths> cases = {
      {"win then loss", [] { PvP1Controller::WinHandle(true); }, [] { PvP1Controller::LoseHandle(false, nullptr, true); },
       EndGameType::Win},
      {"loss then draw", [] { PvP1Controller::LoseHandle(false, nullptr, false); }, [] { PvP1Controller::DrawHandle(); },
       EndGameType::Lose},
      {"draw then win", [] { PvP1Controller::DrawHandle(); }, [] { PvP1Controller::WinHandle(false); }, EndGameType::Draw},
      // The surrender is handled before the frame's clock sees the end.
      {"the clock's end and a surrender", [] { PvP1Controller::State().Timer = 0; },
       [] { PvP1Controller::WinHandle(true); }, EndGameType::Win},
  };
  for (const EndPaths& c : cases) {
    SCOPED_TRACE(c.name);
    // A match ends once, so each row needs a harness of its own.
    DuelBoardHarness one;
    puzzle::testing::LogCapture log;
    ASSERT_TRUE(one.BootRunning({CompleteOneOfTwo()}));
    c.first();
    c.second();
    // Half a second of frames lets the clock see the end as well; a second result would show up as
    // another counted line.
    one.app().Advance(0.5);
    EXPECT_EQ(one.state().stateMatch, StateMatch::End);
    EXPECT_EQ(one.state().lastResult, c.result);
    EXPECT_EQ(ResultLines(log.lines), 1);
  }
}

}  // namespace
}  // namespace pvp

namespace pvp {
namespace {

struct GoneCase {
  float secondsLeft;
  bool winBySurrender;
};

class OpponentGone : public ::testing::TestWithParam<GoneCase> {};

// The opponent leaves the room mid-match: above 3 s left the alone check
// gives the win by surrender; at 3 s the match runs to the clock instead.
TEST_P(OpponentGone, TheAloneCheckWinsOnlyAboveThreeSecondsLeft) {
  const GoneCase c = GetParam();
  DuelBoardHarness game;
  engine::Engine& e = game.engine();
  // Both clients are built on this one hub, which lets the peer join the room that the other
  // creates.
  std::shared_ptr<realtime::RoomHub> hub = realtime::LocalRealtimeClient::MakeHub(e);
  realtime::RealtimeClient::Install(e, std::make_unique<realtime::LocalRealtimeClient>(e, hub));
  realtime::RealtimeClient& own = realtime::RealtimeClient::Of(e);
  own.SetAuthValues(realtime::AuthValues{"own", "own-ticket"});
  own.ConnectUsingSettings();
  testing::ScriptedPeer peer(std::make_unique<realtime::LocalRealtimeClient>(e, hub));
  peer.Connect("peer", "peer-ticket");
  ASSERT_TRUE(game.StepUntil([&] { return own.IsConnectedAndReady() && peer.connected; }));
  realtime::RoomOptions options;
  options.customProperties["C0"] = 0;
  options.lobbyProperties = {"C0"};
  own.CreateRoom("duel", options, realtime::TypedLobby{"rankLobby", true});
  ASSERT_TRUE(game.StepUntil([&] { return own.InRoom(); }));
  peer.JoinRoom("duel");
  ASSERT_TRUE(game.StepUntil([&] { return peer.inRoom; }));

  puzzle::testing::LogCapture log;
  ASSERT_TRUE(game.BootRunning({CompleteOneOfTwo()}));
  // With two players present the match must outlast these 5.5 s, so a win by surrender later on
  // has to come from the peer's leaving.
  game.app().Advance(5.5);
  ASSERT_EQ(game.state().stateMatch, StateMatch::Running) << "both in the room: no result";
  peer.client().LeaveRoom(false);
  ASSERT_TRUE(game.StepUntil([&] { return own.currentRoom() && own.currentRoom()->players.size() == 1; }));
  // Set only after the departure shows in the room, so that waiting for it uses up none of these
  // seconds.
  game.state().Timer = c.secondsLeft;
  // In 6 s a clock of 30 only gets down to 24, so there the alone check must end the match. Clocks
  // of 3 and 2 run out within the 6 s, and the unscored match is a draw.
  game.app().Advance(6);
  EXPECT_EQ(game.state().stateMatch, StateMatch::End);
  EXPECT_EQ(game.state().lastByOtherSurrender, c.winBySurrender);
  EXPECT_EQ(game.state().lastResult, c.winBySurrender ? EndGameType::Win : EndGameType::Draw);
  EXPECT_EQ(ResultLines(log.lines), 1);
}

// 30 is well above the limit, 3 is the limit itself and falls on the draw side, and 2 is below it.
INSTANTIATE_TEST_SUITE_P(SecondsLeft, OpponentGone,
                         ::testing::Values(GoneCase{30, true}, GoneCase{3, false}, GoneCase{2, false}));

}  // namespace
}  // namespace pvp

namespace pvp {
namespace {

// The answer names the test instance; yes picks the button to tap and the state expected
// afterwards.
struct SurrenderCase {
  const char* answer;
  bool yes;
};

class SurrenderWhileLoading : public ::testing::TestWithParam<SurrenderCase> {};

// The popup's no closes it and the match loads on (its yes, which goes
// through the session, is in the session's tests).
TEST_P(SurrenderWhileLoading, ThroughTheConfirmPopup) {
  const SurrenderCase c = GetParam();
  DuelBoardHarness game;
  // Boot stands in for BootRunning because the match must still be Loading. The wait ends once the
  // controller exists and birds are on the board.
  game.Boot({CompleteOneOfTwo()}, true);
  ASSERT_TRUE(game.StepUntil([&] { return PvP1Controller::Instance() && game.board().numBirdInLevel() > 0; }));
  game.engine().CreateObject("Session")->AddComponent<DuelSessionController>();
  ASSERT_EQ(game.state().stateMatch, StateMatch::Loading);
  // Both kinds of ticket are summed, so one spent from either would lower the figure.
  const int ticketsBefore = game.profile().FreeTickitPVP1() + game.profile().AdsAndIapTickit();

  ASSERT_TRUE(game.app().Tap(&game.screen().btnSurrender->object()));
  ASSERT_TRUE(game.StepUntil([] { return shell::ConfirmBox::instance() && shell::ConfirmBox::instance()->object().activeInHierarchy(); }));
  shell::ConfirmBox& box = *shell::ConfirmBox::instance();
  EXPECT_EQ(box.titleText->text, shell::LocalizedText("s_surrender"));
  EXPECT_EQ(box.messegerText->text, shell::LocalizedText("s_do_you_surrender"));
  // Once it has finished opening.
  game.app().Advance(1);
  ASSERT_TRUE(game.app().Tap(&(c.yes ? box.yesBtn : box.noBtn)->object()));
  game.app().Advance(1);

  EXPECT_EQ(game.state().stateMatch, c.yes ? StateMatch::End : StateMatch::Loading);
  if (c.yes) {
    EXPECT_EQ(game.state().lastResult, EndGameType::Lose);
  }
  // The box can exist without being shown, so a missing box and an inactive one both count as
  // closed.
  EXPECT_FALSE(shell::ConfirmBox::instance() && shell::ConfirmBox::instance()->object().activeInHierarchy());
  // Loading spends no ticket, whatever the answer.
  EXPECT_EQ(game.profile().FreeTickitPVP1() + game.profile().AdsAndIapTickit(), ticketsBefore);
}

// The generator puts the answer into the test's name, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, SurrenderWhileLoading,
                         ::testing::Values(SurrenderCase{"no", false}),
                         [](const ::testing::TestParamInfo<SurrenderCase>& info) { return std::string(info.param.answer); });

}  // namespace
}  // namespace pvp
