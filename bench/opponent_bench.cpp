// The scripted duel opponent's plan of a wave: the board laid out from the
// level record and the solver's winning moves, for the hardest level the
// ladder's duel ranges can draw (target under 16 ms). Release build.
//
// The hardest: most birds, then most branches, then the most positions the
// solver looks at; the benchmark's name carries the level it found.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/model/level_config.h"
#include "pvp/ranking/rank_controller.h"

namespace {

// Picks the hardest level the ladder can draw, then times laying out its board and solving it. The
// rank table gives the level numbers, the level files are filtered to duel boards, and the solver
// settles ties. This search runs in main before the benchmark is registered, because the name
// includes the level found.
const std::filesystem::path kResources(PERCHLINE_RESOURCES_DIR);

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Only these branch kinds are laid out on the duel board.
bool OnDuelBoard(const puzzle::LevelConfig& config) {
  if (config.standConfig.empty()) return false;
  for (const puzzle::StandConfig& stand : config.standConfig) {
    const int kind = static_cast<int>(stand.standData.type);
    // A range test on the enum values, so it relies on the allowed kinds lying together between
    // Slot_4 and Slot_6.
    if (kind < static_cast<int>(puzzle::TypeStand::Slot_4) || kind > static_cast<int>(puzzle::TypeStand::Slot_6)) {
      return false;
    }
  }
  return true;
}

// Level 0 means that no wave was found; main tests for it and exits with 1.
struct Wave {
  int level = 0;
  puzzle::LevelConfig config;
  size_t birds = 0;
  size_t branches = 0;
  int64_t nodes = 0;
};

Wave HardestDuelWave() {
  std::string error;
  const std::optional<pvp::RankDatabase> table =
      pvp::RankDatabase::Parse(ReadText(kResources / "tables" / "RankDatabase.json"), &error);
  if (!table) {
    std::fprintf(stderr, "no ladder: %s\n", error.c_str());
    return {};
  }
  // Ranks may share levels; the set keeps each number once and in ascending order, so the lowest
  // number wins a full tie.
  std::set<int> drawable;
  for (const pvp::LevelDataRank& rank : table->lsDataRank) {
    for (const pvp::StartEndLevel& range : rank.lsStartEndlevel) {
      // The end is exclusive: a range of 5 to 8 adds 5, 6 and 7.
      for (int n = range.start; n < range.end; ++n) drawable.insert(n);
    }
  }
  Wave best;
  for (int n : drawable) {
    const std::filesystem::path file = kResources / "Levels" / ("Level_" + std::to_string(n) + ".json");
    if (!std::filesystem::exists(file)) continue;
    puzzle::LevelParse parse = puzzle::ParseLevelConfig(ReadText(file));
    if (!parse.config || !OnDuelBoard(*parse.config)) continue;
    Wave wave{n, std::move(*parse.config), 0, 0, 0};
    for (const puzzle::StandConfig& stand : wave.config.standConfig) wave.birds += stand.idBirds.size();
    wave.branches = wave.config.standConfig.size();
    // Birds and branches are compared before the solver runs, to spare its cost. Against a best of
    // 40 birds and 10 branches, a wave of 40 and 9 is dropped here, while 40 and 11 goes on.
    if (wave.birds < best.birds || (wave.birds == best.birds && wave.branches < best.branches)) continue;
    wave.nodes = puzzle::SolveBoard(puzzle::ObstacleBoard::FromLevel(wave.config)).nodes;
    // Nodes count only when birds and branches are both equal.
    if (wave.birds == best.birds && wave.branches == best.branches && wave.nodes <= best.nodes) continue;
    best = std::move(wave);
  }
  return best;
}

// The wave is held by pointer, so it must outlive the run; main keeps it in a static. The board is
// rebuilt in each iteration because layout is part of the plan's cost.
void BM_OpponentPlan(benchmark::State& state, const Wave* wave) {
  int64_t nodes = 0;
  for (auto _ : state) {
    puzzle::SolveResult plan = puzzle::SolveBoard(puzzle::ObstacleBoard::FromLevel(wave->config));
    nodes = plan.nodes;
    if (plan.status != puzzle::SolveStatus::kSolved) state.SkipWithError("the solver found no plan");
    benchmark::DoNotOptimize(plan);
  }
  state.counters["birds"] = static_cast<double>(wave->birds);
  state.counters["branches"] = static_cast<double>(wave->branches);
  state.counters["nodes"] = static_cast<double>(nodes);
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so whatever remains is unrecognized and stops the
  // program before the search.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  static const Wave wave = HardestDuelWave();
  if (wave.level == 0) {
    std::fprintf(stderr, "no duel level found\n");
    return 1;
  }
  benchmark::RegisterBenchmark(("BM_OpponentPlanOfHardestDuelWave/Level_" + std::to_string(wave.level)).c_str(),
                               BM_OpponentPlan, &wave)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
