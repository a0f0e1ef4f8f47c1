// perchline-levelvalidate: the designers' level validator over a folder of
// level files: the static passes over the files, and play-throughs that
// build levels in the real gameplay scene, headless, and inspect their
// obstacles. Exits 1 on any finding.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/app_setup.h"
#include "devtools/levels/level_file_passes.h"
#include "devtools/levels/level_validator_run.h"
#include "devtools/sheets/record_schema.h"
#include "platform/engine/logging/log.h"

namespace {

namespace fs = std::filesystem;

// "1-5,40,120-122" -> ranges; nothing for text that is not such a list.
std::optional<std::vector<std::pair<int, int>>> ParseRanges(const std::string& text) {
  // Takes "1-5,40" as the pairs (1, 5) and (40, 40). Order, overlaps and duplicates stay as
  // written, and one bad part rejects the whole list.
  std::vector<std::pair<int, int>> ranges;
  size_t start = 0;
  // With <= the loop also runs once for empty text and once more after a trailing comma: for "3,"
  // start becomes 2, the size of the text, and the empty last part goes through the same checks
  // instead of being dropped.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t dash = part.find('-');
    const std::optional<int> from = devtools::ParseInvariantInt(part.substr(0, dash));
    // A part without a dash is a range of one level. Only the first dash splits, so "1-2-3" hands
    // "2-3" to the number parser.
    const std::optional<int> to = dash == std::string::npos ? from : devtools::ParseInvariantInt(part.substr(dash + 1));
    if (!from || !to || *from < 1 || *to < *from) return std::nullopt;
    ranges.emplace_back(*from, *to);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ranges;
}

// An empty file yields an empty string; nothing means that the file could not be opened.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Print(const std::string& folder, const std::vector<devtools::LevelFinding>& findings) {
  for (const devtools::LevelFinding& finding : findings) {
    std::printf("%s: Level_%d: %s\n", folder.c_str(), finding.level, finding.line.c_str());
  }
}

}  // namespace

// Returns 0 when the passes that ran found nothing, 1 on a finding or a play-through error, and 2
// when a level list is malformed or no pass was asked for. CLI11_PARSE returns its own code for
// bad options.
int main(int argc, char** argv) {
  CLI::App cli{"Checks the level files of a folder as the designers' validator does."};
  std::string folder;
  std::string resources;
  bool runStatic = false;
  devtools::StaticPassRanges ranges;
  std::string placement;
  std::string lock;
  bool log = false;
  cli.add_option("--folder", folder, "folder of Level_<n>.json files, e.g. resources/LevelsTest")
      ->required()
      ->check(CLI::ExistingDirectory);
  cli.add_option("--resources", resources, "built-in resources (default: the folder's parent)")
      ->check(CLI::ExistingDirectory);
  cli.add_flag("--static", runStatic, "run the static passes over the files");
  cli.add_option("--colour-last", ranges.colourCountLast, "last level of the colour-count pass")
      ->check(CLI::Range(0, 1'000'000));
  cli.add_option("--egg-last", ranges.eggLast, "last level of the two egg passes")->check(CLI::Range(0, 1'000'000));
  cli.add_option("--placement", placement, "levels of the placement play-through, e.g. 1-5,40");
  cli.add_option("--lock", lock, "levels of the lock play-through, e.g. 1-5,40");
  cli.add_flag("--log", log, "echo the game's whole log");
  CLI11_PARSE(cli, argc, argv);

  // Both the parent and the last component are used below, so the path is made absolute first: a
  // bare "LevelsTest" has an empty parent_path until it is resolved against the working directory.
  // Links are resolved too, so a linked folder goes by its target's name.
  const fs::path levels = fs::weakly_canonical(fs::path(folder));
  const std::string name = levels.filename().string();
  devtools::ValidatorRun run;
  run.resourcesDir = resources.empty() ? levels.parent_path() : fs::path(resources);
  run.levelFolder = name;
  run.registerGame = &app::RegisterAll;
  for (const auto& [text, kind] : {std::pair{placement, devtools::PlayThrough::kPlacement},
                                   std::pair{lock, devtools::PlayThrough::kLock}}) {
    // An option left out is skipped here, since ParseRanges would treat the empty text as a list
    // with one empty part.
    if (text.empty()) continue;
    const auto parsed = ParseRanges(text);
    if (!parsed) {
      std::fprintf(stderr, "not a list of levels: \"%s\"\n", text.c_str());
      return 2;
    }
    // Both kinds share one list, with the placement ranges ahead of the lock ranges.
    for (const auto& [from, to] : *parsed) run.ranges.push_back({kind, from, to});
  }
  if (!runStatic && run.ranges.empty()) {
    std::fprintf(stderr, "nothing to do: give --static, --placement or --lock\n");
    return 2;
  }
  engine::Log::SetEcho(log);

  bool failed = false;
  if (runStatic) {
    const auto started = std::chrono::steady_clock::now();
    devtools::LevelFiles files;
    files.folder = name;
    // Holds `levels` by reference, which works because the passes run inside this scope. A level
    // without a readable file comes back as nothing.
    files.read = [&levels](int n) { return ReadFile(levels / ("Level_" + std::to_string(n) + ".json")); };
    const std::vector<devtools::LevelFinding> findings = devtools::RunStaticPasses(files, ranges);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Print(name, findings);
    // The colour-count and egg passes have separate last levels, so the line names the larger:
    // with 50 and 80 it says 1-80.
    std::printf("%s: static passes over levels 1-%d: %zu findings (%.2f s)\n", name.c_str(),
                std::max(ranges.colourCountLast, ranges.eggLast), findings.size(), seconds);
    failed |= !findings.empty();
  }
  if (!run.ranges.empty()) {
    const auto started = std::chrono::steady_clock::now();
    const devtools::ValidatorReport report = devtools::RunPlayThroughs(run);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Print(name, report.findings);
    std::printf("%s: play-throughs built %d levels: %zu findings (%.2f s)\n", name.c_str(), report.levelsBuilt,
                report.findings.size(), seconds);
    if (!report.error.empty()) std::printf("%s: %s\n", name.c_str(), report.error.c_str());
    // A run that stopped with an error fails even with no findings. The |= keeps a failure from
    // the static passes.
    failed |= !report.findings.empty() || !report.error.empty();
  }
  return failed ? 1 : 0;
}
