// perchline-levelgen: writes the campaign's level files. The same seed,
// folder and level number always give the same bytes, so the committed files
// can be checked against a fresh run (--compare).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "level_check.h"
#include "level_generator.h"

namespace {

// Writes the file, or with `compare` checks that it holds exactly this text.
bool WriteText(const std::filesystem::path& path, const std::string& text, bool compare) {
  // With compare set nothing is created or written. A missing file and a differing one both give
  // false, and only the printed message tells them apart.
  if (compare) {
    const std::optional<std::string> committed = leveltools::ReadFile(path);
    if (!committed || *committed != text) std::printf("%s: %s\n", path.string().c_str(), committed ? "differs from a fresh run" : "missing");
    return committed && *committed == text;
  }
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps line ends as they are in the text on every platform, which --compare needs
  // because it tests for exact equality.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // A failed open also leaves the stream in a failed state and turns the insertion into a no-op,
  // so this one test covers both opening and writing.
  if (!file) std::printf("%s: cannot write\n", path.string().c_str());
  return static_cast<bool>(file);
}

// The duel folders are campaign levels of each rank's difficulty, generated
// afresh (so they equal the campaign's files of the same number), and each
// folder's recorded opponent timeline.
int WriteDuelFolders(uint64_t seed, const std::string& out, const std::string& compare, int jobs) {
  // A non-empty compare folder both switches the mode and replaces out as the root, so out is
  // ignored while comparing.
  const bool comparing = !compare.empty();
  const std::filesystem::path root(comparing ? compare : out);
  for (const leveltools::DuelFolder& folder : leveltools::DuelFolders()) {
    const std::vector<int> numbers = leveltools::DuelLevelNumbers(folder);
    // The slots exist before the threads start and each index writes its own element, so no lock
    // is needed and the order follows numbers, whichever thread finishes first. The loop below
    // relies on ParallelFor having run every index when it returns.
    std::vector<leveltools::GeneratedLevel> levels(numbers.size());
    leveltools::ParallelFor(numbers.size(), jobs, [&](size_t i) {
      levels[i] = leveltools::GenerateLevel(seed, leveltools::LevelFolder::kLevels, numbers[i]);
    });
    std::vector<leveltools::DuelTimelineLevel> timeline;
    for (size_t i = 0; i < numbers.size(); ++i) {
      const std::filesystem::path path = leveltools::LevelFilePath(root / "LevelPvPs" / std::string(folder.rankType),
                                                                   numbers[i]);
      // The first file that differs or cannot be written ends the whole duel run. Plain folder
      // mode instead goes on comparing and counts the differences.
      if (!WriteText(path, leveltools::LevelFileText(levels[i].config), comparing)) return 1;
      // The timeline takes its solution from the same generated level as the file just handled, so
      // the recorded opponent's moves belong to that board. The entries keep the order of numbers.
      timeline.push_back({numbers[i], levels[i].solution, levels[i].shape.colours});
    }
    const std::filesystem::path fake = root / "LevelFake" / std::string(folder.rankType) / "LevelFake.json";
    if (!WriteText(fake, leveltools::DuelTimelineText(timeline), comparing)) return 1;
    std::printf("LevelPvPs/%s: %zu levels %s\n", std::string(folder.rankType).c_str(), numbers.size(),
                comparing ? "compared" : "written");
  }
  return 0;
}

}  // namespace

// Duel mode leaves early for WriteDuelFolders. Otherwise all level texts are generated in parallel
// into memory first, and then written or compared one by one in level order, so files and messages
// come out in the same order for any number of jobs.
int main(int argc, char** argv) {
  CLI::App app{"Generates the level files of one folder (each proven solvable)."};
  std::string folderName;
  std::string out = "resources";
  std::string compare;
  leveltools::LevelSelection selection;
  uint64_t seed = leveltools::kDefaultSeed;
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool duel = false;
  app.add_option("--folder", folderName, "Levels or LevelsTest")->check(CLI::IsMember({"Levels", "LevelsTest"}));
  app.add_flag("--duel", duel, "write the duel folders LevelPvPs/<rank type> and LevelFake/<rank type> instead");
  app.add_option("--from", selection.from, "first level number")->check(CLI::Range(1, 1'000'000));
  app.add_option("--to", selection.to, "last level number")->check(CLI::Range(1, 1'000'000));
  app.add_option("--every", selection.every, "keep only levels whose number is a multiple of this")->check(CLI::PositiveNumber);
  app.add_option("--first", selection.first, "also keep this many levels from --from on")->check(CLI::NonNegativeNumber);
  app.add_option("--out", out, "resources folder that receives <folder>/Level_<n>.json");
  app.add_option("--compare", compare, "resources folder whose files must equal a fresh run; nothing is written");
  app.add_option("--seed", seed, "seed of the level set");
  app.add_option("--jobs", jobs, "threads")->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);
  // This comes before the folder check because the duel run needs no --folder. It uses only the
  // seed, the two root folders and the job count, so the level selection has no effect on it.
  if (duel) return WriteDuelFolders(seed, out, compare, jobs);
  if (folderName.empty()) {
    std::printf("--folder or --duel is required\n");
    return 1;
  }

  // The optional is dereferenced without a test because IsMember has limited the name to two
  // values. A name added to that list must also be known to FolderFromName.
  const leveltools::LevelFolder folder = *leveltools::FolderFromName(folderName);
  const std::vector<int> levels = selection.Levels();
  const auto started = std::chrono::steady_clock::now();

  // Both vectors get their full size up front, so the workers fill separate elements and never
  // resize shared storage.
  std::vector<std::string> texts(levels.size());
  std::vector<int> attempts(levels.size());
  leveltools::ParallelFor(levels.size(), jobs, [&](size_t i) {
    leveltools::GeneratedLevel level = leveltools::GenerateLevel(seed, folder, levels[i]);
    texts[i] = leveltools::LevelFileText(level.config);
    attempts[i] = level.attempts;
  });

  const bool comparing = !compare.empty();
  const std::filesystem::path dir = std::filesystem::path(comparing ? compare : out) / folderName;
  size_t bytes = 0;
  size_t mismatches = 0;
  // Comparing must leave the disk as it is, so the folder is made only when writing.
  if (!comparing) std::filesystem::create_directories(dir);
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::filesystem::path path = leveltools::LevelFilePath(dir, levels[i]);
    bytes += texts[i].size();
    if (comparing) {
      const std::optional<std::string> committed = leveltools::ReadFile(path);
      // An empty optional is unequal to every string, so a missing file counts as a mismatch here
      // without a test of its own.
      if (committed != texts[i]) {
        // The counter goes up for every mismatch, but only the first five are printed: with 8
        // differing files there are 5 lines and the summary still says 8.
        if (mismatches++ < 5) std::printf("%s: %s\n", path.string().c_str(), committed ? "differs from a fresh run" : "missing");
      }
      continue;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << texts[i];
    if (!file) {
      std::printf("%s: cannot write\n", path.string().c_str());
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  size_t hardest = 0;
  // Starting at 1 with hardest at 0 makes the first level the one to beat, and a tie keeps the
  // lower index. With no levels the loop does not run and hardest stays 0, which is not a valid
  // index then.
  for (size_t i = 1; i < levels.size(); ++i) {
    if (attempts[i] > attempts[hardest]) hardest = i;
  }
  if (comparing) {
    std::printf("%s: %zu levels compared, %zu differ (%.2f s)\n", dir.string().c_str(), levels.size(), mismatches, seconds);
    return mismatches == 0 ? 0 : 1;
  }
  std::printf("%s: %zu levels written, %zu bytes, %.2f s", dir.string().c_str(), levels.size(), bytes, seconds);
  // attempts is 0 when the first deal was kept, so the printed count adds one. The guard keeps an
  // empty selection from indexing empty vectors.
  if (!levels.empty()) std::printf(", most deals tried %d (level %d)", attempts[hardest] + 1, levels[hardest]);
  std::printf("\n");
  return 0;
}
