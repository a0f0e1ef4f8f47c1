#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace devtools {

// One line the level validator reports about a level.
struct LevelFinding {
  int level = 0;
  std::string line;
  bool operator==(const LevelFinding&) const = default;
};

// The level files the static passes read.
struct LevelFiles {
  // For the log: "LevelsTest".
  std::string folder;
  // The text of level n's file, or nothing when it has none.
  std::function<std::optional<std::string>(int level)> read;
};

struct StaticPassRanges {
  // Pass A reads levels 1 to this (every campaign level), passes B and C 1
  // to eggLast.
  int colourCountLast = 4400;
  int eggLast = 2000;
};

// The three passes over the files, in order, each line also in the log:
//   A  every colour of a level has as many birds as its branches hold: the
//      count is 4 unless a bird list of length 4, 5 or 6 says otherwise (the
//      last such list wins). Each level first logs the bare "Level ".
//   B  no egg covers a branch's bottom bird.
//   C  no egg hides a bird of any egg's hammer colour.
// A file that is missing or is no level record, and an egg that names a
// branch, a bird or a hammer colour the level lacks, are findings too; no
// finding stops a pass.
std::vector<LevelFinding> RunStaticPasses(const LevelFiles& files, const StaticPassRanges& ranges = {});

}  // namespace devtools
