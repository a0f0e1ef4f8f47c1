#include "puzzle/model/board_solver.h"

#include <algorithm>
#include <unordered_map>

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

uint64_t StandKey(const BoardStand& stand, uint64_t salt) {
  uint64_t h = Mix(static_cast<uint64_t>(stand.capacity) + 0x9e3779b97f4a7c15ull + salt);
  for (const BoardBird& bird : stand.birds) {
    uint64_t value = (static_cast<uint64_t>(static_cast<uint32_t>(bird.colour)) << 1) | (bird.locked ? 1u : 0u);
    if (bird.tag != kNoBird) value ^= (static_cast<uint64_t>(bird.tag) + 1) << 40;
    h = Mix(h ^ (value + 0x632be59bd9b4e019ull));
  }
  return h;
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

// The same for boards whose branches are a permutation of each other. A
// shut prison stays with its branch, so that branch keeps a mark of its own.
uint64_t PositionKey(const ObstacleBoard& state) {
  const Board& board = state.board;
  uint64_t keys[64];
  std::vector<uint64_t> spill;
  uint64_t* begin = keys;
  const size_t n = board.stands.size();
  if (n > std::size(keys)) {
    spill.resize(n);
    begin = spill.data();
  }
  for (size_t i = 0; i < n; ++i) {
    uint64_t salt = 0;
    for (const BoardObstacle& obstacle : state.obstacles) {
      if (obstacle.type == ExtralPlayType::LockStand && !obstacle.opened && obstacle.stand == static_cast<int>(i)) {
        salt = Mix(salt + 0x5851f42d4c957f2dull + static_cast<uint64_t>(obstacle.id));
      }
    }
    begin[i] = StandKey(board.stands[i], salt);
  }
  std::sort(begin, begin + n);
  uint64_t h = 0x84222325cbf29ce4ull;
  for (size_t i = 0; i < n; ++i) h = Mix(h ^ begin[i]) + i;
  if (!state.obstacles.empty()) h = Mix(h ^ ObstaclesKey(state));
  return h;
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

// Accepted moves from a position, best first. Moving a whole branch onto an
// empty one of the same capacity only renames branches, and of several empty
// branches of one capacity only the first is tried. With a focus colour, the
// moves that gather it or uncover it come before all others.
void ListMoves(const Board& board, std::vector<Candidate>& out, int focus = kNoFocus) {
  out.clear();
  const int n = static_cast<int>(board.stands.size());
  for (int from = 0; from < n; ++from) {
    const BoardStand& source = board.stands[static_cast<size_t>(from)];
    const int run = TopRun(source, false);
    if (run == 0) continue;
    for (int to = 0; to < n; ++to) {
      if (to == from) continue;
      const BoardStand& target = board.stands[static_cast<size_t>(to)];
      if (target.Empty()) {
        if (run == source.Count() && target.capacity == source.capacity) continue;
        bool earlierEmpty = false;
        for (int k = 0; k < to && !earlierEmpty; ++k) {
          const BoardStand& other = board.stands[static_cast<size_t>(k)];
          earlierEmpty = k != from && other.Empty() && other.capacity == target.capacity;
        }
        if (earlierEmpty) continue;
      }
      const MoveCheck check = CheckMove(source, target);
      if (check.outcome != MoveOutcome::kAccepted) continue;
      int rank = 0;
      if (!target.Empty()) {
        rank = check.count == run ? 2 : 1;
        if (target.Count() + check.count == target.capacity) rank = 3;
      } else if (check.count == target.capacity) {
        rank = 3;
      }
      if (focus != kNoFocus) {
        const int colour = source.birds.back().colour;
        const int left = source.Count() - check.count;
        if (colour == focus && !target.Empty() && target.birds.back().colour == focus) {
          rank += 20;
        } else if (left > 0 && source.birds[static_cast<size_t>(left - 1)].colour == focus) {
          rank += 10;
        } else if (colour == focus) {
          rank += 5;
        }
      }
      out.push_back({{from, to}, rank});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
}

struct Frame {
  ObstacleBoard state;
  std::vector<Candidate> moves;
  size_t next = 0;
};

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
  size_t at = 0;
  while (at + 1 < line.size()) {
    size_t best = at + 1;
    SolverMove bestMove = moves[at];
    ListMoves(line[at].board, options, FocusColour(line[at]));
    for (const Candidate& option : options) {
      ObstacleBoard next = line[at];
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
  std::unordered_map<uint64_t, float> seen;
  seen.reserve(1024);
  seen.emplace(PositionKey(start), BombMargin(start));
  std::vector<Frame> stack;
  stack.push_back({start, {}, 0});
  ListMoves(stack.back().state.board, stack.back().moves, FocusColour(stack.back().state));
  result.nodes = 1;

  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.moves.size()) {
      stack.pop_back();
      if (!result.moves.empty()) result.moves.pop_back();
      continue;
    }
    const SolverMove move = top.moves[top.next++].move;
    ObstacleBoard next = top.state;
    if (next.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to)).lost) continue;
    const float margin = BombMargin(next);
    const auto [at, fresh] = seen.try_emplace(PositionKey(next), margin);
    if (!fresh) {
      if (margin <= at->second) continue;
      at->second = margin;
    }
    result.moves.push_back(move);
    if (next.IsWin()) {
      result.status = SolveStatus::kSolved;
      Shorten(start, result.moves);
      return result;
    }
    if (++result.nodes >= limits.maxNodes) {
      result.status = SolveStatus::kGaveUp;
      result.moves.clear();
      return result;
    }
    Frame frame{std::move(next), {}, 0};
    ListMoves(frame.state.board, frame.moves, FocusColour(frame.state));
    stack.push_back(std::move(frame));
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
