#include "level_generator.h"

#include <algorithm>
#include <array>

#include "level_rules.h"

namespace leveltools {

using puzzle::Board;
using puzzle::BoardStand;
using puzzle::LevelConfig;
using puzzle::StandConfig;
using puzzle::TypeStand;

namespace {

uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

constexpr std::array<ObstacleIntroduction, 5> kIntroLevelsTest = {{
    {puzzle::ExtralPlayType::Boom, 11},
    {puzzle::ExtralPlayType::LockBird, 20},
    {puzzle::ExtralPlayType::SleepBird, 30},
    {puzzle::ExtralPlayType::EggLock, 40},
    {puzzle::ExtralPlayType::LockStand, 50},
}};
constexpr std::array<ObstacleIntroduction, 5> kIntroLevels = {{
    {puzzle::ExtralPlayType::Boom, 30},
    {puzzle::ExtralPlayType::LockBird, 50},
    {puzzle::ExtralPlayType::SleepBird, 70},
    {puzzle::ExtralPlayType::EggLock, 100},
    {puzzle::ExtralPlayType::LockStand, 120},
}};

// One stretch of the curve: levels from `first` on, until the next band.
struct Band {
  int first;
  int minColours;
  int maxColours;
  // Chance in percent of each larger branch kind; the rest is Slot_4.
  int slot5Percent;
  int slot6Percent;
  // Runs of up to 2 birds on ordinary levels (1 on hard ones).
  bool pairedRuns;
  // Hard levels of this band leave a single empty branch.
  bool singleEmptyOnHard;
};

constexpr std::array<Band, 9> kBands = {{
    {3, 3, 3, 0, 0, true, false},
    {6, 3, 4, 0, 0, true, false},
    {11, 4, 5, 0, 0, true, false},
    {16, 4, 5, 30, 0, true, false},
    {26, 4, 6, 40, 0, true, false},
    {41, 5, 7, 40, 10, true, true},
    {81, 6, 8, 40, 25, false, true},
    {141, 7, 9, 40, 30, false, true},
    {241, 7, 10, 40, 30, false, true},
}};

bool IsIntroductionLevel(int level) {
  for (const auto* table : {&kIntroLevels, &kIntroLevelsTest}) {
    for (const ObstacleIntroduction& intro : *table) {
      if (intro.level == level) return true;
    }
  }
  return false;
}

const Band& BandFor(int level) {
  const Band* band = &kBands.front();
  for (const Band& candidate : kBands) {
    if (level >= candidate.first) band = &candidate;
  }
  return *band;
}

// Chooses how to deal a level of `shape`: a colour sequence laid bottom first
// into the branches, and the number of birds each branch gets.
std::vector<int> DealColours(const LevelShape& shape, LevelRng& rng) {
  std::vector<int> palette(puzzle::kBirdColourCount);
  for (int i = 0; i < puzzle::kBirdColourCount; ++i) palette[static_cast<size_t>(i)] = i;
  rng.Shuffle(palette);
  const int capacity = puzzle::SlotCountOf(shape.kind);
  struct Run {
    int colour;
    int length;
  };
  std::vector<Run> runs;
  for (int c = 0; c < shape.colours; ++c) {
    int left = capacity;
    while (left > 0) {
      const int length = std::min(left, rng.Between(1, shape.maxRun));
      runs.push_back({palette[static_cast<size_t>(c)], length});
      left -= length;
    }
  }
  rng.Shuffle(runs);
  std::vector<int> birds;
  birds.reserve(static_cast<size_t>(shape.colours * capacity));
  for (const Run& run : runs) birds.insert(birds.end(), static_cast<size_t>(run.length), run.colour);
  return birds;
}

std::vector<int> StandSizes(const LevelShape& shape, LevelRng& rng) {
  const int capacity = puzzle::SlotCountOf(shape.kind);
  const int stands = shape.colours + shape.emptyStands;
  std::vector<int> sizes(static_cast<size_t>(stands), 0);
  if (!shape.handLed) {
    for (int j = 0; j < shape.colours; ++j) sizes[static_cast<size_t>(j)] = capacity;
    return sizes;
  }
  for (int bird = 0; bird < shape.colours * capacity; ++bird) {
    std::vector<size_t> room;
    for (size_t j = 0; j < sizes.size(); ++j) {
      if (sizes[j] < capacity) room.push_back(j);
    }
    ++sizes[room[static_cast<size_t>(rng.Below(static_cast<int>(room.size())))]];
  }
  return sizes;
}

LevelConfig Lay(const LevelShape& shape, const std::vector<int>& birds, const std::vector<int>& sizes) {
  LevelConfig config;
  const int capacity = puzzle::SlotCountOf(shape.kind);
  size_t next = 0;
  for (size_t j = 0; j < sizes.size(); ++j) {
    StandConfig stand;
    stand.idBirds.assign(birds.begin() + static_cast<long>(next), birds.begin() + static_cast<long>(next + static_cast<size_t>(sizes[j])));
    next += static_cast<size_t>(sizes[j]);
    stand.standData = {shape.kind, capacity};
    // Alternating columns keep them within one branch of each other; the
    // empty branches come last, one at the foot of each column.
    stand.side = static_cast<int>(j % 2);
    config.standConfig.push_back(std::move(stand));
  }
  return config;
}

// The first levels are won by following the hand; these are the most moves
// such a level may take.
int HandLedMoveLimit(int level) { return level <= 1 ? 3 : 5; }

// Where each folder's obstacles go once the solver models them: the kinds of
// ObstacleIntroductions(folder) first appear on their levels, then mix in.
// Until then both folders hold the same plain levels.
void PlaceObstacles(GeneratedLevel& generated, LevelFolder folder, int level, LevelRng& rng) {
  static_cast<void>(generated);
  static_cast<void>(folder);
  static_cast<void>(level);
  static_cast<void>(rng);
}

}  // namespace

uint64_t LevelRng::Next() {
  state_ += 0x9e3779b97f4a7c15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

int LevelRng::Below(int bound) {
  if (bound <= 1) return 0;
  const uint64_t range = static_cast<uint64_t>(bound);
  // Rejects the top sliver so every value is equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  uint64_t value = Next();
  while (value >= limit) value = Next();
  return static_cast<int>(value % range);
}

std::string_view FolderName(LevelFolder folder) { return folder == LevelFolder::kLevels ? "Levels" : "LevelsTest"; }

std::optional<LevelFolder> FolderFromName(std::string_view name) {
  if (name == "Levels") return LevelFolder::kLevels;
  if (name == "LevelsTest") return LevelFolder::kLevelsTest;
  return std::nullopt;
}

std::span<const ObstacleIntroduction> ObstacleIntroductions(LevelFolder folder) {
  return folder == LevelFolder::kLevels ? std::span<const ObstacleIntroduction>(kIntroLevels)
                                        : std::span<const ObstacleIntroduction>(kIntroLevelsTest);
}

LevelShape ShapeFor(int level) {
  if (level <= 1) return {2, TypeStand::Slot_4, 1, 2, true};
  if (level == 2) return {3, TypeStand::Slot_4, 1, 2, true};
  const Band& band = BandFor(level);
  // The shape is a function of the level number alone, so reseeding the deals
  // never moves the curve.
  LevelRng rng(Mix(static_cast<uint64_t>(level) * 0x2545f4914f6cdd1dull));
  // Every fifth level is hard; the one after it is a breather. A level that
  // introduces an obstacle in either folder is a breather too, so the new
  // obstacle is the only new thing on it.
  const bool breather = level % 5 == 1 || IsIntroductionLevel(level);
  const bool hard = level % 5 == 0 && !breather;
  LevelShape shape;
  shape.colours = hard ? band.maxColours : breather ? band.minColours : rng.Between(band.minColours, band.maxColours);
  const int roll = rng.Below(100);
  shape.kind = roll < band.slot6Percent                       ? TypeStand::Slot_6
               : roll < band.slot6Percent + band.slot5Percent ? TypeStand::Slot_5
                                                              : TypeStand::Slot_4;
  // A breather never gets the largest branches.
  if (breather && shape.kind == TypeStand::Slot_6) shape.kind = TypeStand::Slot_5;
  shape.maxRun = hard ? 1 : (band.pairedRuns || breather) ? 2 : 1;
  shape.emptyStands = 2;
  if (hard && band.singleEmptyOnHard) {
    // One spare branch is a puzzle of its own; fewer colours keep it fair.
    shape.emptyStands = 1;
    shape.colours = std::min(shape.colours, 6);
    shape.maxRun = 2;
  }
  return shape;
}

GeneratedLevel GenerateLevel(uint64_t seed, LevelFolder folder, int level) {
  GeneratedLevel generated;
  LevelShape shape = ShapeFor(level);
  const uint64_t levelSeed = Mix(seed ^ Mix(static_cast<uint64_t>(level)));
  constexpr int kDealsPerShape = 200;
  const puzzle::SolverLimits limits{200'000};
  for (int attempt = 0;; ++attempt) {
    // A shape that yields no fair deal is eased: first a spare branch, then
    // longer runs.
    if (attempt > 0 && attempt % kDealsPerShape == 0) {
      if (shape.emptyStands < 2) {
        ++shape.emptyStands;
      } else {
        ++shape.maxRun;
      }
    }
    LevelRng rng(Mix(levelSeed + static_cast<uint64_t>(attempt) * 0xd1b54a32d192ed03ull));
    const std::vector<int> birds = DealColours(shape, rng);
    const std::vector<int> sizes = StandSizes(shape, rng);
    LevelConfig config = Lay(shape, birds, sizes);
    if (!CheckDesignRules(config).empty()) continue;
    const Board board = Board::FromLevel(config);
    if (shape.handLed && !HandLeadsToWin(board, HandLedMoveLimit(level))) continue;
    puzzle::SolveResult solved = puzzle::SolveBoard(board, limits);
    if (solved.status != puzzle::SolveStatus::kSolved) continue;
    generated.config = std::move(config);
    generated.shape = shape;
    generated.solution = std::move(solved.moves);
    generated.attempts = attempt;
    PlaceObstacles(generated, folder, level, rng);
    return generated;
  }
}

std::string LevelFileText(const LevelConfig& config) { return puzzle::WriteLevelConfig(config) + "\n"; }

namespace {

// The hand's searches on the first levels: a branch whose top colour matches
// the chosen one's, room not tested.
std::optional<size_t> PosHint(const Board& board, size_t chosen) {
  const BoardStand& stand = board.stands[chosen];
  if (puzzle::TopRun(stand, true) == 0) return std::nullopt;
  const int colour = stand.birds.back().colour;
  for (size_t j = 0; j < board.stands.size(); ++j) {
    const BoardStand& other = board.stands[j];
    if (j != chosen && puzzle::TopRun(other, true) > 0 && other.birds.back().colour == colour) return j;
  }
  return std::nullopt;
}

std::optional<size_t> PosCanHint(const Board& board) {
  for (size_t j = 0; j < board.stands.size(); ++j) {
    if (PosHint(board, j)) return j;
  }
  return std::nullopt;
}

}  // namespace

bool HandLeadsToWin(const Board& start, int maxMoves) {
  Board board = start;
  if (board.stands.empty()) return false;
  size_t hand = 0;
  std::optional<size_t> selected;
  std::vector<bool> marked(board.stands.size(), false);
  int moves = 0;
  while (moves < maxMoves) {
    if (!selected) {
      // Tapping the hand's branch selects it; the hand moves on to a partner.
      if (puzzle::TopRun(board.stands[hand], true) == 0) return false;
      selected = hand;
      const std::optional<size_t> partner = PosHint(board, hand);
      if (!partner) return false;
      hand = *partner;
      continue;
    }
    const puzzle::MoveResult result = board.Move(*selected, hand);
    if (result.check.outcome != puzzle::MoveOutcome::kAccepted) return false;
    selected.reset();
    ++moves;
    if (!result.completed) continue;  // the hand stays on the branch just filled
    if (board.IsWin()) return true;
    // When a completed branch starts flying off, the hand looks for a new start.
    if (marked[hand]) {
      marked[hand] = false;
      const std::optional<size_t> partner = PosHint(board, hand);
      if (!partner) return false;
      hand = *partner;
    } else {
      const std::optional<size_t> start = PosCanHint(board);
      if (!start) return false;
      marked[*start] = true;
      hand = *start;
    }
  }
  return false;
}

}  // namespace leveltools
