/*
 * Searches depth first, on an explicit stack, for moves that win a board, and can replay a list of
 * moves to check it. SolveBoard keys positions without regard to branch order, so permuted boards
 * are explored once. It takes candidates from ListMoves in rank order and hands a winning line to
 * Shorten. A search ends as solved, as unsolvable when the candidates run out, or as given up at
 * the node limit.
 */
#include "puzzle/board_solver.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace puzzle {

namespace {

// Xor-shifts and multiplications by odd constants can each be undone in 64 bits, so different
// inputs give different outputs here.
uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return x;
}

// Folds in the capacity and then the birds in stored order, so the same birds stacked differently
// give another key. The lock flag takes the lowest bit: colour 3 becomes 6 unlocked and 7 locked.
uint64_t StandKey(const BoardStand& stand) {
  uint64_t h = Mix(static_cast<uint64_t>(stand.capacity) + 0x9e3779b97f4a7c15ull);
  for (const BoardBird& bird : stand.birds) {
    const uint64_t value = (static_cast<uint64_t>(static_cast<uint32_t>(bird.colour)) << 1) | (bird.locked ? 1u : 0u);
    h = Mix(h ^ (value + 0x632be59bd9b4e019ull));
  }
  return h;
}

// The same for boards whose branches are a permutation of each other.
uint64_t PositionKey(const Board& board) {
  uint64_t keys[64];
  std::vector<uint64_t> spill;
  uint64_t* begin = keys;
  const size_t n = board.stands.size();
  if (n > std::size(keys)) {
    spill.resize(n);
    begin = spill.data();
  }
  for (size_t i = 0; i < n; ++i) begin[i] = StandKey(board.stands[i]);
  // Sorting takes the branch order out of the key, while identical branches still count as often
  // as they occur.
  std::sort(begin, begin + n);
  uint64_t h = 0x84222325cbf29ce4ull;
  for (size_t i = 0; i < n; ++i) h = Mix(h ^ begin[i]) + i;
  return h;
}

struct Candidate {
  SolverMove move;
  int rank = 0;
};

// Accepted moves from a position, best first. Moving a whole branch onto an
// empty one of the same capacity only renames branches, and of several empty
// branches of one capacity only the first is tried.
void ListMoves(const Board& board, std::vector<Candidate>& out) {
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
        // On an occupied branch, moving the whole run ranks 2 and only part of it 1. Filling the
        // target ranks 3, as when 2 birds join 2 on a branch of capacity 4. An empty target that
        // is not filled stays at 0.
        rank = check.count == run ? 2 : 1;
        if (target.Count() + check.count == target.capacity) rank = 3;
      } else if (check.count == target.capacity) {
        rank = 3;
      }
      out.push_back({{from, to}, rank});
    }
  }
  // The stable sort keeps equal ranks in scan order, so the same board is searched the same way
  // each time.
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
}

// One depth of the search: next is the first candidate not yet tried, so coming back to a frame
// resumes where it stopped.
struct Frame {
  Board board;
  std::vector<Candidate> moves;
  size_t next = 0;
};

// Depth-first search wanders; where a later position of the found line can
// be reached from an earlier one in a single move, the moves between go.
void Shorten(const Board& start, std::vector<SolverMove>& moves) {
  std::vector<Board> line;
  line.reserve(moves.size() + 1);
  line.push_back(start);
  for (const SolverMove& move : moves) {
    Board next = line.back();
    next.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
    line.push_back(std::move(next));
  }
  std::unordered_map<uint64_t, std::vector<size_t>> byKey;
  for (size_t i = 0; i < line.size(); ++i) byKey[PositionKey(line[i])].push_back(i);

  std::vector<SolverMove> shorter;
  std::vector<Candidate> options;
  size_t at = 0;
  while (at + 1 < line.size()) {
    // The original move is the fallback, so at grows by one or more and the loop ends. If a move
    // from position 2 reaches position 6, it replaces four moves.
    size_t best = at + 1;
    SolverMove bestMove = moves[at];
    ListMoves(line[at], options);
    for (const Candidate& option : options) {
      Board next = line[at];
      next.Move(static_cast<size_t>(option.move.from), static_cast<size_t>(option.move.to));
      auto found = byKey.find(PositionKey(next));
      if (found == byKey.end()) continue;
      for (size_t index : found->second) {
        // Equal keys can belong to permuted boards, and the remaining moves name branches by
        // index, so only an exactly equal board can be jumped to.
        if (index > best && line[index] == next) {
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
  SolveResult result;
  if (start.IsWin()) {
    result.status = SolveStatus::kSolved;
    return result;
  }
  std::unordered_set<uint64_t> seen;
  seen.reserve(1024);
  seen.insert(PositionKey(start));
  std::vector<Frame> stack;
  stack.push_back({start, {}, 0});
  ListMoves(stack.back().board, stack.back().moves);
  result.nodes = 1;

  while (!stack.empty()) {
    // This reference holds only until the push_back below, which may relocate the frames.
    Frame& top = stack.back();
    if (top.next >= top.moves.size()) {
      stack.pop_back();
      // Frames above the first were each entered by one move, which leaves with its frame; the
      // first has none to drop.
      if (!result.moves.empty()) result.moves.pop_back();
      continue;
    }
    const SolverMove move = top.moves[top.next++].move;
    Board next = top.board;
    next.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
    if (!seen.insert(PositionKey(next)).second) continue;
    result.moves.push_back(move);
    if (next.IsWin()) {
      result.status = SolveStatus::kSolved;
      Shorten(start, result.moves);
      return result;
    }
    // The start is node 1, and a win is tested before the count. With maxNodes at 100, reaching a
    // 100th node that does not win ends the search.
    if (++result.nodes >= limits.maxNodes) {
      result.status = SolveStatus::kGaveUp;
      result.moves.clear();
      return result;
    }
    Frame frame{std::move(next), {}, 0};
    ListMoves(frame.board, frame.moves);
    stack.push_back(std::move(frame));
  }
  result.status = SolveStatus::kUnsolvable;
  result.moves.clear();
  return result;
}

// Returns an empty string when the moves win, otherwise the first problem, with moves numbered
// from 1. The board is a copy, so the caller's stays as it was.
std::string CheckSolution(Board board, std::span<const SolverMove> moves) {
  const auto valid = [&](int index) { return index >= 0 && static_cast<size_t>(index) < board.stands.size(); };
  for (size_t i = 0; i < moves.size(); ++i) {
    const SolverMove& move = moves[i];
    const std::string at = "move " + std::to_string(i + 1) + " (" + std::to_string(move.from) + " -> " +
                           std::to_string(move.to) + ")";
    if (!valid(move.from) || !valid(move.to) || move.from == move.to) return at + ": no such pair of branches";
    const MoveResult result = board.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
    if (result.check.outcome != MoveOutcome::kAccepted) return at + ": refused by the rules";
  }
  if (!board.IsWin()) return "the board is not empty after the last move";
  return {};
}

}  // namespace puzzle
