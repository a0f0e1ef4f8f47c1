// The board at run time: a headless frame of the largest shipped level with
// every bird idle on its branch (target under 0.2 ms), and the data step of
// one accepted move through the branches (target under 2 us). Release build.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include <utility>

#include "minigames/mini_game_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/headless_app.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "progression/progression_setup.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_scene.h"
#include "puzzle/play/level.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/level_loader.h"
#include "puzzle/play/return_controller.h"
#include "puzzle/play/standing_base.h"
#include "pvp/pvp_setup.h"
#include "shell/popups/shell_templates.h"
#include "shell/profile/use_profile.h"

namespace {

// The gameplay scene on one level, every bird of its start landed and idle.
struct Board {
  // The shipped level `number`, or `config` in its place.
  explicit Board(int number, const puzzle::LevelConfig* config = nullptr) {
    engine::Log::SetEcho(false);
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    app = std::make_unique<engine::HeadlessApp>(std::move(options));
    engine::Engine& e = app->engine();
    if (config) e.resources().SetText(puzzle::LevelResourceName(true, number), puzzle::WriteLevelConfig(*config));
    shell::RegisterShellTemplates(e);
    progression::RegisterProgression(e);
    pvp::RegisterPvp(e);
    minigames::RegisterMiniGames(e);
    puzzle::RegisterPuzzle(e);
    shell::UseProfile profile(e.prefs());
    profile.SetCurrentLevel(number);
    profile.SetCurrentLevelPlay(number);
    app->Boot("GamePlay");
    app->StepUntil([this] {
      if (root().state != puzzle::StateGame::Playing) return false;
      for (const puzzle::BirdBase* bird : app->engine().FindObjectsOfType<puzzle::BirdBase>()) {
        if (!bird->isInStand) return false;
      }
      return true;
    });
    engine::Log::SetEcho(true);
  }
  puzzle::GamePlayController& root() { return *puzzle::GamePlayController::Instance(); }
  puzzle::StandingBase& stand(size_t id) { return *root().level->standsInLevel.at(id).get(); }

  std::unique_ptr<engine::HeadlessApp> app;
};

size_t BirdsOf(const puzzle::LevelConfig& config) {
  size_t birds = 0;
  for (const puzzle::StandConfig& stand : config.standConfig) birds += stand.idBirds.size();
  return birds;
}

// The shipped level that ranks highest by `rank` (the first of equals).
template <typename Rank>
int LevelWithMost(Rank rank) {
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  engine::HeadlessApp app(std::move(options));
  int best = 1;
  decltype(rank(puzzle::LevelConfig{})) most{};
  for (int number = 1; number <= puzzle::kMaxLevel; ++number) {
    const std::string* text = app.engine().resources().LoadText(puzzle::LevelResourceName(true, number));
    if (!text) continue;
    const puzzle::LevelParse parse = puzzle::ParseLevelConfig(*text);
    if (!parse.config) continue;
    const auto size = rank(*parse.config);
    if (size > most) {
      most = size;
      best = number;
    }
  }
  return best;
}

// The shipped level with the most birds.
int LargestLevel() { return LevelWithMost(BirdsOf); }

void BM_IdleFrameOfTheLargestLevel(benchmark::State& state) {
  static const int number = LargestLevel();
  Board board(number);
  int birds = 0;
  for (const auto& stand : board.root().level->standsInLevel) birds += stand->birdCount();
  for (auto _ : state) board.app->Step();
  state.counters["birds"] = birds;
  state.counters["level"] = number;
}
BENCHMARK(BM_IdleFrameOfTheLargestLevel)->Unit(benchmark::kMicrosecond);

// The shipped level with the most obstacles (then the most birds).
int LargestObstacleLevel() {
  return LevelWithMost([](const puzzle::LevelConfig& config) {
    return std::pair<size_t, size_t>{config.extralsConfig.size(), BirdsOf(config)};
  });
}

void BM_FrameOfTheLargestObstacleLevel(benchmark::State& state) {
  static const int number = LargestObstacleLevel();
  Board board(number);
  puzzle::ExtralPlayController* extrals = board.root().extralPlayController.get();
  board.app->StepUntil([extrals] { return !extrals || extrals->IsExtralsReady(); });
  int live = 0;
  if (extrals) {
    for (const auto& ref : extrals->extralInGame) live += ref && ref->state == puzzle::StateExtral::Life ? 1 : 0;
  }
  for (auto _ : state) board.app->Step();
  state.counters["obstacles"] = live;
  state.counters["level"] = number;
}
BENCHMARK(BM_FrameOfTheLargestObstacleLevel)->Unit(benchmark::kMicrosecond);

void BM_AcceptedMoveDataStep(benchmark::State& state) {
  // Two birds go back and forth between two branches with room for five, so
  // every move is accepted and none completes.
  puzzle::LevelConfig config;
  for (const std::vector<int>& birds : {std::vector<int>{0, 0}, std::vector<int>{}}) {
    puzzle::StandConfig stand;
    stand.idBirds = birds;
    stand.standData.type = puzzle::TypeStand::Slot_5;
    config.standConfig.push_back(stand);
  }
  Board board(1, &config);
  puzzle::ReturnController& undo = *board.root().returnController.get();
  puzzle::StandingBase& a = board.stand(0);
  puzzle::StandingBase& b = board.stand(1);
  size_t moves = 0;
  for (auto _ : state) {
    puzzle::MovePlan plan = (moves % 2 == 0) ? b.MoveData(a) : a.MoveData(b);
    benchmark::DoNotOptimize(plan);
    if (++moves % 4096 == 0) {
      state.PauseTiming();
      undo.ResetReturn();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(moves));
}
BENCHMARK(BM_AcceptedMoveDataStep);

}  // namespace

BENCHMARK_MAIN();
