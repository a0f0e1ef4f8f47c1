#include "puzzle/model/board_solver.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <utility>

namespace puzzle {

namespace {

uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return x;
}

// One multiply per bird and a last full mix: a branch's birds are few and
// its key is taken on every move tried.
uint64_t StandKey(const BoardStand& stand, uint64_t salt) {
  constexpr uint64_t kStep = 0x9e3779b97f4a7c15ull;
  uint64_t h = (static_cast<uint64_t>(stand.capacity) + 1) * kStep ^ salt;
  for (const BoardBird& bird : stand.birds) {
    uint64_t value = (static_cast<uint64_t>(static_cast<uint32_t>(bird.colour)) << 1) | (bird.locked ? 1u : 0u);
    if (bird.tag != kNoBird) value ^= (static_cast<uint64_t>(bird.tag) + 1) << 40;
    h = (std::rotl(h, 23) ^ value) * kStep;
  }
  return Mix(h + static_cast<uint64_t>(stand.Count()));
}

// The first live bomb's moves left: a position reached again with more of
// them is worth searching again. The other bombs' counts are part of the key.
float BombMargin(const ObstacleBoard& state) {
  for (const BoardObstacle& obstacle : state.obstacles) {
    if (obstacle.type == ExtralPlayType::Boom && obstacle.state == StateExtral::Life) return obstacle.timeCoolDown;
  }
  return 0;
}

uint64_t ObstaclesKey(const ObstacleBoard& state) {
  uint64_t h = 0x2545f4914f6cdd1dull;
  bool marginBomb = true;
  for (const BoardObstacle& obstacle : state.obstacles) {
    uint64_t value = static_cast<uint64_t>(obstacle.state) | (obstacle.opened ? 8u : 0u) |
                     (static_cast<uint64_t>(obstacle.numLocked) << 4);
    for (size_t k = 0; k < obstacle.keys.size() && k < 32; ++k) {
      if (obstacle.keys[k].used) value |= 1ull << (16 + k);
    }
    if (obstacle.type == ExtralPlayType::Boom && obstacle.state == StateExtral::Life) {
      if (!marginBomb) value ^= static_cast<uint64_t>(static_cast<uint32_t>(ExtralValueAsInt(obstacle.timeCoolDown * 16.0f))) << 32;
      marginBomb = false;
    }
    h = Mix(h ^ value);
  }
  return h;
}

// One branch's part of the position key. A shut prison stays with its
// branch, so that branch keeps a mark of its own.
uint64_t BranchKey(const ObstacleBoard& state, size_t stand) {
  uint64_t salt = 0;
  for (const BoardObstacle& obstacle : state.obstacles) {
    if (obstacle.type == ExtralPlayType::LockStand && !obstacle.opened && obstacle.stand == static_cast<int>(stand)) {
      salt = Mix(salt + 0x5851f42d4c957f2dull + static_cast<uint64_t>(obstacle.id));
    }
  }
  return StandKey(state.board.stands[stand], salt);
}

void BranchKeys(const ObstacleBoard& state, std::vector<uint64_t>& out) {
  out.resize(state.board.stands.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = BranchKey(state, i);
}

// The same for boards whose branches are a permutation of each other: the
// branches' parts count as a sum, whatever their order, so a move changes
// only its two branches' terms.
uint64_t BranchSum(std::span<const uint64_t> branchKeys) {
  uint64_t sum = 0;
  for (uint64_t key : branchKeys) sum += key;
  return sum;
}

uint64_t KeyOfBranches(const ObstacleBoard& state, uint64_t branchSum) {
  uint64_t h = Mix(branchSum ^ 0x84222325cbf29ce4ull);
  if (!state.obstacles.empty()) h = Mix(h ^ ObstaclesKey(state));
  return h;
}

uint64_t PositionKey(const ObstacleBoard& state) {
  std::vector<uint64_t> branchKeys;
  BranchKeys(state, branchKeys);
  return KeyOfBranches(state, BranchSum(branchKeys));
}

// Only an obstacle that opens changes branches other than a move's two.
int OpenedCount(const ObstacleBoard& state) {
  return static_cast<int>(std::count_if(state.obstacles.begin(), state.obstacles.end(),
                                        [](const BoardObstacle& obstacle) { return obstacle.opened; }));
}

// `later` may stand in for `earlier` on a line of moves: the same position,
// with at least as many moves left on every live bomb.
bool Covers(const ObstacleBoard& later, const ObstacleBoard& earlier) {
  if (later.lost != earlier.lost || later.board != earlier.board || later.birds != earlier.birds) return false;
  if (later.obstacles.size() != earlier.obstacles.size()) return false;
  for (size_t i = 0; i < later.obstacles.size(); ++i) {
    BoardObstacle a = later.obstacles[i];
    const BoardObstacle& b = earlier.obstacles[i];
    if (a.type == ExtralPlayType::Boom && a.state == StateExtral::Life && b.state == StateExtral::Life) {
      if (a.timeCoolDown < b.timeCoolDown) return false;
      a.timeCoolDown = b.timeCoolDown;
    }
    if (!(a == b)) return false;
  }
  return true;
}

struct Candidate {
  SolverMove move;
  int rank = 0;
  // Birds the move carries.
  int count = 0;
};

// No colour to hurry for.
constexpr int kNoFocus = 1 << 30;

// The colour to gather first: a counting bomb's, else the one that opens
// the first obstacle still shut.
int FocusColour(const ObstacleBoard& state) {
  for (const BoardObstacle& obstacle : state.obstacles) {
    if (obstacle.type == ExtralPlayType::Boom && obstacle.state == StateExtral::Life) {
      return state.birds[static_cast<size_t>(obstacle.bird)].colour;
    }
  }
  for (const BoardObstacle& obstacle : state.obstacles) {
    if (obstacle.state != StateExtral::Life) continue;
    if (obstacle.type != ExtralPlayType::LockStand) return obstacle.colour;
    for (const PrisonKey& key : obstacle.keys) {
      if (!key.used) return state.birds[static_cast<size_t>(key.bird)].colour;
    }
  }
  return kNoFocus;
}

// What move listing reads of a branch, side by side for all branches.
// Left unset until filled: listing moves is the search's inner loop.
struct BranchTop {
  int count;
  int capacity;
  // The top bird's colour; nothing when empty.
  int colour;
  int run;
  // The first empty branch of its capacity (the only empty one tried).
  bool firstEmpty;
};

// Accepted moves from a position, best first. Moving a whole branch onto an
// empty one of the same capacity only renames branches, and of several empty
// branches of one capacity only the first is tried. With a focus colour, the
// moves that gather it or uncover it come before all others.
void ListMoves(const Board& board, std::vector<Candidate>& out, int focus = kNoFocus) {
  out.clear();
  const size_t n = board.stands.size();
  BranchTop local[64];
  std::vector<BranchTop> spill;
  BranchTop* tops = local;
  if (n > std::size(local)) {
    spill.resize(n);
    tops = spill.data();
  }
  for (size_t i = 0; i < n; ++i) {
    const BoardStand& stand = board.stands[i];
    tops[i] = {stand.Count(), stand.capacity, stand.Empty() ? 0 : stand.birds.back().colour, TopRun(stand, false), false};
    if (stand.Empty()) {
      tops[i].firstEmpty = true;
      for (size_t k = 0; k < i && tops[i].firstEmpty; ++k) {
        tops[i].firstEmpty = !(tops[k].count == 0 && tops[k].capacity == stand.capacity);
      }
    }
  }
  // Where a run of `colour` may go at all: the first empty branch of each
  // capacity, or a branch with room whose top bird has that colour or is an
  // egg. The rules decide the rest.
  const auto mayTake = [&](size_t to, int colour) {
    const BranchTop& there = tops[to];
    if (there.count == 0) return there.firstEmpty;
    return there.count < there.capacity && (there.colour == colour || there.colour == kEggColour);
  };
  const auto consider = [&](size_t from, size_t to) {
    const BranchTop& here = tops[from];
    const BranchTop& there = tops[to];
    if (there.count == 0 && here.run == here.count && there.capacity == here.capacity) return;
    const BoardStand& source = board.stands[from];
    const BoardStand& target = board.stands[to];
    const MoveCheck check = CheckMove(source, target);
    if (check.outcome != MoveOutcome::kAccepted) return;
    int rank = 0;
    if (!target.Empty()) {
      rank = check.count == here.run ? 2 : 1;
      if (target.Count() + check.count == target.capacity) rank = 3;
    } else if (check.count == target.capacity) {
      rank = 3;
    }
    if (focus != kNoFocus) {
      const int colour = here.colour;
      const int left = source.Count() - check.count;
      if (colour == focus && !target.Empty() && target.birds.back().colour == focus) {
        rank += 20;
      } else if (left > 0 && source.birds[static_cast<size_t>(left - 1)].colour == focus) {
        rank += 10;
      } else if (colour == focus) {
        rank += 5;
      }
    }
    out.push_back({{static_cast<int>(from), static_cast<int>(to)}, rank, check.count});
  };
  if (n <= 64) {
    // The same targets as a set of bits, walked in branch order.
    uint64_t open = 0;
    uint64_t egg = 0;
    for (size_t i = 0; i < n; ++i) {
      if (tops[i].count == 0 ? tops[i].firstEmpty : tops[i].count < tops[i].capacity) open |= 1ull << i;
      if (tops[i].count > 0 && tops[i].colour == kEggColour) egg |= 1ull << i;
    }
    uint64_t empty = 0;
    for (size_t i = 0; i < n; ++i) {
      if (tops[i].count == 0) empty |= 1ull << i;
    }
    // The branches by top colour, for the usual small colour numbers; only
    // the entries of colours on top are set.
    uint64_t byColour[64];
    const auto small = [](int colour) { return colour >= 0 && colour < 64; };
    for (size_t i = 0; i < n; ++i) {
      if (tops[i].count > 0 && small(tops[i].colour)) byColour[tops[i].colour] = 0;
    }
    for (size_t i = 0; i < n; ++i) {
      if (tops[i].count > 0 && small(tops[i].colour)) byColour[tops[i].colour] |= 1ull << i;
    }
    for (size_t from = 0; from < n; ++from) {
      if (tops[from].run == 0) continue;
      const int colour = tops[from].colour;
      uint64_t same = 0;
      if (small(colour)) {
        same = byColour[colour];
      } else {
        for (size_t i = 0; i < n; ++i) same |= static_cast<uint64_t>(tops[i].count > 0 && tops[i].colour == colour) << i;
      }
      uint64_t targets = open & (same | egg | empty) & ~(1ull << from);
      while (targets != 0) {
        const size_t to = static_cast<size_t>(std::countr_zero(targets));
        targets &= targets - 1;
        consider(from, to);
      }
    }
  } else {
    for (size_t from = 0; from < n; ++from) {
      if (tops[from].run == 0) continue;
      for (size_t to = 0; to < n; ++to) {
        if (to != from && mayTake(to, tops[from].colour)) consider(from, to);
      }
    }
  }
  // Best rank first, equal ranks in the order listed. A handful of moves:
  // an insertion sort keeps that order without the buffer a stable sort
  // takes on every position.
  for (size_t i = 1; i < out.size(); ++i) {
    const Candidate moving = out[i];
    size_t j = i;
    for (; j > 0 && out[j - 1].rank < moving.rank; --j) out[j] = out[j - 1];
    out[j] = moving;
  }
}

// What a move that completes no branch changes besides its two branches:
// the bombs' counts and states, and whether one went off.
struct SavedCounts {
  std::vector<std::pair<StateExtral, float>> obstacles;
  bool lost = false;
};

void SaveCounts(const ObstacleBoard& state, SavedCounts& out) {
  out.obstacles.resize(state.obstacles.size());
  for (size_t i = 0; i < state.obstacles.size(); ++i) {
    out.obstacles[i] = {state.obstacles[i].state, state.obstacles[i].timeCoolDown};
  }
  out.lost = state.lost;
}

void RestoreCounts(ObstacleBoard& state, const SavedCounts& saved) {
  for (size_t i = 0; i < state.obstacles.size(); ++i) {
    state.obstacles[i].state = saved.obstacles[i].first;
    state.obstacles[i].timeCoolDown = saved.obstacles[i].second;
  }
  state.lost = saved.lost;
}

// Takes back `move`, which carried `count` birds: the whole board from
// before it comes back (and `before` keeps the one after) when it kept the
// whole board, else the birds move back and the bombs' counts return.
void TakeBack(ObstacleBoard& board, const SolverMove& move, int count, bool whole, ObstacleBoard& before,
              const SavedCounts& counts) {
  if (whole) {
    std::swap(board, before);
    return;
  }
  ApplyMove(board.board.stands[static_cast<size_t>(move.to)], board.board.stands[static_cast<size_t>(move.from)], count);
  RestoreCounts(board, counts);
}

struct Frame {
  // Each branch's part of the position key, by branch number.
  std::vector<uint64_t> branchKeys;
  uint64_t branchSum = 0;
  std::vector<Candidate> moves;
  size_t next = 0;
  // The move that led here from the frame below and what takes it back:
  // the whole board before it when it completed a branch, else the bombs'
  // counts (see SavedCounts).
  SolverMove came;
  int count = 0;
  bool whole = false;
  ObstacleBoard before;
  SavedCounts counts;
};

// The positions met so far, each with the best bomb margin it was reached
// with. The keys are well mixed already, so their low bits pick the slot;
// open addressing keeps a search of many thousand positions from allocating
// one node per position.
class SeenPositions {
 public:
  SeenPositions() { slots_.resize(kFirstCapacity); }

  // The stored margin for `key`, which starts as `margin` when the key is
  // new; the flag says whether it was.
  std::pair<float*, bool> TryEmplace(uint64_t key, float margin) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = Find(slots_, key);
    if (slot.used) return {&slot.margin, false};
    slot = {key, margin, true};
    ++size_;
    return {&slot.margin, true};
  }

 private:
  struct Slot {
    uint64_t key = 0;
    float margin = 0;
    bool used = false;
  };
  static constexpr size_t kFirstCapacity = 4096;

  static Slot& Find(std::vector<Slot>& slots, uint64_t key) {
    const size_t mask = slots.size() - 1;
    size_t at = static_cast<size_t>(key) & mask;
    while (slots[at].used && slots[at].key != key) at = (at + 1) & mask;
    return slots[at];
  }

  void Grow() {
    std::vector<Slot> bigger(slots_.size() * 2);
    for (const Slot& slot : slots_) {
      if (slot.used) Find(bigger, slot.key) = slot;
    }
    slots_ = std::move(bigger);
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// Whether moving `count` birds completes the target, found by moving them
// there and back.
bool Completes(Board& board, size_t from, size_t to, int count) {
  BoardStand& target = board.stands[to];
  if (target.Count() + count < target.capacity) return false;
  BoardStand& source = board.stands[from];
  ApplyMove(source, target, count);
  const bool complete = IsStandSuccess(target);
  ApplyMove(target, source, count);
  return complete;
}

// An obstacle that has succeeded and waits to open.
bool OpeningDue(const ObstacleBoard& state) {
  return std::any_of(state.obstacles.begin(), state.obstacles.end(), [](const BoardObstacle& obstacle) {
    return obstacle.state == StateExtral::Success && !obstacle.opened;
  });
}

// Depth-first search wanders; where a later position of the found line can
// be reached from an earlier one in a single move, the moves between go.
void Shorten(const ObstacleBoard& start, std::vector<SolverMove>& moves) {
  std::vector<ObstacleBoard> line;
  line.reserve(moves.size() + 1);
  line.push_back(start);
  for (const SolverMove& move : moves) {
    ObstacleBoard next = line.back();
    next.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
    line.push_back(std::move(next));
  }
  std::unordered_map<uint64_t, std::vector<size_t>> byKey;
  for (size_t i = 0; i < line.size(); ++i) byKey[PositionKey(line[i])].push_back(i);

  std::vector<SolverMove> shorter;
  std::vector<Candidate> options;
  ObstacleBoard next;
  size_t at = 0;
  while (at + 1 < line.size()) {
    size_t best = at + 1;
    SolverMove bestMove = moves[at];
    ListMoves(line[at].board, options, FocusColour(line[at]));
    for (const Candidate& option : options) {
      next = line[at];
      if (next.Move(static_cast<size_t>(option.move.from), static_cast<size_t>(option.move.to)).lost) continue;
      auto found = byKey.find(PositionKey(next));
      if (found == byKey.end()) continue;
      for (size_t index : found->second) {
        if (index > best && Covers(next, line[index])) {
          best = index;
          bestMove = option.move;
        }
      }
    }
    shorter.push_back(bestMove);
    at = best;
  }
  moves = std::move(shorter);
}

}  // namespace

SolveResult SolveBoard(const Board& start, const SolverLimits& limits) {
  return SolveBoard(ObstacleBoard::Plain(start), limits);
}

SolveResult SolveBoard(const ObstacleBoard& start, const SolverLimits& limits) {
  SolveResult result;
  if (start.IsWin()) {
    result.status = SolveStatus::kSolved;
    return result;
  }
  if (start.lost) {
    result.status = SolveStatus::kUnsolvable;
    return result;
  }
  SeenPositions seen;
  // One board, moved down the line of play and taken back up it. The
  // frames above `depth` are spent but keep their storage for the next
  // descent.
  ObstacleBoard board = start;
  std::vector<Frame> stack(1);
  size_t depth = 0;
  BranchKeys(board, stack[0].branchKeys);
  stack[0].branchSum = BranchSum(stack[0].branchKeys);
  seen.TryEmplace(KeyOfBranches(board, stack[0].branchSum), BombMargin(board));
  ListMoves(board.board, stack[0].moves, FocusColour(board));
  result.nodes = 1;
  ObstacleBoard before;
  SavedCounts counts;
  std::vector<uint64_t> nextKeys;

  while (true) {
    Frame& top = stack[depth];
    if (top.next >= top.moves.size()) {
      if (depth == 0) break;
      TakeBack(board, top.came, top.count, top.whole, top.before, top.counts);
      --depth;
      result.moves.pop_back();
      continue;
    }
    const Candidate& chosen = top.moves[top.next++];
    const SolverMove move = chosen.move;
    const size_t from = static_cast<size_t>(move.from);
    const size_t to = static_cast<size_t>(move.to);
    // A move that completes no branch opens nothing: it changes its two
    // branches and the bombs' counts only, and is taken back by moving the
    // birds back. Any other move keeps the whole board from before it.
    const bool whole = Completes(board.board, from, to, chosen.count) || OpeningDue(board);
    const int opened = OpenedCount(board);
    if (whole) {
      before = board;
    } else {
      SaveCounts(board, counts);
    }
    const ObstacleMoveResult outcome = board.Move(from, to);
    const auto takeBack = [&] { TakeBack(board, move, outcome.check.count, whole, before, counts); };
    if (outcome.lost) {
      takeBack();
      continue;
    }
    nextKeys = top.branchKeys;
    uint64_t nextSum = top.branchSum;
    if (OpenedCount(board) != opened) {
      BranchKeys(board, nextKeys);
      nextSum = BranchSum(nextKeys);
    } else {
      for (const size_t changed : {from, to}) {
        uint64_t& key = nextKeys[changed];
        nextSum -= key;
        key = BranchKey(board, changed);
        nextSum += key;
      }
    }
    const float margin = BombMargin(board);
    const auto [at, fresh] = seen.TryEmplace(KeyOfBranches(board, nextSum), margin);
    if (!fresh) {
      if (margin <= *at) {
        takeBack();
        continue;
      }
      *at = margin;
    }
    result.moves.push_back(move);
    if (board.IsWin()) {
      result.status = SolveStatus::kSolved;
      Shorten(start, result.moves);
      return result;
    }
    if (++result.nodes >= limits.maxNodes) {
      result.status = SolveStatus::kGaveUp;
      result.moves.clear();
      return result;
    }
    ++depth;
    if (depth == stack.size()) stack.emplace_back();
    Frame& frame = stack[depth];
    frame.came = move;
    frame.count = outcome.check.count;
    frame.whole = whole;
    if (whole) {
      std::swap(frame.before, before);
    } else {
      std::swap(frame.counts, counts);
    }
    std::swap(frame.branchKeys, nextKeys);
    frame.branchSum = nextSum;
    frame.next = 0;
    ListMoves(board.board, frame.moves, FocusColour(board));
  }
  result.status = SolveStatus::kUnsolvable;
  result.moves.clear();
  return result;
}

std::string CheckSolution(Board board, std::span<const SolverMove> moves) {
  return CheckSolution(ObstacleBoard::Plain(std::move(board)), moves);
}

std::string CheckSolution(ObstacleBoard board, std::span<const SolverMove> moves) {
  const auto valid = [&](int index) { return index >= 0 && static_cast<size_t>(index) < board.board.stands.size(); };
  for (size_t i = 0; i < moves.size(); ++i) {
    const SolverMove& move = moves[i];
    const std::string at = "move " + std::to_string(i + 1) + " (" + std::to_string(move.from) + " -> " +
                           std::to_string(move.to) + ")";
    if (board.lost) return at + ": the level is already lost";
    if (!valid(move.from) || !valid(move.to) || move.from == move.to) return at + ": no such pair of branches";
    const ObstacleMoveResult result = board.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
    if (result.check.outcome != MoveOutcome::kAccepted) return at + ": refused by the rules";
    if (result.lost) return at + ": a bomb explodes";
  }
  if (!board.IsWin()) return "the board is not empty after the last move";
  return {};
}

}  // namespace puzzle
