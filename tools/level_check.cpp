/*
 * Checks level files one by one and gathers the outcome per level. CheckFolder spreads the chosen
 * numbers over threads with ParallelFor, and each work item reads its file and passes the text to
 * CheckLevelText. That function parses, applies the design rules, solves the board and replays the
 * solution, stopping at the first step that fails.
 */
#include "level_check.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "level_rules.h"
#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_rules.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/model/level_config.h"

namespace leveltools {

// With from 10, to 20, every 5 and first 2 this gives 10, 11, 15, 20. A number that meets both
// tests is added once, and the `every <= 1` test also keeps zero out of the modulo.
std::vector<int> LevelSelection::Levels() const {
  std::vector<int> levels;
  for (int n = from; n <= to; ++n) {
    const bool inHead = n < from + first;
    const bool onStep = every <= 1 || n % every == 0;
    if (inHead || onStep) levels.push_back(n);
  }
  return levels;
}

// The pointer leads into `levels`, so it is valid only while this report lives and that vector is
// unchanged.
const LevelReport* FolderReport::FirstFailure() const {
  for (const LevelReport& report : levels) {
    if (!report.failure.empty()) return &report;
  }
  return nullptr;
}

LevelReport CheckLevelText(int level, const std::optional<std::string>& text) {
  LevelReport report;
  report.level = level;
  if (!text) {
    report.failure = "missing";
    return report;
  }
  puzzle::LevelParse parse = puzzle::ParseLevelConfig(*text);
  if (!parse.config) {
    report.failure = "not a level record: " + parse.error;
    return report;
  }
  if (std::string rule = CheckDesignRules(*parse.config); !rule.empty()) {
    report.failure = rule;
    return report;
  }
  // The obstacles play along: a bomb level must be won within its count.
  const puzzle::ObstacleBoard board = puzzle::ObstacleBoard::FromLevel(*parse.config);
  const puzzle::SolveResult solved = puzzle::SolveBoard(board, puzzle::SolverLimits{2'000'000});
  // Set before the status is judged, so that failed levels carry their search cost too.
  report.nodes = solved.nodes;
  if (solved.status == puzzle::SolveStatus::kUnsolvable) {
    report.failure = "cannot be won";
    return report;
  }
  if (solved.status == puzzle::SolveStatus::kGaveUp) {
    report.failure = "no win found within " + std::to_string(solved.nodes) + " positions";
    return report;
  }
  // Replays the solver's moves on the starting board, so a pass does not rest on the solver's word
  // alone.
  if (std::string replay = puzzle::CheckSolution(board, solved.moves); !replay.empty()) {
    report.failure = "the solver's taps fail: " + replay;
    return report;
  }
  report.moves = solved.moves.size();
  return report;
}

std::filesystem::path LevelFilePath(const std::filesystem::path& folder, int level) {
  return folder / ("Level_" + std::to_string(level) + ".json");
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

FolderReport CheckFolder(const std::filesystem::path& folder, const std::vector<int>& levels, int jobs) {
  FolderReport report;
  // Sized up front so that each work item writes only its own slot, which needs no lock and keeps
  // the order asked for.
  report.levels.resize(levels.size());
  ParallelFor(levels.size(), jobs, [&](size_t i) {
    report.levels[i] = CheckLevelText(levels[i], ReadFile(LevelFilePath(folder, levels[i])));
  });
  return report;
}

void ParallelFor(size_t count, int jobs, const std::function<void(size_t)>& work) {
  // The caller counts as one thread: 3 items with 8 jobs give 3 threads, 2 of them helpers. Zero
  // or negative jobs mean 1.
  const size_t threads = std::min(count, static_cast<size_t>(std::max(jobs, 1)));
  std::atomic<size_t> next{0};
  const auto drain = [&] {
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) work(i);
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(drain);
  drain();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace leveltools
