/*
 * Checks a level configuration against the design rules and reports the first broken rule as text;
 * an empty string means it passed. CheckDesignRules first tests branches one by one, then column
 * balance and colour totals, and hands over to CheckObstacleRules last. The obstacle stage reads
 * the raw records first, then builds the starting board and tests each obstacle on it. Later steps
 * index arrays with values that earlier steps have accepted, so the order of the checks matters.
 * Nothing is kept between calls.
 */
#include "level_rules.h"

#include <algorithm>
#include <map>
#include <vector>

#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_rules.h"

namespace leveltools {

using puzzle::LevelConfig;
using puzzle::StandConfig;

// True when every colour present occurs exactly as often as the expected branch size. A level
// without birds passes, since there is no count to compare.
bool ColourCountsMatch(const LevelConfig& config) {
  int expected = 4;
  std::map<int, int> counts;
  for (const StandConfig& stand : config.standConfig) {
    const size_t length = stand.idBirds.size();
    // The last branch holding 4 to 6 birds decides: sizes 5, 4, 1 expect 4, while 4, 5, 1 expect
    // 5. With no such branch the initial 4 stands.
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
    // Must come before SlotCountOf and the comparison with branch 0, so that an out-of-range kind
    // gets its own message.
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
    // Guards the perSide index on the next line, which has room for 0 and 1 only.
    if (stand.side != 0 && stand.side != 1) return at + "side is neither 0 nor 1";
    ++perSide[stand.side];
    puzzle::BoardStand board{capacity, {}};
    for (int id : stand.idBirds) board.birds.push_back({id, false});
    // A branch complete at the start never flies off: only a move's target
    // is ever tested for completion.
    if (puzzle::IsStandSuccess(board)) return at + "complete before the first move";
  }
  if (perSide[0] > kMaxStandsPerColumn || perSide[1] > kMaxStandsPerColumn) return "a column has more than 6 branches";
  // Columns of 4 and 3 pass, 5 and 3 do not.
  if (perSide[0] - perSide[1] > 1 || perSide[1] - perSide[0] > 1) return "the columns differ by more than one branch";

  std::map<int, int> counts;
  for (const StandConfig& stand : stands) {
    for (int id : stand.idBirds) ++counts[id];
  }
  const int capacity = puzzle::SlotCountOf(kind);
  // Only colours that occur are in the map, so an unused colour is no fault. The map is ordered,
  // so the lowest offending colour id is reported.
  for (const auto& [colour, count] : counts) {
    if (count != capacity) {
      return "colour " + std::to_string(colour) + " has " + std::to_string(count) + " birds, the branches hold " +
             std::to_string(capacity);
    }
  }
  // Can still fail after the loop above, because the expected number comes from branch sizes and
  // not from the slot count. With 5 slots and branches of 5, 4 and 1 birds, five of each colour
  // satisfies the loop but not this check.
  if (!ColourCountsMatch(config)) return "the validator's colour count disagrees";
  return CheckObstacleRules(config);
}

namespace {

using puzzle::BirdPlace;
using puzzle::BoardBird;
using puzzle::BoardObstacle;
using puzzle::ExtralPlayData;
using puzzle::ExtralPlayType;
using puzzle::ObstacleBoard;

// A branch as the validator walks it: top bird first, with the colour each
// bird shows and the colour of its bird template (an egg's bird shows -100
// but is still drawn from its own colour's template).
struct SeenBird {
  int shown;
  int own;
  bool locked;
  // Index into the board's bird list; comparable with an obstacle's waitBird.
  int tag;
};

// Reverses the stored order, so idBirds of 1, 2, 3 come out as 3, 2, 1 and a record's indexBird
// can index the result directly. Pairing board birds with idBirds by position holds only for the
// starting board, before any move.
std::vector<SeenBird> TopFirst(const ObstacleBoard& state, const puzzle::LevelConfig& config, int stand) {
  std::vector<SeenBird> out;
  const puzzle::BoardStand& branch = state.board.stands[static_cast<size_t>(stand)];
  const std::vector<int>& file = config.standConfig[static_cast<size_t>(stand)].idBirds;
  for (int i = branch.Count() - 1; i >= 0; --i) {
    const BoardBird& bird = branch.birds[static_cast<size_t>(i)];
    out.push_back({bird.colour, file[static_cast<size_t>(i)], bird.locked, bird.tag});
  }
  return out;
}

// A held bird at the bottom, or above birds that all share `colour`: filling
// the branch on top of it would complete it with the bird still held.
bool CompletesAround(const std::vector<SeenBird>& birds, size_t held, int colour) {
  // Looks only below the held bird and compares own colours, so an egg counts by what it hides.
  // Own colours 3, 5, 5 with bird 0 held and colour 5 give true; 3, 5, 2 give false.
  for (size_t i = held + 1; i < birds.size(); ++i) {
    if (birds[i].own != colour) return false;
  }
  return true;
}

// Tests every locked bird on the branch. With ownColour set, each is measured against its own
// colour and the colour argument is ignored.
bool HeldCompletesAround(const std::vector<SeenBird>& birds, bool ownColour, int colour) {
  for (size_t i = 0; i < birds.size(); ++i) {
    if (birds[i].locked && CompletesAround(birds, i, ownColour ? birds[i].own : colour)) return true;
  }
  return false;
}

// Egg rules that need only the records. Positions are used without range checks, so this runs
// after ObstacleFault has reported nothing.
std::string FileRules(const puzzle::LevelConfig& config) {
  std::vector<int> hammers;
  std::vector<int> hidden;
  for (size_t i = 0; i < config.extralsConfig.size(); ++i) {
    const ExtralPlayData& record = config.extralsConfig[i];
    if (record.type != ExtralPlayType::EggLock) continue;
    const std::vector<int>& birds = config.standConfig[static_cast<size_t>(record.positionData.indexStand)].idBirds;
    const int index = record.positionData.indexBird;
    if (index == static_cast<int>(birds.size()) - 1) return "obstacle " + std::to_string(i) + ": an egg on the bottom bird";
    hammers.push_back(puzzle::ExtralValueAsInt(record.extralValues[0]));
    // indexBird counts from the top while idBirds ends with the top bird: of 4 birds, index 1 is
    // element 2.
    hidden.push_back(birds[birds.size() - 1 - static_cast<size_t>(index)]);
  }
  // Compared only once all eggs are collected, because one egg's hammer colour may be hidden in
  // another egg.
  for (int hammer : hammers) {
    for (int colour : hidden) {
      if (hammer == colour) return "the hammer colour " + std::to_string(hammer) + " is hidden in an egg";
    }
  }
  return {};
}

// Rules for one obstacle on the starting board. The returned text lacks the obstacle number, which
// the caller puts in front.
std::string BoardRules(const ObstacleBoard& state, const puzzle::LevelConfig& config, const BoardObstacle& obstacle) {
  const ExtralPlayData& record = config.extralsConfig[static_cast<size_t>(obstacle.id)];
  const int stand = record.positionData.indexStand;
  const std::vector<SeenBird> branch = TopFirst(state, config, stand);
  const size_t own = static_cast<size_t>(record.positionData.indexBird);
  const auto colourOf = [&](int tag) { return state.birds[static_cast<size_t>(tag)].colour; };
  switch (obstacle.type) {
    case ExtralPlayType::EggLock: {
      const int hammer = colourOf(obstacle.waitBird);
      if (branch[own].own == hammer) return "the egg hides a bird of the hammer bird's colour";
      for (const SeenBird& bird : branch) {
        // Tested before the colour, so the hammer bird itself gets the more specific message.
        if (bird.tag == obstacle.waitBird) return "the hammer bird sits on the egg's branch";
        if (bird.own == hammer) return "a bird of the hammer colour sits on the egg's branch";
      }
      // Covers every egg on this branch, each time with the colour hidden by this obstacle's egg.
      for (size_t i = 0; i < branch.size(); ++i) {
        if (branch[i].shown == puzzle::kEggColour && CompletesAround(branch, i, branch[own].own)) {
          return "the egg's branch can complete around the egg";
        }
      }
      return {};
    }
    case ExtralPlayType::LockBird: {
      const int caged = branch[own].shown;
      if (obstacle.colour == caged) return "the key colour is the caged bird's own";
      const int key = colourOf(obstacle.waitBird);
      for (const SeenBird& bird : branch) {
        if (bird.shown == key) return "a bird of the key bird's colour sits on the cage's branch";
      }
      if (HeldCompletesAround(branch, false, caged)) return "the cage's branch can complete around a held bird";
      return {};
    }
    case ExtralPlayType::LockStand: {
      bool twoColours = false;
      // keys[0] is read only inside the loop, so an empty key list is harmless here and is
      // rejected by the size test below. Key colours 1, 1, 2 pass; 1, 1, 1 do not.
      for (const puzzle::PrisonKey& key : obstacle.keys) twoColours |= colourOf(key.bird) != colourOf(obstacle.keys[0].bird);
      if (obstacle.keys.size() <= 1 || !twoColours) return "the prison's keys are of one colour";
      for (const SeenBird& bird : branch) {
        for (const puzzle::PrisonKey& key : obstacle.keys) {
          if (bird.shown == colourOf(key.bird)) return "a prisoner has a key bird's colour";
        }
      }
      return {};
    }
    case ExtralPlayType::SleepBird: {
      const int clock = branch[own].shown;
      if (clock == 4) return "the clock bird is of colour 4";
      for (const SeenBird& bird : branch) {
        if (bird.locked) return "a locked bird shares the clock bird's branch";
      }
      std::vector<int> named = {stand};
      // Branch indexes sit at the odd positions of extralValues. On branch 0, odd values 2, 2, 5
      // give the list 0, 2, 5, with repeats dropped.
      for (size_t k = 1; k < record.extralValues.size(); k += 2) {
        const int other = puzzle::ExtralValueAsInt(record.extralValues[k]);
        if (std::find(named.begin(), named.end(), other) == named.end()) named.push_back(other);
      }
      for (int each : named) {
        const std::vector<SeenBird> birds = TopFirst(state, config, each);
        if (HeldCompletesAround(birds, true, 0)) return "a sleeper's branch can complete around a sleeper";
        if (each == stand) continue;
        bool below = false;
        for (const SeenBird& bird : birds) {
          // Tested before the flag is updated, so the topmost sleeper is not compared but any
          // sleeper further down is. For clock colour 3 and shown colours 3, 5 (locked), 3 from
          // the top, only the last bird breaks the rule.
          if (below && bird.shown == clock) return "a bird of the clock colour sleeps under a sleeper";
          below |= bird.locked;
        }
      }
      return {};
    }
    case ExtralPlayType::Boom:
    case ExtralPlayType::None:
      return {};
  }
  return {};
}

}  // namespace

// Levels without obstacle records pass at once.
std::string CheckObstacleRules(const LevelConfig& config) {
  if (config.extralsConfig.empty()) return {};
  if (std::string fault = puzzle::ObstacleFault(config); !fault.empty()) return fault;
  if (std::string rule = FileRules(config); !rule.empty()) return rule;
  const ObstacleBoard state = ObstacleBoard::FromLevel(config);
  for (const BoardObstacle& obstacle : state.obstacles) {
    if (std::string rule = BoardRules(state, config, obstacle); !rule.empty()) {
      return "obstacle " + std::to_string(obstacle.id) + ": " + rule;
    }
  }
  return {};
}

}  // namespace leveltools
