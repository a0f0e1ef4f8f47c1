/*
 * Plays duels between the game's own session and match code and a ScriptedOpponent, then compares
 * what each end knows: player ids, match data, totals and the result. The fixture starts and logs
 * in the game; a test then builds an opponent on the same backend core, and the helpers take both
 * through search, room, duel scene and running match. That order matters, because the helpers use
 * the opponent without creating it and the scene is loaded once the match data has arrived. Time
 * is game time stepped frame by frame through Wait, so a test waits for a condition rather than
 * for a fixed number of frames.
 */
#include "pvp/support/scripted_opponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/cloud/core/backend_core.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/data/json.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/realtime/realtime_client.h"
#include "platform/realtime/support/room_services.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "progression/support/feature_run.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/match/score_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/session/duel_session_controller.h"
#include "shell/localization/localization.h"
#include "shell/popups/confirm_box.h"
#include "shell/startup/scene_name.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;
using testing::ScriptedOpponent;

// The game's duel session and its match controller against the scripted
// opponent, both on the game's in-process hub and its embedded backend, or
// both on perchline-server (in-process, at port 0) as `perchline --server`.
class ScriptedOpponentTest : public ::testing::Test {
 protected:
  // The choice is a constructor argument because SetUp, which runs later, has to know it before
  // the game starts.
  explicit ScriptedOpponentTest(bool onServer = false) : onServer_(onServer) {}

  // A fatal failure in here makes the test framework skip the test body, so tests can count on a
  // logged-in game. Whatever the start depends on, meaning the server, the scenes and the score,
  // is put in place before game.Start.
  void SetUp() override {
    engine::Engine& e = game.engine();
    if (onServer_) {
      std::string error;
      serverCore = cloud::BackendCore::Open((serverFolder.path() / "server.db").string(),
                                            realtime::testing::TitleRules(), error);
      ASSERT_TRUE(serverCore) << error;
      server = server::BackendServer::Start(serverCore, {}, error);
      ASSERT_TRUE(server) << error;
      // Has to come before game.Start, since the login awaited at the end of SetUp must go to this
      // server and not to the embedded backend.
      game.run().UseServer(server->url());
    }
    game.AddScene(shell::SceneName::HOME_SCENE_PVP);
    e.scenes().Register(std::string(shell::SceneName::GAME_PLAY_PVP1), [](engine::Engine& en) {
      en.CreateObject("Main Camera");
      engine::Object* root = en.CreateObject("PvP1Controller");
      root->AddComponent<ScoreMatchUI>();
      root->AddComponent<PvP1Controller>();
    });
    // Before the start, so the record the game keeps in the backend has it.
    game.profile().SetScorePvP(startScore);
    game.Start(12);
    ASSERT_TRUE(game.WaitFor([&] { return cloud::CloudClient::Of(e).isLoggedIn(); }, 10)) << "the game never logged in";
  }

  // The store that the game itself talks to in either mode. The opponent's account and the direct
  // queries of a test must go through it, or they would look at a different set of players.
  cloud::BackendCore& core() { return serverCore ? *serverCore : *game.run().cloud->core(); }
  // Call this before any helper that touches `opponent`. The fixture keeps ownership and the
  // returned reference points into it, so a second call would destroy the first opponent.
  // Attaching to frames is what makes the opponent act while a test merely waits.
  ScriptedOpponent& MakeOpponent(ScriptedOpponent::Options options = {}) {
    if (server) {
      // In server mode the opponent gets a websocket client of its own, so the two players reach
      // the server over separate connections.
      opponent = std::make_unique<ScriptedOpponent>(
          game.engine(), core(), std::make_unique<realtime::WebSocketRealtimeClient>(game.engine(), server->url()),
          std::move(options));
    } else {
      opponent = ScriptedOpponent::OnGameHub(game.engine(), core(), std::move(options));
    }
    opponent->AttachToFrames();
    return *opponent;
  }

  DuelSessionController& session() { return *DuelSessionController::Singleton(); }
  SessionState& flags() { return DuelSessionController::State(); }
  // Readable before the duel scene exists: the state is reached without a controller instance, and
  // OpponentJoinsTheGamesRoom waits on its data before the scene is loaded.
  MatchState& match() { return PvP1Controller::State(); }
  RankController& ranks() { return *RankController::Instance(); }
  realtime::RealtimeClient& gameClient() { return realtime::RealtimeClient::Of(game.engine()); }

  // The matchmaking popup's search: the window of ten rungs either way.
  void GameSearches() {
    int min = 0;
    int max = 0;
    // Fills min and max from the profile's score at this moment, so a test that wants another
    // score must set it before the search. With the shipped ladder, score 0 gives 0 up to the top
    // of the eleventh rung, as nothing lies below the first.
    ranks().GetFindRange(game.profile().ScorePvP(), min, max, 10);
    session().ConnectToServer(true);
    session().StartMatchmaking(min, max);
  }
  // Frames until `done` holds, at most `seconds` of game time. On the server
  // each frame first asks both connections for a round trip, so what was
  // sent has arrived within a few frames however fast they are stepped.
  bool Wait(const std::function<bool()>& done, double seconds = 5) {
    // The condition is tested before the fence, so one that already holds ends the wait without
    // another ping. It runs again on each frame and should therefore have no side effects.
    return game.WaitFor([&] {
      if (done()) return true;
      Fence();
      return false;
    }, seconds);
  }
  // The condition never holds, so the full time goes by while the fences keep running. The result
  // is false by design and is dropped.
  void Pass(double seconds) { (void)Wait([] { return false; }, seconds); }
  void Fence() {
    if (!server) return;
    // The opponent may not exist yet. Its entry is then null, the cast below yields null as well,
    // and the loop skips it.
    for (realtime::RealtimeClient* client : {&gameClient(), opponent ? &opponent->client() : nullptr}) {
      auto* remote = dynamic_cast<realtime::WebSocketRealtimeClient*>(client);
      // A client that is still connecting, or has already dropped, is left alone; the leaving
      // tests wait on after the opponent's connection is gone.
      if (remote && remote->IsConnectedAndReady()) remote->Ping();
    }
  }

  // The game opens its room, the opponent joins it and sends the data.
  void OpponentJoinsTheGamesRoom() {
    GameSearches();
    // Being master client shows that the game made this room itself. The opponent starts its
    // search only after that, which fixes the roles: the game as creator, the opponent as joiner.
    ASSERT_TRUE(Wait([&] { return gameClient().InRoom() && gameClient().IsMasterClient(); })) << "no room was made";
    opponent->Search();
    ASSERT_TRUE(Wait([&] { return flags().IsConnectedToMatch && match().data.has_value(); }))
        << "the opponent never joined with its match data";
  }
  // From there to a running match: the duel scene and both starts.
  void PlayToRunning() {
    OpponentJoinsTheGamesRoom();
    // Loaded only now because the match data is in place; the controller in that scene plays from
    // it.
    game.engine().scenes().LoadScene(shell::SceneName::GAME_PLAY_PVP1);
    ASSERT_TRUE(Wait([&] { return match().stateMatch == StateMatch::Running; }, 8)) << "the match never ran";
    // The two ends reach the running match separately, so the opponent gets a short wait of its
    // own instead of being expected to play in the same frame.
    ASSERT_TRUE(Wait([&] { return opponent->phase() == ScriptedOpponent::Phase::kPlaying; }, 2));
  }
  // The error replies the game sent: calls of the opponent it refused.
  int Refused() { return opponent->refusals(); }

  // A derived fixture sets this in its constructor, which runs before SetUp writes it to the
  // profile.
  int startScore = 0;
  // Declared before the game, so the server outlives the game's clients.
  test_support::TempFolder serverFolder{"opponent-server"};
  // Null when the in-process hub is used, and core() chooses by that. It is shared because the
  // running server and the direct queries of the tests use the same core.
  std::shared_ptr<cloud::BackendCore> serverCore;
  // Being set is what turns on server mode in MakeOpponent and Fence.
  std::unique_ptr<server::BackendServer> server;
  FeatureRun game;
  // Declared last and so destroyed first: the opponent was built on the game's engine and must go
  // before it does.
  std::unique_ptr<ScriptedOpponent> opponent;

 private:
  bool onServer_;
};

// One pairing of scores. `what` becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct RungCase {
  const char* what;
  int gameScore;
  int opponentScore;
  // The rung whose levels and match length the match takes.
  int matchScore;
};

class MatchRankTest : public ScriptedOpponentTest, public ::testing::WithParamInterface<RungCase> {
 protected:
  // The parameter is already set when the fixture is constructed, so the score is ready for SetUp,
  // before the login.
  MatchRankTest() { startScore = GetParam().gameScore; }
};

// The joiner builds the match data, and it takes the higher of the two rungs whichever side holds
// it. With the game at 0 and the opponent at 700, levels and match length come from the rung of
// 700; with the scores swapped the answer is the same.
TEST_P(MatchRankTest, JoinsTheWaitingRoomWithThreeDrawsOfTheHigherRung) {
  const RungCase c = GetParam();
  ScriptedOpponent::Options options;
  options.scorePvP = c.opponentScore;
  options.role = ScriptedOpponent::Role::kJoiner;
  MakeOpponent(options);
  OpponentJoinsTheGamesRoom();

  // Ids follow the room: its creator is player 1 and the joiner player 2.
  // OpensTheRoomWhenFirstAndPlaysTheGamesMatchData checks the reverse.
  EXPECT_EQ(match().PlayerId, 1);
  EXPECT_EQ(opponent->duelPlayerId(), 2);
  EXPECT_EQ(session().GetEnemyID().value_or(""), opponent->playerId());
  // What the game took passed its checks and is what the opponent plays.
  ASSERT_TRUE(opponent->matchData().has_value());
  const PvP1vs1ResponseData& taken = *match().data;
  const PvP1vs1ResponseData& built = *opponent->matchData();
  // Fatal on purpose, because the loop below indexes both lists by the size of one.
  ASSERT_EQ(taken.listLevelPvPs.size(), built.listLevelPvPs.size());
  for (size_t i = 0; i < taken.listLevelPvPs.size(); ++i) {
    EXPECT_EQ(taken.listLevelPvPs[i].level, built.listLevelPvPs[i].level);
    EXPECT_EQ(taken.listLevelPvPs[i].levelConfig, built.listLevelPvPs[i].levelConfig);
  }
  const RankData& rung = *ranks().GetRankData(c.matchScore);
  EXPECT_EQ(taken.timeBattle, static_cast<float>(rung.toltalTime));
  int perDraw = 0;
  // One draw takes `limit` levels from each range of the rank type, and a match holds three draws.
  // Ranges with limits 3 and 2 would give 5 levels a draw and 15 waves.
  for (const StartEndLevel& range : ranks().LevelDataRankOf(rung.rankType)->lsStartEndlevel) perDraw += range.limit;
  EXPECT_EQ(taken.listLevelPvPs.size(), static_cast<size_t>(3 * perDraw));
  for (const LevelConfigWithID& wave : taken.listLevelPvPs) {
    EXPECT_TRUE(ranks().InLevelRanges(rung.rankType, wave.level)) << "level " << wave.level;
  }
  EXPECT_EQ(Refused(), 0);
}

// Covers each side as the higher one, and two different scores on the same rung.
INSTANTIATE_TEST_SUITE_P(Rungs, MatchRankTest,
                         ::testing::Values(RungCase{"GameHigher", 700, 0, 700}, RungCase{"OpponentHigher", 0, 700, 700},
                                           RungCase{"SameRung", 10, 30, 10}),
                         [](const ::testing::TestParamInfo<RungCase>& info) { return std::string(info.param.what); });

TEST_F(ScriptedOpponentTest, ItsAccountShowsOtherPlayersItsPublicRecordAndDuelScore) {
  game.profile().SetScorePvP(140);
  ScriptedOpponent::Options options;
  options.name = "Wren";
  options.avatarIndex = 5;
  options.scorePvP = 150;
  MakeOpponent(options);
  // Read as the game reads an opponent: another player's public fields.
  cloud::GetUserDataRequest ask;
  // The request names the opponent but is sent with the game's session ticket, so the backend
  // answers as it would to any other player and not to the owner of the record.
  ask.playerId = opponent->playerId();
  cloud::Reply<cloud::GetUserDataResult> reply =
      core().GetUserData(cloud::CloudClient::Of(game.engine()).sessionTicket(), ask);
  ASSERT_TRUE(reply.ok());
  // Checked first because at() below throws when the key is missing. The value is itself JSON text
  // and needs its own parse.
  ASSERT_EQ(reply.result->data.count("DATA_NORMAL_PLAYER"), 1u);
  const engine::Json record = engine::Json::parse(reply.result->data.at("DATA_NORMAL_PLAYER").value);
  EXPECT_EQ(record.at("namePlayer"), "Wren");
  EXPECT_EQ(record.at("idAvatarLocal"), 5);
  EXPECT_EQ(record.at("scorePVP"), 150);
  EXPECT_FALSE(record.contains("linkedId")) << "a private field is shown to other players";

  cloud::GetLeaderboardRequest board;
  board.statisticName = "PvPScore";
  board.maxResultsCount = 100;
  cloud::Reply<cloud::GetLeaderboardResult> rows =
      core().GetLeaderboard(cloud::CloudClient::Of(game.engine()).sessionTicket(), board);
  ASSERT_TRUE(rows.ok());
  bool listed = false;
  for (const cloud::PlayerLeaderboardEntry& row : rows.result->leaderboard) {
    // A missing row leaves `listed` false and a row with another score sets it to false, so one
    // check covers both.
    if (row.playFabId == opponent->playerId()) listed = row.statValue == 150;
  }
  EXPECT_TRUE(listed) << "its duel score is not on the board";
}

TEST_F(ScriptedOpponentTest, OpensTheRoomWhenFirstAndPlaysTheGamesMatchData) {
  game.profile().SetScorePvP(50);
  ScriptedOpponent::Options options;
  options.role = ScriptedOpponent::Role::kCreator;
  options.secondsPerMove = 0.5;
  MakeOpponent(options);
  opponent->Search();
  // The opponent must be in its room before the game searches; otherwise the game could find none
  // and open a second room.
  ASSERT_TRUE(Wait([&] { return opponent->phase() == ScriptedOpponent::Phase::kInRoom; }));
  GameSearches();
  ASSERT_TRUE(Wait([&] { return flags().IsConnectedToMatch; })) << "the game did not join the opponent's room";
  EXPECT_EQ(match().PlayerId, 2);
  EXPECT_EQ(opponent->duelPlayerId(), 1);
  ASSERT_TRUE(Wait([&] { return !gameClient().currentRoom()->isVisible; })) << "a loading room is still listed";

  // The popup's part on the joining side: the data, built by the game.
  match().data = BuildMatchData(ranks(), *ranks().GetRankData(50));
  // Nothing is called to send the data. Once the state holds it, stepping the frames is enough for
  // it to reach the opponent.
  ASSERT_TRUE(Wait([&] { return opponent->matchData().has_value(); }));
  ASSERT_EQ(opponent->matchData()->listLevelPvPs.size(), match().data->listLevelPvPs.size());
  for (size_t i = 0; i < match().data->listLevelPvPs.size(); ++i) {
    EXPECT_EQ(opponent->matchData()->listLevelPvPs[i].levelConfig, match().data->listLevelPvPs[i].levelConfig)
        << "wave " << i << " read from another file";
  }
  game.engine().scenes().LoadScene(shell::SceneName::GAME_PLAY_PVP1);
  ASSERT_TRUE(Wait([&] { return match().stateMatch == StateMatch::Running; }, 8));
  ASSERT_TRUE(Wait([&] { return match().OppScore > 0; }, 30)) << "no total arrived";
  // Slows the opponent down so far that no new total is made during the next second. The last one
  // sent can then land, and the two totals can be compared for equality without chasing a moving
  // value.
  opponent->SetSecondsPerMove(1000);
  EXPECT_TRUE(Wait([&] { return match().OppScore == opponent->total(); }, 1)) << "the newest total never arrived";
  EXPECT_EQ(Refused(), 0);
}

TEST_F(ScriptedOpponentTest, PlaysWavesByTheSolverAndItsTotalsStayWithinTheSessionsBounds) {
  ScriptedOpponent::Options options;
  options.secondsPerMove = 0.3;
  MakeOpponent(options);
  PlayToRunning();
  ScoreMatchUI* bar = PvP1Controller::Instance()->scoreMatchUI();
  // Searches the opponent's log of sent calls for a given total, which is the second argument of
  // SyncScoreFullRPC. The method name is tested first, since std::get throws if another call holds
  // a different type there.
  auto sentTotal = [&](int total) {
    for (const ScriptedOpponent::Sent& s : opponent->sent()) {
      if (s.method == "SyncScoreFullRPC" && std::get<int>(s.args[1]) == total) return true;
    }
    return false;
  };
  int seen = 0;
  // Every total the game shows is one the opponent sent (the newest may be
  // on its way), within what play can reach, and never refused.
  for (int i = 0; i < 40; ++i) {
    // Forty samples, one game second apart, so the checks below hold throughout play and not just
    // at its end.
    Pass(1);
    // Zero is the value before the first total arrives, and no call needs to have sent it.
    if (match().OppScore != 0) {
      EXPECT_TRUE(sentTotal(match().OppScore)) << match().OppScore;
    }
    // The game may lag behind the opponent by a total still on its way, but it can't be ahead.
    EXPECT_LE(match().OppScore, opponent->total());
    EXPECT_LE(match().OppScore, session().MaxReachableTotal());
    EXPECT_GE(match().OppScore, seen) << "a total went down";
    seen = match().OppScore;
  }
  // At least two, so that the run has passed from one wave to the next and not just scored inside
  // the first.
  EXPECT_GE(opponent->wavesCleared(), 2);
  EXPECT_GT(seen, 0);
  EXPECT_EQ(bar->scoreEnemy, match().OppScore);
  EXPECT_EQ(Refused(), 0);
  // Each scoring step sends exactly one total: none is skipped and none is sent twice.
  EXPECT_EQ(opponent->SentCount("SyncScoreFullRPC"), static_cast<int>(opponent->steps().size()));
}

struct PaceCase {
  const char* what;
  double secondsPerMove;
  // Every completion is beyond the first row's window: no climb.
  bool alwaysFirstRow;
};

class ComboPaceTest : public ScriptedOpponentTest, public ::testing::WithParamInterface<PaceCase> {};

// Reads the combo row behind each step from the points it was worth. A quick opponent has to climb
// at some point, and one slower than the first window must stay on the first row throughout.
TEST_P(ComboPaceTest, CompletionsClimbTheRowsOnlyWithinTheirWindows) {
  const PaceCase c = GetParam();
  ScriptedOpponent::Options options;
  options.secondsPerMove = c.secondsPerMove;
  MakeOpponent(options);
  PlayToRunning();
  Pass(100);
  const std::vector<ComboData> rows = DefaultComboRows();
  const std::vector<int>& steps = opponent->steps();
  ASSERT_GE(steps.size(), 2u);
  // Finds the row by its points, or -1 if no row is worth that much. It returns the first match,
  // so rows with equal points would be taken for the earlier one.
  auto rowOf = [&](int points) {
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].score == points) return static_cast<int>(r);
    }
    return -1;
  };
  bool climbed = false;
  for (size_t i = 0; i < steps.size(); ++i) {
    const int row = rowOf(steps[i]);
    ASSERT_GE(row, 0) << "step " << i << " is worth no row";
    // Falling back to the first row is allowed after any step, because a missed window restarts
    // the climb.
    if (row == 0) continue;
    climbed = true;
    // With four rows, the sequence 0, 1, 2, 3, 3 passes, while 0, 2 fails for skipping a row and
    // 1, 1 for standing still below the last.
    const int before = rowOf(steps[i - 1]);
    // A climb goes one row up, or stays on the last.
    EXPECT_TRUE(row == before + 1 || (row == before && row == static_cast<int>(rows.size()) - 1)) << "step " << i;
  }
  EXPECT_EQ(climbed, !c.alwaysFirstRow);
  opponent->SetSecondsPerMove(1000);
  EXPECT_TRUE(Wait([&] { return match().OppScore == opponent->total(); }, 1)) << "the newest total never arrived";
  EXPECT_EQ(Refused(), 0);
}

INSTANTIATE_TEST_SUITE_P(Paces, ComboPaceTest,
                         ::testing::Values(PaceCase{"SlowerThanAnyWindow", 7.0, true},
                                           PaceCase{"Quick", 0.25, false}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.what); });

TEST_F(ScriptedOpponentTest, PastTheLastWaveItScoresOnlyTheWavesItIsGiven) {
  ScriptedOpponent::Options options;
  options.secondsPerMove = 0.05;
  options.secondsBetweenWaves = 0.2;
  MakeOpponent(options);
  // Two waves more than the match data, the first one again.
  opponent->moreWaves = [this](size_t index) -> std::optional<puzzle::LevelConfig> {
    // Asked for waves past the match data, by index. With 15 waves it hands out 15 and 16 and
    // returns nothing for 17, which is what ends the supply. The size is read at the time of the
    // call, as the opponent has no match data yet when this is assigned.
    if (index >= opponent->matchData()->listLevelPvPs.size() + 2) return std::nullopt;
    return opponent->matchData()->listLevelPvPs.front().levelConfig;
  };
  PlayToRunning();
  const int waves = static_cast<int>(match().data->listLevelPvPs.size());
  ASSERT_TRUE(Wait([&] { return opponent->outOfWaves(); }, 100)) << "the waves never ran out";
  EXPECT_EQ(opponent->wavesCleared(), waves + 2);
  // With no waves left, five more seconds must add nothing, and the game must have caught up with
  // the final total.
  const int total = opponent->total();
  Pass(5);
  EXPECT_EQ(opponent->total(), total);
  EXPECT_EQ(match().OppScore, total);
}

// The ways an opponent can leave: by saying so during play, by losing the connection without a
// word, or by saying so before it has started.
enum class Leaving { kSurrender, kDrop, kSurrenderWhileLoading };

class LeavingTest : public ScriptedOpponentTest, public ::testing::WithParamInterface<Leaving> {};

// Each way must end in one win for the game, marked as the other side's surrender. A dropped
// connection counts the same as a surrender, although no SurrenderRPC was sent.
TEST_P(LeavingTest, ReachesTheGamesHandlersOnce) {
  test_support::LogCapture logs;
  game.profile().SetScorePvP(130);
  MakeOpponent();
  if (GetParam() == Leaving::kSurrenderWhileLoading) {
    // The game has announced its start; the opponent gives up before its own.
    opponent->NeverStart();
    OpponentJoinsTheGamesRoom();
    game.engine().scenes().LoadScene(shell::SceneName::GAME_PLAY_PVP1);
    // The game's side has started while the opponent's has not, so the match is still loading when
    // the surrender arrives.
    ASSERT_TRUE(Wait([&] { return flags().IsPlaying == 1; }, 3));
    opponent->SurrenderNow();
  } else {
    if (GetParam() == Leaving::kSurrender) {
      opponent->SurrenderAt(3);
    } else {
      opponent->DropAt(3);
    }
    // The moment of leaving is set before this call, so it is already in place when play begins.
    PlayToRunning();
  }
  ASSERT_TRUE(Wait([&] { return match().lastResult.has_value(); }, 6));
  EXPECT_EQ(match().lastResult, EndGameType::Win);
  EXPECT_TRUE(match().lastByOtherSurrender);
  // Past the alone check's next boundary and the room's teardown.
  Pass(6);
  // A second result would add its points again, so the exact score shows that there was one. The
  // count of log lines below checks the same from another side.
  EXPECT_EQ(game.profile().ScorePvP(), 130 + ranks().GetRankData(130)->winScore) << "more than one result";
  int results = 0;
  for (const std::string& line : logs.lines()) results += line.find("New PVP: ") != std::string::npos;
  EXPECT_EQ(results, 1);
  EXPECT_EQ(opponent->SentCount("SurrenderRPC"), GetParam() == Leaving::kDrop ? 0 : 1);
  EXPECT_EQ(opponent->phase(), ScriptedOpponent::Phase::kOver);
  // A match that never ran takes no ticket and never times out.
  if (GetParam() == Leaving::kSurrenderWhileLoading) {
    EXPECT_EQ(game.profile().FreeTickitPVP1(), 5);
    // Waits out the whole loading limit, to show that the time-out message doesn't come up after
    // the match has already ended.
    Pass(PvP1Controller::kLoadTimeout);
    EXPECT_EQ(dynamic_cast<shell::ConfirmBox*>(game.Top()), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTest,
                         ::testing::Values(Leaving::kSurrender, Leaving::kDrop, Leaving::kSurrenderWhileLoading),
                         [](const ::testing::TestParamInfo<Leaving>& info) {
                           switch (info.param) {
                             case Leaving::kSurrender: return std::string("Surrender");
                             case Leaving::kDrop: return std::string("Drop");
                             case Leaving::kSurrenderWhileLoading: break;
                           }
                           return std::string("SurrenderWhileLoading");
                         });

// The counterpart to a surrender while loading: the opponent stays in the room in silence, so the
// game has to end the wait by itself.
TEST_F(ScriptedOpponentTest, AnOpponentThatNeverStartsEndsInTheLoadTimeOut) {
  MakeOpponent();
  opponent->NeverStart();
  OpponentJoinsTheGamesRoom();
  game.engine().scenes().LoadScene(shell::SceneName::GAME_PLAY_PVP1);
  // The wait reaches three seconds past the limit, so the message has room to appear.
  ASSERT_TRUE(Wait([&] { return dynamic_cast<shell::ConfirmBox*>(game.Top()) != nullptr; },
                   PvP1Controller::kLoadTimeout + 3));
  EXPECT_EQ(dynamic_cast<shell::ConfirmBox*>(game.Top())->messegerText->text, shell::Localize("s_create_match_failed"));
  // The match never left Loading, which is why the ticket count below is still the full five.
  EXPECT_EQ(match().stateMatch, StateMatch::Loading);
  EXPECT_EQ(game.profile().FreeTickitPVP1(), 5);
  EXPECT_EQ(opponent->SentCount("StartGameRPC"), 0);
  EXPECT_EQ(opponent->total(), 0);
}

class ScriptedOpponentServerTest : public ScriptedOpponentTest {
 protected:
  ScriptedOpponentServerTest() : ScriptedOpponentTest(/*onServer=*/true) {}
};

// The same path as on the hub, but with both players connected over websockets, so timing and
// delivery depend on the server as well.
TEST_F(ScriptedOpponentServerTest, AWholeMatchThroughTheServerEndsInOneWinBySurrender) {
  test_support::LogCapture logs;
  ScriptedOpponent::Options options;
  options.secondsPerMove = 0.4;
  MakeOpponent(options);
  opponent->SurrenderAt(20);
  PlayToRunning();
  // One second less than the moment of surrender, so the total must have arrived during play.
  ASSERT_TRUE(Wait([&] { return match().OppScore > 0; }, 19)) << "no total arrived before the surrender";
  ASSERT_TRUE(Wait([&] { return match().lastResult.has_value(); }, 25));
  EXPECT_EQ(match().lastResult, EndGameType::Win);
  EXPECT_TRUE(match().lastByOtherSurrender);
  Pass(6);
  int results = 0;
  for (const std::string& line : logs.lines()) results += line.find("New PVP: ") != std::string::npos;
  EXPECT_EQ(results, 1);
  // The game started at score 0, so after a single win its score is exactly what the bottom rung
  // pays.
  EXPECT_EQ(game.profile().ScorePvP(), ranks().GetRankData(0)->winScore);
  EXPECT_EQ(Refused(), 0);
}

}  // namespace
}  // namespace pvp
