#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "puzzle/model/board_rules.h"
#include "puzzle/model/level_config.h"

// The obstacles as plain data on top of the board model: what they lock,
// when they open and when the level is lost. The gameplay scene's obstacle
// components keep their views and timings and ask this model what a move
// did; the solver and the level tools play on it directly.
//
// The model runs every step at once that the scene spreads over its
// animations: an obstacle opens in the same step as the move that lets it
// open (its key bird flying off with a completed branch), not when its end
// animation has played. Readiness and show animations are not modelled; every
// obstacle is live from the first move.
namespace puzzle {

// Life state of one obstacle. Success and Fail are final.
enum class StateExtral : int { Appear = 0, Life = 1, Success = 2, Fail = 3 };

// How many hammer looks the egg template carries (its egg skins are
// "skin-1" .. "skin-<this>"); an egg's second value picks one of them.
inline constexpr int kEggLookCount = 3;

// A bird by place: its branch and its position from the top (0 = top bird).
struct BirdPlace {
  int stand = 0;
  int fromTop = 0;
  bool operator==(const BirdPlace&) const = default;
};

// The place, or nothing when it is off the board.
std::optional<BirdPlace> CheckedPlace(const Board& board, int stand, int fromTop);
// The bird at a place on the board (one CheckedPlace gave).
BoardBird* BirdAt(Board& board, BirdPlace place);
const BoardBird* BirdAt(const Board& board, BirdPlace place);

// The board search of the cage's and the egg's short forms: branches in level
// order, each from its top bird down; the first bird showing `colour` wins
// (an egg's bird shows -100, so it is never found for a real colour).
std::optional<BirdPlace> FindFirstBirdOfColour(const Board& board, int colour);

struct TrackedBird {
  // What the bird shows now (-100 while an egg hides it).
  int colour = 0;
  // Move locks held on it; it moves only at 0.
  int locks = 0;
  // It has left the board with a completed branch.
  bool flown = false;
  bool operator==(const TrackedBird&) const = default;
};

// One prison key: the bird it hangs under and that bird's colour at set-up.
struct PrisonKey {
  int bird = kNoBird;
  int colour = 0;
  // This key has flown to its padlock.
  bool used = false;
  bool operator==(const PrisonKey&) const = default;
};

struct BoardObstacle {
  ExtralPlayType type = ExtralPlayType::None;
  // The record's index in the level's obstacle list.
  int id = 0;
  StateExtral state = StateExtral::Life;
  // The bird it sits on: the bomb's bird, the caged bird, the egg's bird,
  // the clock bird. kNoBird for the prison.
  int bird = kNoBird;
  // The prison's branch; -1 for the other kinds.
  int stand = -1;
  // The colour whose completed branch opens it: the cage's key colour, the
  // egg's hammer colour, the clock bird's colour at set-up. The bomb reads
  // its bird's colour at each move instead.
  int colour = 0;
  // After its success it opens once this bird has flown off: the key bird,
  // the hammer bird, the clock bird (the bomb: its own bird).
  int waitBird = kNoBird;
  // The egg's bird's own colour, given back when the egg breaks.
  int hiddenColour = 0;
  // The egg's hammer look (its second value).
  int look = 0;
  // Bomb: moves left and the start value (the file's float, not rounded).
  float timeCoolDown = 0;
  float startCoolDown = 0;
  // Sleep: the sleeping birds in the order of the file's pairs.
  std::vector<int> sleepers;
  // Prison: the keys in the order of the file's pairs, and how many have
  // been counted.
  std::vector<PrisonKey> keys;
  int numLocked = 0;
  // Its locks are off: the cage opened, the egg broke (its bird shows its
  // colour again), the sleepers woke, the prison door lifted; for the bomb,
  // its bird has flown off after the defusing.
  bool opened = false;
  bool operator==(const BoardObstacle&) const = default;
};

// What an accepted move tells the obstacles: whether its target completed,
// and then the colour of the completed branch's top bird.
struct ExtralMove {
  bool isFlyOut = false;
  int topColour = 0;
};

// One live obstacle's reaction to an accepted move, by the rules of its kind
// (a refused move tells nothing). `birds` gives the colours of tracked birds
// as they are at the move. Returns true when the obstacle left Life.
//  - Bomb: completing a branch of its bird's colour defuses it (Success);
//    any other move costs one move, and at 0 it explodes (Fail).
//  - Cage, egg, sleep: a completed branch of its colour is its Success.
//  - Prison: a completed branch counts one opening when an unused key hangs
//    under a bird of that colour (the first such key in file order is used);
//    the last key's opening is its Success.
bool CheckExtralHandle(BoardObstacle& obstacle, const ExtralMove& move, std::span<const TrackedBird> birds);

// One undo: a live bomb gets one move back, never above its start value.
// The other kinds do not react.
void ReturnExtralHandle(BoardObstacle& obstacle);

struct ObstacleMoveResult {
  MoveCheck check;
  // The target completed and was cleared.
  bool completed = false;
  // The colour of the completed branch's top bird.
  int completedColour = 0;
  // A bomb exploded on this move: the level is lost.
  bool lost = false;
};

// A board with its obstacles set up from a level file.
struct ObstacleBoard {
  Board board;
  // In the level file's order (skipped records leave no entry).
  std::vector<BoardObstacle> obstacles;
  // Every bird an obstacle refers to, by tag (BoardBird::tag).
  std::vector<TrackedBird> birds;
  // A bomb exploded; no tap is taken any more.
  bool lost = false;

  // Lays out the board and sets up the obstacles in file order, each on the
  // board as the ones before it left it (an egg's bird already shows -100
  // to the records after it). Records that ObstacleFault would name are
  // skipped.
  static ObstacleBoard FromLevel(const LevelConfig& config);
  // A board without obstacles.
  static ObstacleBoard Plain(Board board);

  // Checks and, when accepted, applies a move; a completed target is cleared
  // at once. Then every live obstacle is told, in file order, and each
  // obstacle whose condition now holds opens. Nothing happens once lost.
  ObstacleMoveResult Move(size_t from, size_t to);

  // The obstacles' side of one undo (the birds are put back by the caller).
  void ReturnExtrals();

  // The remover booster for one kind: every obstacle of that kind that has
  // not exploded or opened yet succeeds and opens at once.
  void DestroyExtral(ExtralPlayType type);

  bool IsWin() const { return !lost && board.IsWin(); }
  // The board as the scene shows it: colours and locks, without the tags
  // (what StandingBase::FillBoard gives).
  Board Shown() const;
  // Obstacles of any kind still in Life.
  int LiveCount() const;

  bool operator==(const ObstacleBoard&) const = default;
};

// Why the obstacle records of a level cannot be set up, naming the first
// faulty record; empty when every record fits. A fault: a kind outside 1..5,
// a placement the kind does not use, a branch or bird off the board, values
// that do not fit the kind, no key or hammer bird, a prison on a level whose
// branches have no prison view (kinds above Slot_6), an egg on a bird that is
// already hidden, a sleeper or key named twice.
std::string ObstacleFault(const LevelConfig& config);

}  // namespace puzzle
