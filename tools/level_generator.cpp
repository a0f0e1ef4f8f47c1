#include "level_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <set>
#include <utility>

#include "puzzle/model/board_obstacles.h"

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

using puzzle::ExtralPlayData;
using puzzle::ExtralPlayPosition;
using puzzle::ExtralPlayType;

// A bomb's count before the win that sets it is known.
constexpr float kCountdownPlaceholder = 999;

// The branch where the pointing hand starts on a kind's introduction level.
int HandStandOf(ExtralPlayType kind) {
  switch (kind) {
    case ExtralPlayType::LockBird:
    case ExtralPlayType::SleepBird: return 1;
    case ExtralPlayType::EggLock: return 0;
    case ExtralPlayType::LockStand: return 2;
    default: return -1;
  }
}

bool IsIntroductionOf(LevelFolder folder, int level) {
  for (const ObstacleIntroduction& intro : ObstacleIntroductions(folder)) {
    if (intro.level == level) return true;
  }
  return false;
}

// Lays obstacles on a plain level one kind at a time. Each kind holds its own
// branches (no branch is held by two), every bird it needs is used by it
// alone, and the colours split into those that open something (key, hammer,
// clock and bomb colours) and those held under an obstacle, so that no
// obstacle waits for a colour another one holds. The design rules and the
// solver judge the result; this only keeps most draws worth trying.
class Placer {
 public:
  Placer(const LevelConfig& plain, LevelFolder folder, int level, LevelRng& rng)
      : config_(plain), level_(level), rng_(rng), intro_(IsIntroductionOf(folder, level)) {
    roles_.assign(config_.standConfig.size(), Role::kFree);
  }

  bool Add(ExtralPlayType kind) {
    hand_ = intro_ ? HandStandOf(kind) : -1;
    switch (kind) {
      case ExtralPlayType::Boom: return AddBomb();
      case ExtralPlayType::LockBird: return AddCage();
      case ExtralPlayType::EggLock: return AddEgg();
      case ExtralPlayType::SleepBird: return AddSleep();
      case ExtralPlayType::LockStand: return AddPrison();
      case ExtralPlayType::None: return false;
    }
    return false;
  }

  LevelConfig& config() { return config_; }

 private:
  enum class Role { kFree, kHolds, kNoLocks };
  using Place = std::pair<int, int>;  // branch, position from the top

  int Stands() const { return static_cast<int>(config_.standConfig.size()); }
  int Count(int s) const { return static_cast<int>(config_.standConfig[static_cast<size_t>(s)].idBirds.size()); }
  int ColourAt(int s, int fromTop) const {
    const std::vector<int>& birds = config_.standConfig[static_cast<size_t>(s)].idBirds;
    return birds[birds.size() - 1 - static_cast<size_t>(fromTop)];
  }
  bool Used(Place place) const { return used_.count(place) > 0; }
  bool Held(Place place) const { return held_.count(place) > 0; }
  bool Opens(int colour) const { return opens_.count(colour) > 0; }
  bool IsHeld(int colour) const { return heldColours_.count(colour) > 0; }
  bool StandHas(int s, int colour) const {
    for (int p = 0; p < Count(s); ++p) {
      if (ColourAt(s, p) == colour) return true;
    }
    return false;
  }
  // Filling the branch on top of this bird would complete it around the bird.
  bool OnSameColours(int s, int fromTop, int colour) const {
    for (int p = fromTop + 1; p < Count(s); ++p) {
      if (ColourAt(s, p) != colour) return false;
    }
    return true;
  }
  // A bird nothing holds and no obstacle uses yet: it can carry a key.
  bool Carrier(Place place) const { return !Used(place) && !Held(place); }

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(rng_.Below(static_cast<int>(items.size())))];
  }
  // On an introduction level the preferred choices go first.
  template <typename T, typename Preferred>
  const T& PickPreferring(const std::vector<T>& items, Preferred&& preferred) {
    if (intro_) {
      std::vector<T> better;
      for (const T& item : items) {
        if (preferred(item)) better.push_back(item);
      }
      if (!better.empty()) return items[IndexOf(items, Pick(better))];
    }
    return Pick(items);
  }
  template <typename T>
  static size_t IndexOf(const std::vector<T>& items, const T& item) {
    return static_cast<size_t>(std::find(items.begin(), items.end(), item) - items.begin());
  }

  // Birds that can be held on a free branch: not the bottom one, not above
  // birds of their own colour only, and of no colour that opens something.
  // On an introduction level the hand's first branch stays free.
  std::vector<Place> HoldableBirds() const {
    std::vector<Place> out;
    for (int s = 0; s < Stands(); ++s) {
      if (roles_[static_cast<size_t>(s)] != Role::kFree || s == hand_) continue;
      for (int p = 0; p + 1 < Count(s); ++p) {
        const int colour = ColourAt(s, p);
        if (Used({s, p}) || Opens(colour) || OnSameColours(s, p, colour)) continue;
        out.push_back({s, p});
      }
    }
    return out;
  }

  // Birds of a colour that may open something, off branch `avoid`.
  std::vector<Place> Carriers(int colour, int avoid) const {
    std::vector<Place> out;
    for (int s = 0; s < Stands(); ++s) {
      if (s == avoid) continue;
      for (int p = 0; p < Count(s); ++p) {
        if (ColourAt(s, p) == colour && Carrier({s, p})) out.push_back({s, p});
      }
    }
    return out;
  }

  // A colour that may open something for a bird held on branch `s`.
  bool OpenerColour(int colour, int s, int heldColour) const {
    return colour != heldColour && !IsHeld(colour) && !StandHas(s, colour);
  }

  std::vector<int> LevelColours() const {
    std::set<int> colours;
    for (const puzzle::StandConfig& stand : config_.standConfig) colours.insert(stand.idBirds.begin(), stand.idBirds.end());
    return {colours.begin(), colours.end()};
  }

  void Hold(Place place) {
    held_.insert(place);
    used_.insert(place);
    heldColours_.insert(ColourAt(place.first, place.second));
  }
  void Opener(Place place) {
    used_.insert(place);
    opens_.insert(ColourAt(place.first, place.second));
  }

  ExtralPlayData& Append(ExtralPlayType type, ExtralPlayPosition posType, int stand, int fromTop) {
    ExtralPlayData record;
    record.type = type;
    record.positionData.posType = posType;
    record.positionData.indexStand = stand;
    record.positionData.indexBird = fromTop;
    config_.extralsConfig.push_back(std::move(record));
    return config_.extralsConfig.back();
  }

  // Where the board search of a short form lands for the last record.
  std::optional<Place> WaitBirdOfLast() const {
    if (!puzzle::ObstacleFault(config_).empty()) return std::nullopt;
    const puzzle::ObstacleBoard state = puzzle::ObstacleBoard::FromLevel(config_);
    const int tag = state.obstacles.back().waitBird;
    for (int s = 0; s < Stands(); ++s) {
      const puzzle::BoardStand& stand = state.board.stands[static_cast<size_t>(s)];
      for (int p = 0; p < stand.Count(); ++p) {
        if (stand.birds[static_cast<size_t>(stand.Count() - 1 - p)].tag == tag) return Place{s, p};
      }
    }
    return std::nullopt;
  }

  bool AddBomb() {
    std::vector<Place> birds;
    for (int s = 0; s < Stands(); ++s) {
      for (int p = 0; p < Count(s); ++p) {
        if (Carrier({s, p}) && !IsHeld(ColourAt(s, p))) birds.push_back({s, p});
      }
    }
    if (birds.empty()) return false;
    // A first bomb sits where it is seen: on a top bird.
    const Place bird = PickPreferring(birds, [](const Place& b) { return b.second == 0; });
    Append(ExtralPlayType::Boom, ExtralPlayPosition::InBird, bird.first, bird.second).extralValues = {kCountdownPlaceholder};
    Opener(bird);
    return true;
  }

  bool AddCage() {
    struct Option {
      Place caged;
      Place key;
      bool operator==(const Option&) const = default;
    };
    std::vector<Option> options;
    for (const Place& caged : HoldableBirds()) {
      const int colour = ColourAt(caged.first, caged.second);
      for (int key : LevelColours()) {
        if (!OpenerColour(key, caged.first, colour)) continue;
        for (const Place& carrier : Carriers(key, caged.first)) options.push_back({caged, carrier});
      }
    }
    if (options.empty()) return false;
    const Option option = PickPreferring(options, [&](const Option& o) { return o.key == Place{hand_, 0}; });
    const int key = ColourAt(option.key.first, option.key.second);
    ExtralPlayData& record = Append(ExtralPlayType::LockBird, ExtralPlayPosition::InBird, option.caged.first, option.caged.second);
    Place carrier = option.key;
    // The short form names only the colour; it is kept when the board search
    // finds a bird that may carry the key.
    record.extralValues = {static_cast<float>(key)};
    const std::optional<Place> found = intro_ || rng_.Below(100) >= 30 ? std::nullopt : WaitBirdOfLast();
    if (found && Carrier(*found) && found->first != option.caged.first) {
      carrier = *found;
    } else {
      config_.extralsConfig.back().extralValues = {static_cast<float>(key), static_cast<float>(option.key.second),
                                                   static_cast<float>(option.key.first)};
    }
    roles_[static_cast<size_t>(option.caged.first)] = Role::kHolds;
    Hold(option.caged);
    Opener(carrier);
    return true;
  }

  bool AddEgg() {
    struct Option {
      Place egg;
      Place hammer;
      bool operator==(const Option&) const = default;
    };
    std::vector<Option> options;
    for (const Place& egg : HoldableBirds()) {
      const int colour = ColourAt(egg.first, egg.second);
      if (std::find(hammers_.begin(), hammers_.end(), colour) != hammers_.end()) continue;
      for (int hammer : LevelColours()) {
        if (!OpenerColour(hammer, egg.first, colour)) continue;
        if (std::find(hidden_.begin(), hidden_.end(), hammer) != hidden_.end()) continue;
        for (const Place& carrier : Carriers(hammer, egg.first)) options.push_back({egg, carrier});
      }
    }
    if (options.empty()) return false;
    // The long form names the hammer bird by its colour as its position, so
    // only a bird of colour c at position c from the top can be named.
    const auto longForm = [&](const Option& o) { return ColourAt(o.hammer.first, o.hammer.second) == o.hammer.second; };
    const bool wantLong = intro_ || rng_.Below(100) < 60;
    const Option option = PickPreferring(options, [&](const Option& o) { return o.hammer == Place{hand_, 0}; });
    const int hammer = ColourAt(option.hammer.first, option.hammer.second);
    const float look = static_cast<float>(rng_.Below(puzzle::kEggLookCount));
    ExtralPlayData& record = Append(ExtralPlayType::EggLock, ExtralPlayPosition::InBird, option.egg.first, option.egg.second);
    Place carrier = option.hammer;
    if (wantLong && longForm(option)) {
      record.extralValues = {static_cast<float>(hammer), look, static_cast<float>(option.hammer.first)};
    } else {
      record.extralValues = {static_cast<float>(hammer), look};
      const std::optional<Place> found = WaitBirdOfLast();
      if (!found || !Carrier(*found)) {
        config_.extralsConfig.pop_back();
        return false;
      }
      carrier = *found;
    }
    roles_[static_cast<size_t>(option.egg.first)] = Role::kHolds;
    Hold(option.egg);
    Opener(carrier);
    hammers_.push_back(hammer);
    hidden_.push_back(ColourAt(option.egg.first, option.egg.second));
    return true;
  }

  // More birds asleep as the levels rise.
  int MaxSleepers() const { return intro_ ? 2 : level_ < 300 ? 2 : 3; }

  bool AddSleep() {
    std::vector<Place> clocks;
    for (int s = 0; s < Stands(); ++s) {
      if (roles_[static_cast<size_t>(s)] != Role::kFree) continue;
      for (int p = 0; p < Count(s); ++p) {
        const int colour = ColourAt(s, p);
        // The clock does not show on a bird of colour 4.
        if (colour != 4 && Carrier({s, p}) && !IsHeld(colour)) clocks.push_back({s, p});
      }
    }
    if (clocks.empty()) return false;
    const Place clock = PickPreferring(clocks, [&](const Place& c) { return c == Place{hand_, 0}; });
    const int colour = ColourAt(clock.first, clock.second);
    std::vector<Place> sleepers;
    for (const Place& bird : HoldableBirds()) {
      const int s = bird.first;
      if (s == clock.first || ColourAt(s, bird.second) == colour) continue;
      // No bird of the clock colour below a sleeper: it could never leave.
      bool buried = false;
      for (int p = bird.second + 1; p < Count(s); ++p) buried |= ColourAt(s, p) == colour;
      if (!buried) sleepers.push_back(bird);
    }
    if (sleepers.empty()) return false;
    rng_.Shuffle(sleepers);
    const int wanted = 1 + rng_.Below(MaxSleepers());
    sleepers.resize(std::min(sleepers.size(), static_cast<size_t>(wanted)));
    ExtralPlayData& record = Append(ExtralPlayType::SleepBird, ExtralPlayPosition::InBird, clock.first, clock.second);
    for (const Place& sleeper : sleepers) {
      record.extralValues.push_back(static_cast<float>(sleeper.second));
      record.extralValues.push_back(static_cast<float>(sleeper.first));
    }
    Opener(clock);
    roles_[static_cast<size_t>(clock.first)] = Role::kNoLocks;
    for (const Place& sleeper : sleepers) {
      roles_[static_cast<size_t>(sleeper.first)] = Role::kHolds;
      Hold(sleeper);
    }
    return true;
  }

  // Three keys once the prison is well known.
  int KeysWanted() { return !intro_ && level_ >= 400 && rng_.Below(100) < 40 ? 3 : 2; }

  bool AddPrison() {
    const int capacity = puzzle::SlotCountOf(config_.standConfig.front().standData.type);
    std::vector<int> stands;
    for (int s = 0; s < Stands(); ++s) {
      if (roles_[static_cast<size_t>(s)] != Role::kFree || s == hand_ || Count(s) != capacity) continue;
      bool fits = true;
      for (int p = 0; p < Count(s); ++p) fits &= !Used({s, p}) && !Opens(ColourAt(s, p));
      if (fits) stands.push_back(s);
    }
    if (stands.empty()) return false;
    const int prison = Pick(stands);
    std::vector<int> colours;
    for (int colour : LevelColours()) {
      if (!IsHeld(colour) && !StandHas(prison, colour) && !Carriers(colour, prison).empty()) colours.push_back(colour);
    }
    const int keys = KeysWanted();
    if (static_cast<int>(colours.size()) < keys) return false;
    rng_.Shuffle(colours);
    colours.resize(static_cast<size_t>(keys));
    ExtralPlayData& record = Append(ExtralPlayType::LockStand, ExtralPlayPosition::InStand, prison, 0);
    std::vector<Place> carriers;
    for (int colour : colours) {
      const Place carrier = PickPreferring(Carriers(colour, prison), [&](const Place& c) { return c == Place{hand_, 0}; });
      carriers.push_back(carrier);
      record.extralValues.push_back(static_cast<float>(carrier.second));
      record.extralValues.push_back(static_cast<float>(carrier.first));
    }
    roles_[static_cast<size_t>(prison)] = Role::kHolds;
    for (int p = 0; p < Count(prison); ++p) Hold({prison, p});
    for (const Place& carrier : carriers) Opener(carrier);
    return true;
  }

  LevelConfig config_;
  int level_;
  LevelRng& rng_;
  bool intro_;
  int hand_ = -1;
  std::vector<Role> roles_;
  std::set<Place> used_;
  std::set<Place> held_;
  std::set<int> opens_;
  std::set<int> heldColours_;
  std::vector<int> hammers_;
  std::vector<int> hidden_;
};

int BombIndex(const LevelConfig& config) {
  for (size_t i = 0; i < config.extralsConfig.size(); ++i) {
    if (config.extralsConfig[i].type == ExtralPlayType::Boom) return static_cast<int>(i);
  }
  return -1;
}

// The moves a win takes until the bomb of record `index` is defused.
int DefusedAfter(const LevelConfig& config, int index, const std::vector<puzzle::SolverMove>& moves) {
  puzzle::ObstacleBoard state = puzzle::ObstacleBoard::FromLevel(config);
  for (size_t i = 0; i < moves.size(); ++i) {
    state.Move(static_cast<size_t>(moves[i].from), static_cast<size_t>(moves[i].to));
    for (const puzzle::BoardObstacle& obstacle : state.obstacles) {
      if (obstacle.id == index && obstacle.state == puzzle::StateExtral::Success) return static_cast<int>(i) + 1;
    }
  }
  return static_cast<int>(moves.size());
}

struct Proven {
  LevelConfig config;
  std::vector<puzzle::SolverMove> moves;
};

// Keeps the level when the solver wins it with its obstacles in play; a
// bomb's count is then set from that win and the level proven again with it.
std::optional<Proven> ProveWithObstacles(LevelConfig config, LevelFolder folder, int level, const puzzle::SolverLimits& limits) {
  if (!CheckDesignRules(config).empty()) return std::nullopt;
  puzzle::SolveResult solved = puzzle::SolveBoard(puzzle::ObstacleBoard::FromLevel(config), limits);
  if (solved.status != puzzle::SolveStatus::kSolved) return std::nullopt;
  const int bomb = BombIndex(config);
  if (bomb >= 0) {
    std::vector<float>& values = config.extralsConfig[static_cast<size_t>(bomb)].extralValues;
    // The first win found may defuse late; a count one short of it asks the
    // solver for an earlier defusing, a few times, so the count measures the
    // level rather than the search.
    int moves = DefusedAfter(config, bomb, solved.moves);
    for (int tighter = 0; tighter < 4 && moves > 1; ++tighter) {
      values = {static_cast<float>(moves - 1)};
      const puzzle::SolveResult sooner = puzzle::SolveBoard(puzzle::ObstacleBoard::FromLevel(config), limits);
      if (sooner.status != puzzle::SolveStatus::kSolved) break;
      moves = DefusedAfter(config, bomb, sooner.moves);
    }
    values = {static_cast<float>(moves + BombSlackFor(folder, level))};
    solved = puzzle::SolveBoard(puzzle::ObstacleBoard::FromLevel(config), limits);
    if (solved.status != puzzle::SolveStatus::kSolved) return std::nullopt;
  }
  return Proven{std::move(config), std::move(solved.moves)};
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
  const std::vector<puzzle::ExtralPlayType> kinds = ObstacleKindsFor(folder, level);
  const uint64_t levelSeed = Mix(seed ^ Mix(static_cast<uint64_t>(level)));
  constexpr int kDealsPerShape = 200;
  constexpr int kPlacementsPerDeal = 8;
  const puzzle::SolverLimits limits{200'000};
  // A draw of obstacle places that the search does not win soon is dropped
  // for the next: the checker searches the same way, only further, so what
  // is won here is won there by the same taps.
  const puzzle::SolverLimits kObstacleLimits{20'000};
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
    if (!kinds.empty()) {
      // The obstacles go on a deal that is fair without them; a few draws of
      // places are tried before the next deal.
      std::optional<Proven> proven;
      LevelRng placing(Mix(levelSeed ^ Mix(static_cast<uint64_t>(attempt) + (folder == LevelFolder::kLevels ? 1 : 2))));
      for (int draw = 0; draw < kPlacementsPerDeal && !proven; ++draw) {
        if (std::optional<LevelConfig> placed = PlaceObstacles(config, kinds, folder, level, placing)) {
          proven = ProveWithObstacles(std::move(*placed), folder, level, kObstacleLimits);
        }
      }
      if (!proven) continue;
      config = std::move(proven->config);
      solved.moves = std::move(proven->moves);
    }
    generated.config = std::move(config);
    generated.shape = shape;
    generated.solution = std::move(solved.moves);
    generated.attempts = attempt;
    return generated;
  }
}

std::optional<LevelConfig> PlaceObstacles(const LevelConfig& plain, std::span<const puzzle::ExtralPlayType> kinds,
                                          LevelFolder folder, int level, LevelRng& rng) {
  Placer placer(plain, folder, level, rng);
  for (puzzle::ExtralPlayType kind : kinds) {
    if (!placer.Add(kind)) return std::nullopt;
  }
  return std::move(placer.config());
}

std::vector<puzzle::ExtralPlayType> ObstacleKindsFor(LevelFolder folder, int level) {
  const std::span<const ObstacleIntroduction> intros = ObstacleIntroductions(folder);
  for (const ObstacleIntroduction& intro : intros) {
    if (intro.level == level) return {intro.type};
  }
  const int mixStart = std::max(intros.front().level + 10, 21);
  if (level < mixStart || level % 5 == 1) return {};
  struct Known {
    puzzle::ExtralPlayType type;
    int weight;
  };
  std::vector<Known> known;
  for (const ObstacleIntroduction& intro : intros) {
    // A kind met in the last forty levels comes up more often.
    if (intro.level < level) known.push_back({intro.type, level - intro.level <= 40 ? 4 : 1});
  }
  LevelRng rng(Mix(static_cast<uint64_t>(level) * 0x9fb21c651e98df25ull + (folder == LevelFolder::kLevels ? 11 : 17)));
  // From one level in five to a little over half, over two thousand levels.
  const int percent = 20 + 35 * std::min(level - mixStart, 2000) / 2000;
  if (rng.Below(100) >= percent) return {};
  size_t count = 1;
  if (level >= 200 && rng.Below(100) < std::min(35, (level - 200) / 40)) ++count;
  if (count == 2 && level >= 1000 && rng.Below(100) < std::min(30, (level - 1000) / 60)) ++count;
  std::vector<puzzle::ExtralPlayType> kinds;
  while (kinds.size() < count && !known.empty()) {
    int total = 0;
    for (const Known& k : known) total += k.weight;
    int roll = rng.Below(total);
    size_t pick = 0;
    while (roll >= known[pick].weight) roll -= known[pick++].weight;
    kinds.push_back(known[pick].type);
    known.erase(known.begin() + static_cast<long>(pick));
  }
  // The bomb goes last, on a bird the others left free.
  std::stable_partition(kinds.begin(), kinds.end(), [](puzzle::ExtralPlayType k) { return k != puzzle::ExtralPlayType::Boom; });
  return kinds;
}

int BombSlackFor(LevelFolder folder, int level) {
  int intro = 0;
  for (const ObstacleIntroduction& entry : ObstacleIntroductions(folder)) {
    if (entry.type == puzzle::ExtralPlayType::Boom) intro = entry.level;
  }
  if (level <= intro) return 8;
  if (level < intro + 100) return 6;
  if (level < 500) return 5;
  if (level < 1000) return 4;
  if (level < 2000) return 3;
  return 2;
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

namespace leveltools {

namespace {

constexpr DuelFolder kDuelFolders[] = {{"Egg", 5},     {"Iron", 40},      {"Bronze", 120}, {"Silver", 300},
                                       {"Gold", 600},  {"Sapphire", 1000}, {"Ruby", 1800}, {"Diamon", 2800}};
// Duel levels are picked this many campaign levels apart, so a folder spans
// a stretch of the curve rather than one band.
constexpr int kDuelStride = 7;
// Seconds a player takes per move, and the points of one cleared colour.
constexpr float kHumanSecondsPerMove = 1.6f;
constexpr int kTimelineStepScore = 10;

}  // namespace

std::span<const DuelFolder> DuelFolders() { return kDuelFolders; }

std::vector<int> DuelLevelNumbers(const DuelFolder& folder) {
  std::vector<int> numbers;
  for (int level = folder.firstLevel; static_cast<int>(numbers.size()) < kDuelLevelsPerFolder; level += kDuelStride) {
    // Obstacles and the tutorial's hand-led start stay in the campaign.
    if (ShapeFor(level).handLed || !ObstacleKindsFor(LevelFolder::kLevels, level).empty()) continue;
    if (static_cast<int>(ShapeFor(level).kind) > static_cast<int>(puzzle::TypeStand::Slot_6)) continue;
    numbers.push_back(level);
  }
  return numbers;
}

std::string DuelTimelineText(std::span<const DuelTimelineLevel> levels) {
  std::string text = "{\"data\":[";
  for (size_t i = 0; i < levels.size(); ++i) {
    const DuelTimelineLevel& l = levels[i];
    if (i) text += ",";
    text += "{\"level\":" + std::to_string(l.level) + ",\"scores\":[";
    const int steps = std::max(1, l.colours);
    const float total = kHumanSecondsPerMove * static_cast<float>(l.solution.size());
    for (int s = 0; s < steps; ++s) {
      if (s) text += ",";
      // Colours are cleared towards the end of a win, evenly over its last half.
      const float at = total * (0.5f + 0.5f * static_cast<float>(s + 1) / static_cast<float>(steps));
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "{\"timeAdd\":%.1f,\"score\":%d}", static_cast<double>(at), kTimelineStepScore);
      text += buffer;
    }
    text += "]}";
  }
  text += "]}\n";
  return text;
}

}  // namespace leveltools
