// A whole duel between two games, each in its own process with its own
// engine, through the real perchline-server at a free port: this game opens
// the room from its lobby's Fight, the other (perchline_duel_client) joins
// it, both play from the matchmaking popup to the duel board, each wins a
// wave by taps on the solver's moves, the other surrenders, and each side
// ends on its result.
//
// The two games run at their own pace. Where one side would otherwise wait
// in game time on the other (the load time-out, the match clock), the side
// that is ahead stops stepping until the other says it has got there, so
// neither clock runs while the other is held up; and what one sent before
// it said so has reached the other after a round trip to the server
// (`Fence`), so no wait depends on how fast the two processes run.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "online/login_controller.h"
#include "online/n_connection.h"
#include "online/player_data.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine/storage/prefs.h"
#include "platform/realtime/realtime_client.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lable_popup_win.h"
#include "pvp/result/win_pvp_box.h"
#include "pvp/support/duel_by_taps.h"
#include "pvp/support/duel_client_process.h"
#include "pvp/support/title_season.h"
#include "shell/startup/scene_name.h"
#include "support/temp_folder.h"
#include "tools/server/support/server_process.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;
using testing::DuelClientProcess;

// Real seconds for the other process to reach its next stop: its game runs
// as fast as the machine lets it, so this bounds a stuck client, not a pace.
constexpr double kClientSeconds = 300;

TEST(TwoProcessDuelTest, EachSideWinsAWaveByTapsTheOtherSurrendersAndBothEndOnTheirResults) {
  test_support::TempFolder folder{"duel-2p"};
  test_support::ServerProcess server;
  ASSERT_TRUE(server.Start(folder.path() / "server")) << "perchline-server printed no port";

  constexpr int kOwnStart = 130;
  constexpr int kOtherStart = 150;
  FeatureRun game{"duel-2p-own"};
  engine::Engine& e = game.engine();
  game.profile().SetNamePlayer("Robin");
  game.profile().SetScorePvP(kOwnStart);
  game.run().UseServer(server.url());
  // The season the server ships is this device's already: entering the
  // lobby keeps the starting score.
  ASSERT_NO_FATAL_FAILURE(seasons::SeasonAlreadySeen(game.run()));
  ASSERT_NO_FATAL_FAILURE(game.Start(12));
  ASSERT_TRUE(game.WaitFor([&] { return cloud::CloudClient::Of(e).isLoggedIn() && online::LoginController::isSyncingData(); },
                           60))
      << "this game never logged in to the server";
  const std::string ownAccount = game.profile().PlayFabId();

  DuelClientProcess other;
  ASSERT_TRUE(other.Start(PERCHLINE_DUEL_CLIENT_BIN,
                          {"--server", server.url(), "--data-dir", (folder.path() / "other").string(), "--name", "Wren",
                           "--score", std::to_string(kOtherStart), "--waves", "1"}));
  // What the other said of `key`; "<none>" when it said nothing of it.
  auto fact = [&](const std::string& key) { return other.Await(key, 0).value_or("<none>"); };
  auto number = [&](const std::string& key) {
    const std::string text = fact(key);
    return text.empty() || text.find_first_not_of("-0123456789") != std::string::npos ? -1 : std::stoi(text);
  };
  auto failed = [&] {
    const auto said = other.facts().find("failed");
    return said == other.facts().end() ? std::string("(it said nothing of it)") : said->second;
  };
  ASSERT_TRUE(other.Await("lobby", kClientSeconds)) << "the other game never reached its lobby: " << failed();
  const std::string otherAccount = fact("account");
  EXPECT_NE(otherAccount, ownAccount) << "each game has its own account";

  // This game opens the room, by taps as a player does.
  std::string why;
  ASSERT_TRUE(testing::EnterLobbyByTaps(game, why)) << why;
  const int ticketsBefore = game.profile().Tickit();
  ASSERT_GT(ticketsBefore, 0);
  ASSERT_TRUE(testing::FightByTap(game, why)) << why;
  realtime::RealtimeClient& rooms = realtime::RealtimeClient::Of(e);
  ASSERT_TRUE(game.WaitFor([&] { return rooms.InRoom() && rooms.IsMasterClient(); }, 60)) << "no room was opened";

  // The other joins, builds the waves and sends them; this side's board is
  // laid out and its start announced.
  ASSERT_TRUE(other.Send("fight"));
  ASSERT_TRUE(game.WaitFor([] {
    LevelPvP* level = ActiveLevelPvP();
    return PvP1Controller::Instance() && level && level->numBirdInLevel() > 0;
  }, 120)) << "the duel never loaded here: " << failed();
  EXPECT_EQ(game.run().scene(), shell::SceneName::GAME_PLAY_PVP1);
  // Held until the other has announced its start too, then both run.
  ASSERT_TRUE(other.Await("announced", kClientSeconds)) << "the other never loaded its duel: " << failed();
  testing::Fence(game);
  ASSERT_TRUE(game.WaitFor([] { return PvP1Controller::State().stateMatch == StateMatch::Running; }, 1))
      << "the other's start never arrived";
  ASSERT_TRUE(other.Send("go"));
  ASSERT_TRUE(other.Await("running", kClientSeconds)) << failed();
  EXPECT_EQ(game.profile().Tickit(), ticketsBefore - 1) << "the match took one ticket here";
  // The running match is saved on both sides, to count as abandoned if left.
  EXPECT_NE(e.prefs().GetString(std::string(PvPConfigController::kCurrentRoomKey), ""), "");
  EXPECT_EQ(fact("marker-running"), "set");

  // The other's opponent record, read from the server as the popup does.
  ASSERT_NE(online::NConnection::otherPlayer(), nullptr);
  const std::string otherName = fact("name");
  EXPECT_EQ(online::NConnection::otherPlayer()->namePlayer, otherName);
  EXPECT_EQ(online::NConnection::otherPlayer()->scorePVP, kOtherStart);

  // This side wins a wave by taps while the other is held; then this side's
  // clock stays where it is while the other plays its wave and surrenders.
  // What each sent waits on the other's connection meanwhile.
  const int ownTotal = testing::PlayWaveByTaps(game, why);
  ASSERT_GT(ownTotal, 0) << why;
  ASSERT_EQ(PvP1Controller::State().stateMatch, StateMatch::Running);
  testing::Fence(game);
  ASSERT_TRUE(other.Send("play"));
  ASSERT_TRUE(other.Await("done", kClientSeconds)) << "the other never finished its duel: " << failed();
  testing::Fence(game);
  ASSERT_TRUE(game.WaitFor([] { return WinPvPBox::instance() && WinPvPBox::instance()->object().activeSelf(); }, 1))
      << "no result popup here";

  RankController& ranks = *RankController::Instance();
  const int ownAfter = kOwnStart + ranks.GetRankData(kOwnStart)->winScore;
  const int otherAfter = std::max({kOtherStart + ranks.GetRankData(kOtherStart)->loseScore, ranks.LowestScore(), 0});
  ASSERT_LT(otherAfter, kOtherStart) << "a loss here must cost points, or the check below proves nothing";

  // This side: the win by the other's surrender, with the other's wave in its total.
  WinPvPBox& result = *WinPvPBox::instance();
  EXPECT_EQ(game.Top(), &result);
  EXPECT_TRUE(result._otherSurrender->activeSelf());
  EXPECT_EQ(result.lablePlayer->tvState->text, "Win");
  EXPECT_EQ(result.lableOtherPlayer->avatar->tvName->text, otherName);
  const int otherTotal = number("total");
  EXPECT_GT(otherTotal, 0) << "the other's wave scored nothing";
  EXPECT_EQ(PvP1Controller::State().OppScore, otherTotal) << "the other's total did not come through the server";
  EXPECT_EQ(number("opponent-total"), ownTotal) << "this side's total did not reach the other";
  EXPECT_EQ(PvP1Controller::State().MyScore, ownTotal);
  EXPECT_EQ(game.profile().ScorePvP(), ownAfter);
  EXPECT_EQ(game.profile().Tickit(), ticketsBefore - 1);
  EXPECT_EQ(e.prefs().GetString(std::string(PvPConfigController::kCurrentRoomKey), ""), "")
      << "the finished match still counts as one to abandon";

  // The other side, as its process saw it.
  EXPECT_EQ(fact("popup"), "LosePvPBox");
  EXPECT_EQ(fact("state"), "Lose");
  EXPECT_EQ(number("score"), otherAfter);
  EXPECT_EQ(number("tickets"), number("tickets-before") - 1);
  EXPECT_EQ(fact("marker"), "empty");
  EXPECT_EQ(other.Exit(60), 0);

  // The server's board has both new scores.
  game.Wait(1);
  std::optional<cloud::GetLeaderboardResult> board;
  cloud::GetLeaderboardRequest ask;
  ask.statisticName = "PvPScore";
  ask.maxResultsCount = 100;
  cloud::CloudClient::Of(e).GetLeaderboard(ask, [&](const cloud::GetLeaderboardResult& r) { board = r; },
                                           [](const cloud::CloudError&) {});
  ASSERT_TRUE(game.WaitFor([&] { return board.has_value(); }, 10)) << "the server's board never answered";
  std::optional<int> ownRow;
  std::optional<int> otherRow;
  for (const cloud::PlayerLeaderboardEntry& row : board->leaderboard) {
    if (row.playFabId == ownAccount) ownRow = row.statValue;
    if (row.playFabId == otherAccount) otherRow = row.statValue;
  }
  EXPECT_EQ(ownRow, ownAfter);
  EXPECT_EQ(otherRow, otherAfter);
}

}  // namespace
}  // namespace pvp
