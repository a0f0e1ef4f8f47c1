/*
 * Checks level files without running the game, in three passes: colour counts, eggs on a bottom
 * bird, and eggs that hide a hammer colour. Findings come out pass by pass, not level by level.
 * The passes share one cache, so a file is read once and an unusable one is reported only by the
 * first pass that asks for it. Pass B also reports missing branches on behalf of pass C, so it has
 * to run over the same levels.
 */
#include "devtools/levels/level_file_passes.h"

#include <algorithm>
#include <map>

#include "platform/engine/logging/log.h"
#include "puzzle/model/level_config.h"

namespace devtools {

namespace {

using puzzle::ExtralPlayData;
using puzzle::ExtralPlayType;
using puzzle::LevelConfig;

class Passes {
 public:
  Passes(const LevelFiles& files, const StaticPassRanges& ranges) : files_(files), ranges_(ranges) {}

  std::vector<LevelFinding> Run() {
    for (int n = 1; n <= ranges_.colourCountLast; ++n) ColourCounts(n);
    for (int n = 1; n <= ranges_.eggLast; ++n) EggOnBottomBird(n);
    for (int n = 1; n <= ranges_.eggLast; ++n) EggColours(n);
    return std::move(findings_);
  }

 private:
  void Report(int level, std::string line) {
    // Logged before the move below, which may leave the string empty.
    engine::Log::Info(line);
    findings_.push_back({level, std::move(line)});
  }

  // Each file is read and parsed once for all three passes; a file that is
  // missing or broken is reported the first time a pass asks for it.
  const LevelConfig* Level(int n) {
    auto found = cache_.find(n);
    if (found != cache_.end()) return found->second ? &*found->second : nullptr;
    // The empty slot goes in first, so the failing returns below leave a remembered "no level" and
    // later passes get null without a second report. A std::map keeps its elements in place, so
    // pointers handed out stay valid as levels are added.
    std::optional<LevelConfig>& slot = cache_[n];
    const std::string name = files_.folder + "/Level_" + std::to_string(n);
    const std::optional<std::string> text = files_.read ? files_.read(n) : std::nullopt;
    if (!text) {
      Report(n, "Level " + std::to_string(n) + ": " + name + " is missing");
      return nullptr;
    }
    puzzle::LevelParse parse = puzzle::ParseLevelConfig(*text);
    if (!parse.config) {
      Report(n, "Level " + std::to_string(n) + ": " + name + " is not a level file: " + parse.error);
      return nullptr;
    }
    slot = std::move(parse.config);
    return &*slot;
  }

  void ColourCounts(int n) {
    engine::Log::Info("Level ");
    const LevelConfig* level = Level(n);
    if (!level) return;
    size_t expected = 4;
    std::map<int, size_t> counts;
    for (const puzzle::StandConfig& stand : level->standConfig) {
      const size_t length = stand.idBirds.size();
      // Other lengths are counted but don't change the expected size: {1,1,2,2,2} and {1,1,1} give
      // an expected 5 and counts of 5 and 3, so colour 2 fails the level.
      if (length >= 4 && length <= 6) expected = length;
      for (int colour : stand.idBirds) ++counts[colour];
    }
    // The match is exact, so 8 birds of a colour also fail an expected 4. A level gets one line
    // however many colours are wrong.
    const bool wrong = std::any_of(counts.begin(), counts.end(), [&](const auto& c) { return c.second != expected; });
    if (wrong) Report(n, "Level " + std::to_string(n) + " sai chim");
  }

  // The bird list of the egg's branch, or nothing (reported once, here) when
  // the level has no such branch.
  const std::vector<int>* EggBranch(int n, const LevelConfig& level, size_t index, bool report) {
    // The index counts obstacles of every kind, so "egg 3" in a line can be the level's first egg.
    const ExtralPlayData& egg = level.extralsConfig[index];
    const int stand = egg.positionData.indexStand;
    if (stand >= 0 && static_cast<size_t>(stand) < level.standConfig.size()) {
      return &level.standConfig[static_cast<size_t>(stand)].idBirds;
    }
    if (report) {
      Report(n, "Level " + std::to_string(n) + ": egg " + std::to_string(index) + " is on branch " +
                    std::to_string(stand) + " of " + std::to_string(level.standConfig.size()));
    }
    return nullptr;
  }

  void EggOnBottomBird(int n) {
    const LevelConfig* level = Level(n);
    if (!level) return;
    for (size_t i = 0; i < level->extralsConfig.size(); ++i) {
      const ExtralPlayData& obstacle = level->extralsConfig[i];
      if (obstacle.type != ExtralPlayType::EggLock) continue;
      const std::vector<int>* birds = EggBranch(n, *level, i, true);
      if (!birds || birds->empty()) continue;
      // indexBird counts from the top: on a branch of 4 birds, 3 is the bottom one.
      if (obstacle.positionData.indexBird == static_cast<int>(birds->size()) - 1) {
        Report(n, "==== level L " + std::to_string(n) + " type EggLock");
      }
    }
  }

  void EggColours(int n) {
    const LevelConfig* level = Level(n);
    if (!level || level->extralsConfig.empty()) return;
    // Both lists are filled before they are compared, because one egg's hammer may match a bird
    // hidden by another egg.
    std::vector<int> hammers;
    std::vector<int> hidden;
    for (size_t i = 0; i < level->extralsConfig.size(); ++i) {
      const ExtralPlayData& egg = level->extralsConfig[i];
      if (egg.type != ExtralPlayType::EggLock) continue;
      const std::string which = "Level " + std::to_string(n) + ": egg " + std::to_string(i);
      if (egg.extralValues.empty()) {
        Report(n, which + " names no hammer colour");
      } else {
        hammers.push_back(puzzle::ExtralValueAsInt(egg.extralValues[0]));
      }
      // Pass B has reported a branch the level lacks.
      const std::vector<int>* birds = EggBranch(n, *level, i, false);
      // The egg's hammer is already collected and still counts against the other eggs' birds.
      if (!birds) continue;
      const int fromTop = egg.positionData.indexBird;
      // idBirds runs from the bottom up while indexBird counts down from the top: 4 birds and
      // index 1 give 4 - 1 - 1 = 2. Signed arithmetic lets an index past the bottom, or an empty
      // branch, come out negative.
      const long long at = static_cast<long long>(birds->size()) - 1 - fromTop;
      if (fromTop < 0 || at < 0) {
        Report(n, which + " covers bird " + std::to_string(fromTop) + " from the top of a branch of " +
                      std::to_string(birds->size()));
        continue;
      }
      hidden.push_back((*birds)[static_cast<size_t>(at)]);
    }
    for (int hammer : hammers) {
      // One line per matching pair: two eggs with the same hammer colour, each hiding a bird of
      // it, give four lines.
      for (int bird : hidden) {
        if (hammer == bird) Report(n, "lv Egg lỗi, loài chim cầm búa nằm trong trứng " + std::to_string(n));
      }
    }
  }

  // A reference, so the caller's LevelFiles must outlive this object.
  const LevelFiles& files_;
  StaticPassRanges ranges_;
  std::map<int, std::optional<LevelConfig>> cache_;
  std::vector<LevelFinding> findings_;
};

}  // namespace

std::vector<LevelFinding> RunStaticPasses(const LevelFiles& files, const StaticPassRanges& ranges) {
  return Passes(files, ranges).Run();
}

}  // namespace devtools
