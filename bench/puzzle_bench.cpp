// The board at run time: a headless frame of the largest shipped level with
// every bird idle on its branch (target under 0.2 ms), and the data step of
// one accepted move through the branches (target under 2 us). Release build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "minigames/mini_game_controller.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/timing/time.h"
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
#include "support/allocation_count.h"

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

// A board of `branches` branches (half on each side) with three birds each,
// and `obstacles` eggs on the first birds: a level far larger than any
// shipped one, to show that a frame costs in proportion to the board.
puzzle::LevelConfig LargeBoard(int branches, int obstacles) {
  puzzle::LevelConfig config;
  for (int i = 0; i < branches; ++i) {
    puzzle::StandConfig stand;
    for (int k = 0; k < 3; ++k) stand.idBirds.push_back((i + k) % puzzle::kBirdColourCount);
    stand.standData.type = puzzle::TypeStand::Slot_4;
    stand.side = i % 2;
    config.standConfig.push_back(stand);
  }
  for (int i = 0; i < obstacles; ++i) {
    puzzle::ExtralPlayData egg;
    egg.type = puzzle::ExtralPlayType::EggLock;
    egg.positionData.posType = puzzle::ExtralPlayPosition::InBird;
    egg.positionData.indexStand = i / 3 % branches;
    egg.positionData.indexBird = i % 3;
    egg.extralValues = {static_cast<float>(i % puzzle::kBirdColourCount)};
    config.extralsConfig.push_back(egg);
  }
  return config;
}

// The cost of an iteration per `name`, beside their count.
void ReportPer(benchmark::State& state, const char* name, int count) {
  state.counters[name] = count;
  state.counters[std::string("per_") + name] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Steps `board` for the benchmark's iterations and reports the frame's cost
// per `name` and the allocations one frame makes.
void RunFrames(benchmark::State& state, Board& board, const char* name, int count) {
  const uint64_t before = bench_support::AllocationsSoFar();
  for (auto _ : state) board.app->Step();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::AllocationsSoFar() - before) / static_cast<double>(state.iterations());
  ReportPer(state, name, count);
}

// Compare per_branch at 200 and 800: equal when a frame grows linearly.
void BM_IdleFrameOfBranches(benchmark::State& state) {
  const int branches = static_cast<int>(state.range(0));
  const puzzle::LevelConfig config = LargeBoard(branches, 0);
  Board board(1, &config);
  RunFrames(state, board, "branch", branches);
}
BENCHMARK(BM_IdleFrameOfBranches)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

// The start of such a level: the scene built, every bird flown in and
// landed; then the frame that unloads it (the next level's load). Compare
// per_branch at 200 and 800: equal when both grow linearly.
void BM_LevelStartOfBranches(benchmark::State& state) {
  const int branches = static_cast<int>(state.range(0));
  const puzzle::LevelConfig config = LargeBoard(branches, 0);
  int64_t frames = 0;
  for (auto _ : state) {
    Board board(1, &config);
    state.PauseTiming();
    frames = board.app->engine().time().frameCount();
    board.app.reset();
    state.ResumeTiming();
  }
  ReportPer(state, "branch", branches);
  // Frames until every bird has landed: the start costs these times a frame.
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LevelStartOfBranches)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LevelUnloadOfBranches(benchmark::State& state) {
  const int branches = static_cast<int>(state.range(0));
  const puzzle::LevelConfig config = LargeBoard(branches, 0);
  for (auto _ : state) {
    state.PauseTiming();
    Board board(1, &config);
    board.app->engine().scenes().Register("Empty", [](engine::Engine&) {});
    board.app->engine().scenes().LoadScene("Empty");
    state.ResumeTiming();
    board.app->Step();
    state.PauseTiming();
    board.app.reset();
    state.ResumeTiming();
  }
  ReportPer(state, "branch", branches);
}
BENCHMARK(BM_LevelUnloadOfBranches)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameOfObstacles(benchmark::State& state) {
  const int obstacles = static_cast<int>(state.range(0));
  const puzzle::LevelConfig config = LargeBoard(800, obstacles);
  Board board(1, &config);
  puzzle::ExtralPlayController* extrals = board.root().extralPlayController.get();
  board.app->StepUntil([extrals] { return !extrals || extrals->IsExtralsReady(); });
  RunFrames(state, board, "obstacle", obstacles);
}
BENCHMARK(BM_FrameOfObstacles)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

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
