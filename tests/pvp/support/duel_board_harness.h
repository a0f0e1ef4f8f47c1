#pragma once

// Boots "GamePlayPvP1" on waves given by the test, with the session's start
// flags set by the test in place of a peer, and drives it by taps and frames.

#include <utility>
#include <vector>

#include "puzzle/support/gameplay_harness.h"
#include "pvp/board/level_pvp.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/match/pvp1_gameplay_scene.h"
#include "pvp/match/score_controller.h"
#include "pvp/session/duel_session_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp::testing {

using puzzle::testing::MakeLevel;
using puzzle::testing::StandSpec;

// A wave won in one move: branch 1's single bird onto branch 0's three.
inline puzzle::LevelConfig OneMoveWave(int colour) {
  return MakeLevel({{{colour, colour, colour}, puzzle::TypeStand::Slot_4, 0}, {{colour}, puzzle::TypeStand::Slot_4, 1}});
}

class DuelBoardHarness : public puzzle::testing::GameplayHarness {
 public:
  // The match data of these waves, `seconds` long. `waitForOpponent`: the
  // other side's start has not arrived, so the match stays loading.
  void Boot(const std::vector<puzzle::LevelConfig>& waves, bool waitForOpponent = false, float seconds = 120) {
    PvP1vs1ResponseData data;
    int number = 1;
    for (const puzzle::LevelConfig& wave : waves) {
      LevelConfigWithID w;
      w.level = number++;
      w.levelConfig = wave;
      data.listLevelPvPs.push_back(std::move(w));
    }
    data.timeBattle = seconds;
    PvP1Controller::State().data = std::move(data);
    DuelSessionController::State().IsPlaying = waitForOpponent ? 1 : 0;
    DuelSessionController::State().IsConnectedToMatch = true;
    // The session keeps the match total; here the steps count straight in.
    DuelSyncScore() = [](int value) { PvP1Controller::State().MyScore += value; };
    app().Boot(shell::SceneName::GAME_PLAY_PVP1);
  }
  bool BootRunning(const std::vector<puzzle::LevelConfig>& waves, float seconds = 120) {
    Boot(waves, false, seconds);
    return StepUntil([] { return PvP1Controller::State().stateMatch == StateMatch::Running; }) && WaitPlaying();
  }
  template <typename Pred>
  bool StepUntil(Pred p, double maxSeconds = 10) {
    return app().StepUntil(std::move(p), maxSeconds);
  }

  LevelPvP& board() { return *ActiveLevelPvP(); }
  PvP1Controller& match() { return *PvP1Controller::Instance(); }
  PvP1GameplayScene& screen() { return *match().GameplayScene.get(); }
  MatchState& state() { return PvP1Controller::State(); }
  ScoreController& score() { return *static_cast<ScoreController*>(root().scoreController.get()); }
};

}  // namespace pvp::testing
