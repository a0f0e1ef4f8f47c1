// Level data costs: reading the largest shipped level, one accepted move on
// the board model, and the solver over a whole folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "puzzle/model/board_rules.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/model/level_config.h"

namespace {

// Times four steps on level data: parsing a level, parsing it and building its board, making one
// move, and solving each board of this folder. Files are read before the timed loops, so disk time
// is not counted. The two parsing benchmarks share one cached text.
const std::filesystem::path kFolder = std::filesystem::path(PERCHLINE_RESOURCES_DIR) / "LevelsTest";

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Largest means the most bytes on disk, not the most birds. The folder is scanned once, on the
// first call, and later calls return the same string.
const std::string& LargestLevelText() {
  static const std::string text = [] {
    std::filesystem::path largest;
    std::uintmax_t size = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
      if (entry.is_regular_file() && entry.file_size() > size) {
        size = entry.file_size();
        largest = entry.path();
      }
    }
    return ReadText(largest);
  }();
  return text;
}

void BM_ParseLargestLevel(benchmark::State& state) {
  const std::string& text = LargestLevelText();
  for (auto _ : state) {
    puzzle::LevelParse parse = puzzle::ParseLevelConfig(text);
    benchmark::DoNotOptimize(parse);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargestLevel);

void BM_ParseAndBuildBoardOfLargestLevel(benchmark::State& state) {
  const std::string& text = LargestLevelText();
  for (auto _ : state) {
    puzzle::LevelParse parse = puzzle::ParseLevelConfig(text);
    puzzle::Board board = puzzle::Board::FromLevel(*parse.config);
    benchmark::DoNotOptimize(board);
  }
}
BENCHMARK(BM_ParseAndBuildBoardOfLargestLevel);

// Two branches that pass part of a run back and forth; every move is
// accepted and none completes, on a board as large as a level gets.
void BM_AcceptedMove(benchmark::State& state) {
  puzzle::Board board;
  for (int j = 0; j < 12; ++j) board.stands.push_back({6, {{j % 10, false}, {(j + 1) % 10, false}}});
  // Each of the two branches has 4 places and starts as 1, 0, 0. The first move passes one 0 into
  // the only free place, leaving 1, 0 and 1, 0, 0, 0; the next passes two back. The 1 keeps a
  // branch from filling with one kind.
  board.stands[0] = {4, {{1, false}, {0, false}, {0, false}}};
  board.stands[1] = {4, {{1, false}, {0, false}, {0, false}}};
  size_t from = 0;
  for (auto _ : state) {
    const puzzle::MoveResult result = board.Move(from, 1 - from);
    benchmark::DoNotOptimize(result);
    from = 1 - from;
  }
  // Checked once after the loop, so the check adds nothing to the measured time.
  if (board.Move(from, 1 - from).check.outcome != puzzle::MoveOutcome::kAccepted) state.SkipWithError("move refused");
}
BENCHMARK(BM_AcceptedMove);

void BM_SolveWholeFolder(benchmark::State& state) {
  std::vector<puzzle::Board> boards;
  for (int level = 1;; ++level) {
    const std::filesystem::path path = kFolder / ("Level_" + std::to_string(level) + ".json");
    // Numbering must have no gaps: the first missing file ends the list.
    if (!std::filesystem::exists(path)) break;
    puzzle::LevelParse parse = puzzle::ParseLevelConfig(ReadText(path));
    // Levels that do not parse are left out of the board list, and so out of the solved check and
    // the counter too.
    if (parse.config) boards.push_back(puzzle::Board::FromLevel(*parse.config));
  }
  for (auto _ : state) {
    size_t solved = 0;
    for (const puzzle::Board& board : boards) {
      solved += puzzle::SolveBoard(board).status == puzzle::SolveStatus::kSolved ? 1 : 0;
    }
    if (solved != boards.size()) state.SkipWithError("a level was not solved");
  }
  state.counters["levels"] = static_cast<double>(boards.size());
}
// One iteration solves the whole folder, so the count is fixed at 3 instead of being left to the
// library.
BENCHMARK(BM_SolveWholeFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
