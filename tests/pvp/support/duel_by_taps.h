#pragma once

// A duel as a player goes through it, by taps on the real game: the
// gameplay screen's duel button into the lobby, Fight, and each wave of the
// duel board played by the solver's moves. Header-only: the two-process
// duel test and its client process share it.

#include <string>

#include "platform/engine/core/object.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "progression/support/feature_run.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/return_controller.h"
#include "puzzle/play/standing_base.h"
#include "pvp/board/level_pvp.h"
#include "pvp/lobby/home_pvp_controller.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/matchmaking/match_other_player_pvp_box.h"
#include "shell/startup/scene_fader.h"

namespace pvp::testing {

// From the gameplay screen to the duel lobby, settled; false (with why in
// `why`) when a step did not come.
inline bool EnterLobbyByTaps(progression::testing::FeatureRun& game, std::string& why) {
  puzzle::GameScene* screen = game.Screen();
  if (!screen || !game.Tap(screen->pvpButton)) {
    why = "no duel button on the gameplay screen";
    return false;
  }
  if (!game.WaitFor([] { return HomePvPController::Instance() && !shell::SceneFader::IsFading(); }, 30)) {
    why = "the duel lobby never came up";
    return false;
  }
  // Past the lobby's own opening frames, as a player's first tap comes.
  game.Wait(0.5);
  return true;
}

// Fight in the lobby, until the search popup shows.
inline bool FightByTap(progression::testing::FeatureRun& game, std::string& why) {
  HomePvPController* lobby = HomePvPController::Instance();
  if (!lobby || !game.Tap(lobby->btnFight)) {
    why = "Fight could not be tapped";
    return false;
  }
  if (!game.WaitFor([] { return MatchOtherPlayerPvPBox::instance() &&
                                 MatchOtherPlayerPvPBox::instance()->object().activeSelf(); }, 10)) {
    why = "Fight opened no search";
    return false;
  }
  return true;
}

// One frame after a round trip to perchline-server: what this game sent
// before it has been through the server (and passed on to the room), and
// what the server had for this game before it has been handled. Two
// processes wait on each other's calls by this, never by time.
inline void Fence(progression::testing::FeatureRun& game) {
  auto* remote = dynamic_cast<realtime::WebSocketRealtimeClient*>(&realtime::RealtimeClient::Of(game.engine()));
  if (remote && remote->IsConnectedAndReady()) remote->Ping();
  game.run().Frame();
}

// No bird in the air, no branch locked, no undo under way.
inline bool BoardCalm(engine::Engine& e) {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  LevelPvP* level = ActiveLevelPvP();
  if (!root || !level) return false;
  if (puzzle::ReturnController* undo = root->returnController.get(); undo && undo->IsLockReturn()) return false;
  for (const auto& ref : level->standsInLevel) {
    const puzzle::StandingBase* s = ref.get();
    if (s && s->isLockStand) return false;
  }
  for (const puzzle::BirdBase* bird : e.FindObjectsOfType<puzzle::BirdBase>()) {
    if (bird->isFlying || (!bird->isFlyOut && !bird->onGround)) return false;
  }
  return true;
}

// The duel board's branches as their colours, bottom first: "[1 1 2][3]".
inline std::string BoardText() {
  std::string text;
  if (LevelPvP* level = ActiveLevelPvP()) {
    for (const auto& ref : level->standsInLevel) {
      text += "[";
      for (const auto& bird : ref->birdsOn) text += (text.back() == '[' ? "" : " ") + std::to_string(bird->id);
      text += "]";
    }
  }
  return text;
}

// Plays the wave on the duel board to its win, each of the solver's moves
// as two taps (the source branch, then the target), and waits for the next
// wave to be laid out. The points it made, or -1 (with why).
inline int PlayWaveByTaps(progression::testing::FeatureRun& game, std::string& why) {
  engine::Engine& e = game.engine();
  PvP1Controller* match = PvP1Controller::Instance();
  // Every bird of the wave landed on its branch, and the board taking taps.
  auto laidOut = [&] {
    LevelPvP* level = ActiveLevelPvP();
    puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    if (!level || !root || root->state != puzzle::StateGame::Playing || level->numBirdInLevel() <= 0) return false;
    int landed = 0;
    for (const auto& ref : level->standsInLevel) landed += static_cast<int>(ref->birdsOn.size());
    return landed == level->numBirdInLevel() && BoardCalm(e);
  };
  if (!match || !game.WaitFor(laidOut, 30)) {
    why = "the wave never settled";
    return -1;
  }
  const int wave = match->currentWaveMe;
  const int before = PvP1Controller::State().MyScore;
  puzzle::Board board;
  for (const auto& ref : ActiveLevelPvP()->standsInLevel) {
    puzzle::BoardStand stand;
    ref->FillBoard(stand);
    board.stands.push_back(std::move(stand));
  }
  const puzzle::SolveResult solved = puzzle::SolveBoard(board);
  if (solved.status != puzzle::SolveStatus::kSolved || solved.moves.empty()) {
    why = "the solver found no win for wave " + std::to_string(wave);
    return -1;
  }
  for (const puzzle::SolverMove& move : solved.moves) {
    if (!game.WaitFor([&] { return BoardCalm(e); }, 30)) {
      why = "the board never settled between moves";
      return -1;
    }
    LevelPvP* level = ActiveLevelPvP();
    const size_t from = static_cast<size_t>(move.from);
    const size_t to = static_cast<size_t>(move.to);
    if (!level || from >= level->standsInLevel.size() || to >= level->standsInLevel.size()) {
      why = "a move names a branch the board does not have";
      return -1;
    }
    if (!game.run().app().Tap(&level->standsInLevel[from]->object()) ||
        !game.run().app().Tap(&level->standsInLevel[to]->object())) {
      why = "a branch could not be tapped";
      return -1;
    }
  }
  if (!game.WaitFor([&] { return match->currentWaveMe > wave; }, 30)) {
    why = "wave " + std::to_string(wave) + " never ended in a win, its board at " + BoardText() + " after " +
          std::to_string(solved.moves.size()) + " moves";
    return -1;
  }
  return PvP1Controller::State().MyScore - before;
}

}  // namespace pvp::testing
