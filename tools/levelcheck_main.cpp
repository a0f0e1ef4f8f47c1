// perchline-levelcheck: proves the level files of a folder winnable by the
// move rules and reports the first level that is not.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "level_check.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/model/level_config.h"

// Runs in one of two modes: --solution prints the winning taps of a single level and returns,
// otherwise the selected levels go through CheckFolder and are summed up. The exit code is 0 only
// when a win was printed or at least one level was checked and none failed.
int main(int argc, char** argv) {
  CLI::App app{"Checks that every level file of a folder keeps the design rules and can be won."};
  std::string folder;
  leveltools::LevelSelection selection;
  // hardware_concurrency may return 0 when the count is unknown, so the maximum with 1 keeps at
  // least one thread.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int solutionOf = 0;
  app.add_option("--folder", folder, "folder of Level_<n>.json files, e.g. resources/Levels")->required();
  app.add_option("--from", selection.from, "first level number")->check(CLI::Range(1, 1'000'000));
  app.add_option("--to", selection.to, "last level number")->check(CLI::Range(1, 1'000'000));
  app.add_option("--every", selection.every, "check only levels whose number is a multiple of this")->check(CLI::PositiveNumber);
  app.add_option("--first", selection.first, "also check this many levels from --from on")->check(CLI::NonNegativeNumber);
  app.add_option("--jobs", jobs, "threads")->check(CLI::PositiveNumber);
  app.add_option("--solution", solutionOf, "print the winning taps of this level (branch numbers) and stop");
  CLI11_PARSE(app, argc, argv);

  if (solutionOf > 0) {
    const std::optional<std::string> text = leveltools::ReadFile(leveltools::LevelFilePath(folder, solutionOf));
    // A missing file becomes a default LevelParse, so the branch below handles both an absent and
    // an unreadable level, and looks at text again to tell which message to print.
    const puzzle::LevelParse parse = text ? puzzle::ParseLevelConfig(*text) : puzzle::LevelParse{};
    if (!parse.config) {
      std::printf("Level_%d: %s\n", solutionOf, text ? parse.error.c_str() : "missing");
      return 1;
    }
    const puzzle::SolveResult solved = puzzle::SolveBoard(puzzle::ObstacleBoard::FromLevel(*parse.config), {2'000'000});
    if (solved.status != puzzle::SolveStatus::kSolved) {
      std::printf("Level_%d: no win found\n", solutionOf);
      return 1;
    }
    for (const puzzle::SolverMove& move : solved.moves) std::printf("%d %d\n", move.from, move.to);
    return 0;
  }

  const std::vector<int> levels = selection.Levels();
  const auto started = std::chrono::steady_clock::now();
  const leveltools::FolderReport report = leveltools::CheckFolder(folder, levels, jobs);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  size_t failures = 0;
  const leveltools::LevelReport* longest = nullptr;
  for (const leveltools::LevelReport& level : report.levels) {
    if (!level.failure.empty()) ++failures;
    // The strict comparison keeps the earlier level on a tie: with wins of 40, 52 and 52 moves the
    // second level is named. The pointer stays null when the report has no levels, which the
    // summary checks before using it.
    if (!longest || level.moves > longest->moves) longest = &level;
  }
  if (const leveltools::LevelReport* first = report.FirstFailure()) {
    std::printf("%s: Level_%d: %s\n", folder.c_str(), first->level, first->failure.c_str());
    std::printf("%s: %zu of %zu levels fail (%.2f s, %d jobs)\n", folder.c_str(), failures, levels.size(), seconds, jobs);
    return 1;
  }
  std::printf("%s: %zu levels, all winnable", folder.c_str(), levels.size());
  if (longest) std::printf(" (longest win found %zu moves, level %d)", longest->moves, longest->level);
  std::printf(" in %.2f s on %d jobs\n", seconds, jobs);
  // An empty selection has no failure to report, yet it exits with 1, so a range that picks
  // nothing does not count as a passed check.
  return levels.empty() ? 1 : 0;
}
