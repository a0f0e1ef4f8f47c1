// The duel board at run time: a headless frame of "GamePlayPvP1" with the
// largest shipped duel wave laid out, every bird landed and the match
// running (its clock, alone check and combo score ticking). Target under
// 0.25 ms. Release build.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "minigames/mini_game_controller.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "progression/progression_setup.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_scene.h"
#include "pvp/board/find_level.h"
#include "pvp/board/level_pvp.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/pvp_setup.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/session/duel_session_controller.h"
#include "shell/popups/shell_templates.h"
#include "shell/startup/scene_name.h"

namespace {

// Searches the duel levels of these ranks for the wave with the most birds, then plays it in a
// headless app and times single frames. The match data and session flags go into the controllers'
// shared state before the scene boots. Frames are then stepped untimed until the board is ready,
// so loading and landing stay out of the result.
constexpr pvp::RankType kAllTypes[] = {pvp::RankType::Egg,  pvp::RankType::Iron,     pvp::RankType::Bronze,
                                       pvp::RankType::Silver, pvp::RankType::Gold, pvp::RankType::Sapphire,
                                       pvp::RankType::Ruby,   pvp::RankType::Diamon};

// Sums the birds over the branches; both the search and the reported counter use it.
size_t BirdsOf(const puzzle::LevelConfig& config) {
  size_t birds = 0;
  for (const puzzle::StandConfig& stand : config.standConfig) birds += stand.idBirds.size();
  return birds;
}

void BM_FrameOfTheLargestDuelWave(benchmark::State& state) {
  engine::Log::SetEcho(false);
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  engine::HeadlessApp app(std::move(options));
  engine::Engine& e = app.engine();
  shell::RegisterShellTemplates(e);
  progression::RegisterProgression(e);
  pvp::RegisterPvp(e);
  minigames::RegisterMiniGames(e);
  puzzle::RegisterPuzzle(e);

  pvp::LevelConfigWithID largest;
  pvp::FindLevel find(e.resources());
  for (pvp::RankType type : kAllTypes) {
    find.FindMoreLevel(type, 1000);
    for (const pvp::LevelConfigWithID& wave : find.lsLevelLimit) {
      // Strictly greater, so the first of equally large waves stays. With 30, 42 and 42 birds, the
      // second wave is kept.
      if (BirdsOf(wave.levelConfig) > BirdsOf(largest.levelConfig)) largest = wave;
    }
  }
  pvp::PvP1vs1ResponseData data;
  // Copied rather than moved, since the counters after the loop still read the wave.
  data.listLevelPvPs.push_back(largest);
  // Long enough that the clock never ends the match while measured.
  data.timeBattle = 1e7f;
  pvp::PvP1Controller::State().data = std::move(data);
  pvp::DuelSessionController::State().IsPlaying = 0;
  pvp::DuelSessionController::State().IsConnectedToMatch = true;
  app.Boot(shell::SceneName::GAME_PLAY_PVP1);
  // Ready needs three things at once: the board in play, the match running and each active bird on
  // a branch. Inactive birds are passed over, as they would otherwise hold the wait up.
  const bool ready = app.StepUntil([&] {
    const puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    if (!root || root->state != puzzle::StateGame::Playing) return false;
    if (pvp::PvP1Controller::State().stateMatch != pvp::StateMatch::Running) return false;
    for (const puzzle::BirdBase* bird : e.FindObjectsOfType<puzzle::BirdBase>()) {
      if (bird->object().activeInHierarchy() && !bird->isInStand) return false;
    }
    return true;
  }, 30);
  // Restored before the check, so the early return leaves the echo on as well.
  engine::Log::SetEcho(true);
  if (!ready) {
    state.SkipWithError("the duel wave never became ready");
    return;
  }
  // One iteration is one whole engine frame, and the match moves on between iterations.
  for (auto _ : state) app.Step();
  state.counters["birds"] = static_cast<double>(BirdsOf(largest.levelConfig));
  state.counters["level"] = largest.level;
}
BENCHMARK(BM_FrameOfTheLargestDuelWave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
