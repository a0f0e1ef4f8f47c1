// A whole duel as a player goes through it, against the scripted opponent on
// the game's in-process hub and embedded backend: the matchmaking popup
// finds it, reads its public record and builds the waves of the higher
// rung, the duel scene starts, and the result popup ends it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "online/n_connection.h"
#include "online/player_data.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/board/level_pvp.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/match/score_match_ui.h"
#include "pvp/matchmaking/match_other_player_pvp_box.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lable_popup_win.h"
#include "pvp/result/win_pvp_box.h"
#include "pvp/support/scripted_opponent.h"
#include "shell/startup/scene_name.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;
using testing::ScriptedOpponent;

TEST(WholeDuelTest, FromTheSearchToTheResultPopupAgainstTheScriptedOpponent) {
  FeatureRun game{"whole-duel"};
  engine::Engine& e = game.engine();
  game.profile().SetScorePvP(10);
  game.Start(12);
  ASSERT_TRUE(game.WaitFor([&] { return cloud::CloudClient::Of(e).isLoggedIn(); }, 10));
  game.profile().SetFreeTickitPVP1(1);
  game.profile().SetAdsAndIapTickit(0);

  ScriptedOpponent::Options options;
  options.role = ScriptedOpponent::Role::kCreator;
  options.scorePvP = 700;  // Bronze One: inside the window of Egg One, and higher
  options.name = "Robin";
  std::unique_ptr<ScriptedOpponent> opponent = ScriptedOpponent::OnGameHub(e, *game.run().cloud->core(), options);
  ASSERT_NE(opponent, nullptr);
  opponent->AttachToFrames();
  opponent->SurrenderAt(3);
  opponent->Search();
  ASSERT_TRUE(game.WaitFor([&] { return opponent->phase() == ScriptedOpponent::Phase::kInRoom; }, 5))
      << "the opponent opened no room";

  MatchOtherPlayerPvPBox* popup = MatchOtherPlayerPvPBox::Setup(false, nullptr);
  ASSERT_NE(popup, nullptr);
  popup->Show();
  ASSERT_TRUE(game.WaitFor([&] { return game.run().scene() == shell::SceneName::GAME_PLAY_PVP1; }, 10))
      << "the popup never led to the duel scene: popup at " << static_cast<int>(popup->phase()) << ", opponent at "
      << static_cast<int>(opponent->phase()) << ", searches " << popup->searches();

  // The joiner's waves, of the opponent's higher rung, reached the opponent.
  const RankData& bronze = *RankController::Instance()->GetRankData(700);
  ASSERT_TRUE(PvP1Controller::State().data.has_value());
  EXPECT_EQ(PvP1Controller::State().data->timeBattle, static_cast<float>(bronze.toltalTime));
  ASSERT_TRUE(game.WaitFor([&] { return opponent->matchData().has_value(); }, 2));
  EXPECT_EQ(opponent->matchData()->listLevelPvPs.size(), PvP1Controller::State().data->listLevelPvPs.size());
  ASSERT_NE(online::NConnection::otherPlayer(), nullptr);
  EXPECT_EQ(online::NConnection::otherPlayer()->namePlayer, "Robin");
  EXPECT_EQ(online::NConnection::otherPlayer()->scorePVP, 700);

  // The duel screen shows the opponent; his surrender ends the match.
  PvP1Controller* controller = PvP1Controller::Instance();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->scoreMatchUI()->uIAvatarOtherPlayer->tvName->text, "Robin");
  ASSERT_TRUE(game.WaitFor([] { return PvP1Controller::State().stateMatch == StateMatch::Running; }, 25));
  EXPECT_EQ(game.profile().FreeTickitPVP1(), 0) << "the match took its ticket";
  ASSERT_TRUE(game.WaitFor([] { return WinPvPBox::instance() != nullptr; }, 10)) << "no result popup";
  WinPvPBox& result = *WinPvPBox::instance();
  EXPECT_EQ(game.Top(), &result);
  EXPECT_TRUE(result._otherSurrender->activeSelf());
  EXPECT_EQ(result.lablePlayer->tvState->text, "Win");
  EXPECT_EQ(result.lableOtherPlayer->avatar->tvName->text, "Robin");
  EXPECT_EQ(game.profile().ScorePvP(), 35);
  EXPECT_EQ(game.engine().prefs().GetString(std::string(PvPConfigController::kCurrentRoomKey), ""), "")
      << "the finished match is no longer the one to count as abandoned";
  // The duel scene played the waves on the board.
  EXPECT_NE(e.FindObjectOfType<LevelPvP>(), nullptr);
}

}  // namespace
}  // namespace pvp
