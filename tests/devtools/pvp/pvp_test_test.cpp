// The duel score set by hand from the developer tools: the typed score is
// the player's, reaches the "PvPScore" board, and the duel lobby opens once
// it is in. Development builds only, as the screen is.
#ifndef NDEBUG

#include "devtools/pvp/pvp_test.h"

#include <gtest/gtest.h>

#include <string>

#include "devtools/support/panel_run.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_name.h"

namespace devtools {
namespace {

// Sets a duel score from the tools screen and follows it to the profile, the screen's label, the
// next scene and the backend's board. The game must be logged in before the score is set, and the
// board is read only after the lobby has opened, because that is the sign that the post is in.
class PVPTestTest : public testing::PanelTest {
 protected:
  PVPTestTest() : PanelTest("duel-score-tool") {}
};

TEST_F(PVPTestTest, ATypedScoreIsPostedThenTheDuelLobbyOpens) {
  // A bare scene with one object is enough here, as the test checks only that the lobby's scene is
  // reached.
  run.engine().scenes().Register(std::string(shell::SceneName::HOME_SCENE_PVP),
                                 [](engine::Engine& e) { e.CreateObject("Main Camera"); });
  run.Start();
  Reach("GamePlay");
  ASSERT_TRUE(run.FramesUntil([&] { return cloud::CloudClient::Of(run.engine()).isLoggedIn(); }, 10));
  ASSERT_TRUE(Tap("GameUI/TestPanel/ToolsBtn"));
  Reach("DevTools");
  run.Advance(0.1);
  EXPECT_EQ(TextAt("DevToolsUI/DuelScore"), "0");

  TypeAt("DevToolsUI/DuelScoreField", "not a score");
  ASSERT_TRUE(Tap("DevToolsUI/SetDuelScoreBtn"));
  run.Advance(0.5);
  EXPECT_EQ(shell::UseProfile(run.engine().prefs()).ScorePvP(), 0) << "nothing for text that is no score";
  EXPECT_EQ(run.scene(), "DevTools");

  TypeAt("DevToolsUI/DuelScoreField", "1850");
  ASSERT_TRUE(Tap("DevToolsUI/SetDuelScoreBtn"));
  // The profile changes with the press itself, while the label is checked after a short advance
  // that lets the screen refresh.
  EXPECT_EQ(shell::UseProfile(run.engine().prefs()).ScorePvP(), 1850);
  run.Advance(0.1);
  EXPECT_EQ(TextAt("DevToolsUI/DuelScore"), "1850");
  Reach(shell::SceneName::HOME_SCENE_PVP.data());
  cloud::BackendCore& core = *run.cloud->core();
  const std::string me = cloud::CloudClient::Of(run.engine()).playerId();
  cloud::GetLeaderboardRequest board;
  board.statisticName = "PvPScore";
  board.maxResultsCount = 10;
  // A separate account reads the board, so the row is seen as another player would see it.
  cloud::LoginWithCustomIdRequest reader;
  reader.customId = "board-reader";
  cloud::Reply<cloud::LoginResult> login = core.LoginWithCustomId(reader);
  ASSERT_TRUE(login.ok());
  cloud::Reply<cloud::GetLeaderboardResult> rows = core.GetLeaderboard(login.result->sessionTicket, board);
  ASSERT_TRUE(rows.ok());
  bool posted = false;
  // Id and value must match in the same row; another player's 1850 or an old score of this one
  // does not count.
  for (const auto& row : rows.result->leaderboard) posted = posted || (row.playFabId == me && row.statValue == 1850);
  EXPECT_TRUE(posted) << "the board holds the new score";
}

}  // namespace
}  // namespace devtools

#endif  // NDEBUG
