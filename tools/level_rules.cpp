#include "level_rules.h"

#include <map>

#include "puzzle/board_rules.h"

namespace leveltools {

using puzzle::LevelConfig;
using puzzle::StandConfig;

bool ColourCountsMatch(const LevelConfig& config) {
  int expected = 4;
  std::map<int, int> counts;
  for (const StandConfig& stand : config.standConfig) {
    const size_t length = stand.idBirds.size();
    if (length >= 4 && length <= 6) expected = static_cast<int>(length);
    for (int id : stand.idBirds) ++counts[id];
  }
  for (const auto& [colour, count] : counts) {
    if (count != expected) return false;
  }
  return true;
}

std::string CheckDesignRules(const LevelConfig& config) {
  const auto& stands = config.standConfig;
  if (stands.empty()) return "no branches";
  const puzzle::TypeStand kind = stands.front().standData.type;
  int perSide[2] = {0, 0};
  for (size_t j = 0; j < stands.size(); ++j) {
    const StandConfig& stand = stands[j];
    const std::string at = "branch " + std::to_string(j) + ": ";
    const int rawKind = static_cast<int>(stand.standData.type);
    if (rawKind < 0 || rawKind >= puzzle::kStandKindCount) return at + "kind " + std::to_string(rawKind) + " has no template";
    // Every colour must be able to fill a branch exactly, so one level keeps
    // one capacity.
    if (stand.standData.type != kind) return at + "kind differs from branch 0";
    const int capacity = puzzle::SlotCountOf(stand.standData.type);
    if (stand.standData.numSlot != capacity) return at + "numSlot does not match its kind";
    if (static_cast<int>(stand.idBirds.size()) > capacity) return at + "more birds than slots";
    for (int id : stand.idBirds) {
      if (id < 0 || id >= puzzle::kBirdColourCount) return at + "colour id " + std::to_string(id) + " has no bird template";
    }
    if (stand.side != 0 && stand.side != 1) return at + "side is neither 0 nor 1";
    ++perSide[stand.side];
    puzzle::BoardStand board{capacity, {}};
    for (int id : stand.idBirds) board.birds.push_back({id, false});
    // A branch complete at the start never flies off: only a move's target
    // is ever tested for completion.
    if (puzzle::IsStandSuccess(board)) return at + "complete before the first move";
  }
  if (perSide[0] > kMaxStandsPerColumn || perSide[1] > kMaxStandsPerColumn) return "a column has more than 6 branches";
  if (perSide[0] - perSide[1] > 1 || perSide[1] - perSide[0] > 1) return "the columns differ by more than one branch";

  std::map<int, int> counts;
  for (const StandConfig& stand : stands) {
    for (int id : stand.idBirds) ++counts[id];
  }
  const int capacity = puzzle::SlotCountOf(kind);
  for (const auto& [colour, count] : counts) {
    if (count != capacity) {
      return "colour " + std::to_string(colour) + " has " + std::to_string(count) + " birds, the branches hold " +
             std::to_string(capacity);
    }
  }
  if (!ColourCountsMatch(config)) return "the validator's colour count disagrees";
  return {};
}

}  // namespace leveltools
