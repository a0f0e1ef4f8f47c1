/*
 * Plays a level's obstacle rules on plain data, without scene objects or timing. SetUp turns the
 * config records into obstacles and gives each bird they concern a tag, which indexes
 * ObstacleBoard::birds and identifies the bird wherever it moves. Move applies one move, tells the
 * obstacles about it and then opens those whose awaited bird has flown. Success and opening are
 * separate steps, so an obstacle can have succeeded while its locks still hold. FromLevel and
 * ObstacleFault run the same set-up, the first for the board and the second for the fault text.
 */
#include "puzzle/model/board_obstacles.h"

#include <algorithm>
#include <utility>

namespace puzzle {

namespace {

const char* KindName(ExtralPlayType type) {
  switch (type) {
    case ExtralPlayType::None: return "None";
    case ExtralPlayType::Boom: return "Boom";
    case ExtralPlayType::LockBird: return "LockBird";
    case ExtralPlayType::EggLock: return "EggLock";
    case ExtralPlayType::SleepBird: return "SleepBird";
    case ExtralPlayType::LockStand: return "LockStand";
  }
  return "unknown";
}

std::string PlaceText(int stand, int fromTop) {
  return "bird " + std::to_string(fromTop) + " from the top of branch " + std::to_string(stand);
}

// Sets up the obstacle records on `out` in file order. A record that does
// not fit is skipped whole (nothing of it touches the board) and, for the
// first such record, `fault` says why.
class SetUp {
 public:
  SetUp(ObstacleBoard& out, const LevelConfig& config) : out_(out), config_(config) {}

  // Later records are still set up after a fault, and ids keep the config index: if record 0 is
  // refused and record 1 fits, obstacles[0] has id 1.
  std::string Run() {
    for (size_t i = 0; i < config_.extralsConfig.size(); ++i) {
      const ExtralPlayData& record = config_.extralsConfig[i];
      std::string why = Record(static_cast<int>(i), record);
      if (!why.empty() && fault_.empty()) {
        fault_ = "obstacle " + std::to_string(i) + " (" + KindName(record.type) + "): " + why;
      }
    }
    return fault_;
  }

 private:
  Board& board() { return out_.board; }

  // Tags the bird on first use and returns the same tag after that, so several obstacles can share
  // one record. The place must already be known to exist, as BirdAt does not check it.
  int Track(BirdPlace place) {
    BoardBird& bird = *BirdAt(board(), place);
    if (bird.tag == kNoBird) {
      bird.tag = static_cast<int>(out_.birds.size());
      out_.birds.push_back({bird.colour, 0, false});
    }
    return bird.tag;
  }

  // Locks are counted, so a bird held by two obstacles has locks at 2 and stays locked until both
  // have released it.
  int Lock(BirdPlace place) {
    const int tag = Track(place);
    ++out_.birds[static_cast<size_t>(tag)].locks;
    BirdAt(board(), place)->locked = true;
    return tag;
  }

  // The places of the value pairs (position from the top, branch), each
  // named once.
  std::string Pairs(const std::vector<float>& values, std::vector<BirdPlace>& places) {
    if (values.size() % 2 != 0) return "an odd number of values";
    for (size_t k = 0; k + 1 < values.size(); k += 2) {
      const int fromTop = ExtralValueAsInt(values[k]);
      const int stand = ExtralValueAsInt(values[k + 1]);
      const std::optional<BirdPlace> place = CheckedPlace(board(), stand, fromTop);
      if (!place) return "no " + PlaceText(stand, fromTop);
      // A bird listed twice as a prison key would make two keys, each needing its own completed
      // branch.
      if (std::find(places.begin(), places.end(), *place) != places.end()) return PlaceText(stand, fromTop) + " named twice";
      places.push_back(*place);
    }
    return {};
  }

  // Returns an empty string when the record is set up, otherwise the reason. Each case makes all
  // its checks before the first Track or Lock, which keeps a refused record from leaving marks on
  // the board; new checks belong above those calls.
  std::string Record(int id, const ExtralPlayData& record) {
    const ExtralPositionData& position = record.positionData;
    const std::vector<float>& values = record.extralValues;
    BoardObstacle obstacle;
    obstacle.type = record.type;
    obstacle.id = id;

    const int kind = static_cast<int>(record.type);
    if (kind < static_cast<int>(ExtralPlayType::Boom) || kind > static_cast<int>(ExtralPlayType::LockStand)) {
      return "kind " + std::to_string(kind) + " has no template";
    }
    const ExtralPlayPosition wanted =
        record.type == ExtralPlayType::LockStand ? ExtralPlayPosition::InStand : ExtralPlayPosition::InBird;
    if (position.posType != wanted) return "placed as " + std::to_string(static_cast<int>(position.posType));

    std::optional<BirdPlace> own;
    if (wanted == ExtralPlayPosition::InBird) {
      own = CheckedPlace(board(), position.indexStand, position.indexBird);
      if (!own) return "no " + PlaceText(position.indexStand, position.indexBird);
    } else if (position.indexStand < 0 || static_cast<size_t>(position.indexStand) >= board().stands.size()) {
      return "no branch " + std::to_string(position.indexStand);
    }

    switch (record.type) {
      case ExtralPlayType::Boom: {
        if (values.empty()) return "no count of moves";
        // The bird it sits on is also the one it waits for. startCoolDown keeps the full count as
        // the ceiling for moves handed back by ReturnExtralHandle.
        obstacle.bird = Track(*own);
        obstacle.waitBird = obstacle.bird;
        obstacle.timeCoolDown = obstacle.startCoolDown = values[0];
        break;
      }
      case ExtralPlayType::LockBird: {
        if (values.empty()) return "no key colour";
        // One value means a search by colour and three or more name the key's place, so two fit
        // neither form; {4, 1, 2} is colour 4, second from the top of branch 2.
        if (values.size() == 2) return "a key branch without its bird";
        obstacle.colour = ExtralValueAsInt(values[0]);
        std::optional<BirdPlace> key;
        if (values.size() >= 3) {
          const int fromTop = ExtralValueAsInt(values[1]);
          const int stand = ExtralValueAsInt(values[2]);
          key = CheckedPlace(board(), stand, fromTop);
          if (!key) return "no key bird: no " + PlaceText(stand, fromTop);
        } else {
          key = FindFirstBirdOfColour(board(), obstacle.colour);
          if (!key) return "no bird of the key colour " + std::to_string(obstacle.colour);
        }
        obstacle.bird = Lock(*own);
        obstacle.waitBird = Track(*key);
        break;
      }
      case ExtralPlayType::EggLock: {
        if (values.size() < 2) return "no hammer colour and look";
        BoardBird& bird = *BirdAt(board(), *own);
        // A second egg on the same bird would save the egg colour as the hidden one and lose the
        // real colour.
        if (bird.colour == kEggColour) return "its bird is already hidden";
        obstacle.colour = ExtralValueAsInt(values[0]);
        obstacle.look = ExtralValueAsInt(values[1]);
        if (obstacle.look < 0 || obstacle.look >= kEggLookCount) return "no hammer look " + std::to_string(obstacle.look);
        std::optional<BirdPlace> hammer;
        if (values.size() >= 3) {
          // The hammer colour is also the hammer bird's position.
          const int stand = ExtralValueAsInt(values[2]);
          hammer = CheckedPlace(board(), stand, obstacle.colour);
          if (!hammer) return "no hammer bird: no " + PlaceText(stand, obstacle.colour);
        } else {
          // The egg's own bird already shows the egg when the hammer bird is
          // looked for.
          const int colour = bird.colour;
          bird.colour = kEggColour;
          hammer = FindFirstBirdOfColour(board(), obstacle.colour);
          // Put back before the check, because a refused record must leave the board as it was.
          bird.colour = colour;
          if (!hammer) return "no bird of the hammer colour " + std::to_string(obstacle.colour);
        }
        obstacle.hiddenColour = bird.colour;
        obstacle.bird = Lock(*own);
        bird.colour = kEggColour;
        // Track recorded the colour from before the change, so the tracked record is updated as
        // well; the two must agree until Open restores both.
        out_.birds[static_cast<size_t>(obstacle.bird)].colour = kEggColour;
        obstacle.waitBird = Track(*hammer);
        break;
      }
      case ExtralPlayType::SleepBird: {
        std::vector<BirdPlace> sleepers;
        if (std::string why = Pairs(values, sleepers); !why.empty()) return why;
        obstacle.bird = Track(*own);
        obstacle.waitBird = obstacle.bird;
        obstacle.colour = out_.birds[static_cast<size_t>(obstacle.bird)].colour;
        for (const BirdPlace& place : sleepers) obstacle.sleepers.push_back(Lock(place));
        break;
      }
      case ExtralPlayType::LockStand: {
        if (values.empty()) return "no key";
        const TypeStand last = ClampStandKind(config_.standConfig.back().standData.type);
        if (last > TypeStand::Slot_6) return "no prison view for branches of kind " + std::to_string(static_cast<int>(last));
        std::vector<BirdPlace> keys;
        if (std::string why = Pairs(values, keys); !why.empty()) return why;
        obstacle.stand = position.indexStand;
        for (const BirdPlace& place : keys) {
          const int tag = Track(place);
          obstacle.keys.push_back({tag, out_.birds[static_cast<size_t>(tag)].colour, false});
        }
        BoardStand& prison = board().stands[static_cast<size_t>(obstacle.stand)];
        for (int fromTop = 0; fromTop < prison.Count(); ++fromTop) Lock({obstacle.stand, fromTop});
        break;
      }
      case ExtralPlayType::None:
        break;
    }
    out_.obstacles.push_back(std::move(obstacle));
    return {};
  }

  ObstacleBoard& out_;
  const LevelConfig& config_;
  std::string fault_;
};

// Gives null once the bird has left the board, since Move clears a completed branch.
BoardBird* FindTagged(Board& board, int tag) {
  for (BoardStand& stand : board.stands) {
    for (BoardBird& bird : stand.birds) {
      if (bird.tag == tag) return &bird;
    }
  }
  return nullptr;
}

void Release(ObstacleBoard& state, int tag) {
  TrackedBird& tracked = state.birds[static_cast<size_t>(tag)];
  // Locks never go below zero: a prison releases every bird then on its
  // branch, also those that came later and were never locked.
  if (tracked.locks > 0) --tracked.locks;
  if (tracked.locks > 0) return;
  if (BoardBird* bird = FindTagged(state.board, tag)) bird->locked = false;
}

void Open(ObstacleBoard& state, BoardObstacle& obstacle) {
  obstacle.opened = true;
  switch (obstacle.type) {
    case ExtralPlayType::LockBird:
      Release(state, obstacle.bird);
      break;
    case ExtralPlayType::EggLock: {
      // Both copies of the colour change back together, and from the next move Boom and the prison
      // keys compare against the revealed colour.
      state.birds[static_cast<size_t>(obstacle.bird)].colour = obstacle.hiddenColour;
      if (BoardBird* bird = FindTagged(state.board, obstacle.bird)) bird->colour = obstacle.hiddenColour;
      Release(state, obstacle.bird);
      break;
    }
    case ExtralPlayType::SleepBird:
      for (int sleeper : obstacle.sleepers) Release(state, sleeper);
      break;
    case ExtralPlayType::LockStand: {
      std::vector<int> inside;
      for (const BoardBird& bird : state.board.stands[static_cast<size_t>(obstacle.stand)].birds) {
        if (bird.tag != kNoBird) inside.push_back(bird.tag);
      }
      for (int tag : inside) Release(state, tag);
      break;
    }
    case ExtralPlayType::Boom:
    case ExtralPlayType::None:
      break;
  }
}

// An obstacle that has succeeded opens once the bird it waits for has flown
// off; the prison's last key waits for the completing bird, which has always
// flown off with its branch by the end of the move.
bool ReadyToOpen(const ObstacleBoard& state, const BoardObstacle& obstacle) {
  // Checking opened makes each obstacle open once, although Move asks again on later moves. A
  // LockBird of key colour 4 that succeeded through another branch of 4 stays closed until its key
  // bird itself has flown.
  if (obstacle.state != StateExtral::Success || obstacle.opened) return false;
  if (obstacle.waitBird == kNoBird) return true;
  return state.birds[static_cast<size_t>(obstacle.waitBird)].flown;
}

}  // namespace

// Makes the range check that BirdAt leaves to its caller. On a branch of 4 birds, positions 0 to 3
// are valid and 4 gives nullopt, as does any position on an empty branch.
std::optional<BirdPlace> CheckedPlace(const Board& board, int stand, int fromTop) {
  if (stand < 0 || static_cast<size_t>(stand) >= board.stands.size()) return std::nullopt;
  if (fromTop < 0 || fromTop >= board.stands[static_cast<size_t>(stand)].Count()) return std::nullopt;
  return BirdPlace{stand, fromTop};
}

// Birds are stored bottom first, so with 4 birds fromTop 0 is index 3 and fromTop 3 is index 0.
BoardBird* BirdAt(Board& board, BirdPlace place) {
  BoardStand& stand = board.stands[static_cast<size_t>(place.stand)];
  return &stand.birds[static_cast<size_t>(stand.Count() - 1 - place.fromTop)];
}

const BoardBird* BirdAt(const Board& board, BirdPlace place) {
  const BoardStand& stand = board.stands[static_cast<size_t>(place.stand)];
  return &stand.birds[static_cast<size_t>(stand.Count() - 1 - place.fromTop)];
}

// The branch number counts before depth: a match two down on branch 1 is returned before one on
// top of branch 2.
std::optional<BirdPlace> FindFirstBirdOfColour(const Board& board, int colour) {
  for (size_t j = 0; j < board.stands.size(); ++j) {
    const BoardStand& stand = board.stands[j];
    for (int fromTop = 0; fromTop < stand.Count(); ++fromTop) {
      if (stand.birds[static_cast<size_t>(stand.Count() - 1 - fromTop)].colour == colour) {
        return BirdPlace{static_cast<int>(j), fromTop};
      }
    }
  }
  return std::nullopt;
}

// Returns true only when this move ends the Life state, as Success or Fail; a prison that gains
// one key of several returns false. Nothing is unlocked here, because that is left to Open.
bool CheckExtralHandle(BoardObstacle& obstacle, const ExtralMove& move, std::span<const TrackedBird> birds) {
  if (obstacle.state != StateExtral::Life) return false;
  switch (obstacle.type) {
    case ExtralPlayType::Boom: {
      const int colour = birds[static_cast<size_t>(obstacle.bird)].colour;
      // Tested before the count goes down, so completing the colour with 1 move left still
      // succeeds.
      if (move.isFlyOut && move.topColour == colour) {
        obstacle.state = StateExtral::Success;
        return true;
      }
      // Any other accepted move costs one, even one completing a different colour: a count of 2
      // goes to 1, then to 0 and Fail.
      obstacle.timeCoolDown -= 1;
      if (obstacle.timeCoolDown <= 0) {
        obstacle.timeCoolDown = 0;
        obstacle.state = StateExtral::Fail;
        return true;
      }
      return false;
    }
    case ExtralPlayType::LockBird:
    case ExtralPlayType::EggLock:
    case ExtralPlayType::SleepBird:
      if (move.isFlyOut && move.topColour == obstacle.colour) {
        obstacle.state = StateExtral::Success;
        return true;
      }
      return false;
    case ExtralPlayType::LockStand: {
      if (!move.isFlyOut) return false;
      // Each key flies once: a second branch of a key's colour looks for
      // another key of that colour instead of counting the first again.
      for (PrisonKey& key : obstacle.keys) {
        // With two keys of colour 2, the first completed branch of 2 uses one and sets numLocked
        // to 1; the second brings it to 2 and Success.
        if (key.used || birds[static_cast<size_t>(key.bird)].colour != move.topColour) continue;
        key.used = true;
        ++obstacle.numLocked;
        if (obstacle.numLocked >= static_cast<int>(obstacle.keys.size())) {
          obstacle.state = StateExtral::Success;
          return true;
        }
        return false;
      }
      return false;
    }
    case ExtralPlayType::None:
      return false;
  }
  return false;
}

// Gives one move back to a live Boom, never above its start: with a start of 5, a count of 3
// becomes 4 and 5 stays 5. A Boom that succeeded or failed is not revived.
void ReturnExtralHandle(BoardObstacle& obstacle) {
  if (obstacle.state != StateExtral::Life || obstacle.type != ExtralPlayType::Boom) return;
  obstacle.timeCoolDown = std::min(obstacle.timeCoolDown + 1, obstacle.startCoolDown);
}

ObstacleBoard ObstacleBoard::FromLevel(const LevelConfig& config) {
  ObstacleBoard state;
  state.board = Board::FromLevel(config);
  SetUp(state, config).Run();
  return state;
}

// The board must carry no tags, because Move uses a tag to index birds and that list is empty
// here; Shown returns such a board.
ObstacleBoard ObstacleBoard::Plain(Board board) {
  ObstacleBoard state;
  state.board = std::move(board);
  return state;
}

// Both indices must name existing branches. A refused move returns before any obstacle hears of
// it, so it costs Boom nothing, and once lost is set further calls change nothing.
ObstacleMoveResult ObstacleBoard::Move(size_t from, size_t to) {
  ObstacleMoveResult result;
  if (lost) return result;
  BoardStand& source = board.stands[from];
  BoardStand& target = board.stands[to];
  result.check = CheckMove(source, target);
  if (result.check.outcome != MoveOutcome::kAccepted) return result;
  ApplyMove(source, target, result.check.count);
  if (IsStandSuccess(target)) {
    result.completed = true;
    result.completedColour = target.birds.back().colour;
    for (const BoardBird& bird : target.birds) {
      // Marked before the clear, because the tags leave the board with the birds and ReadyToOpen
      // depends on this flag.
      if (bird.tag != kNoBird) birds[static_cast<size_t>(bird.tag)].flown = true;
    }
    target.birds.clear();
  }
  const ExtralMove told{result.completed, result.completedColour};
  for (BoardObstacle& obstacle : obstacles) {
    // The check runs for every obstacle, also after one has failed, so all of them have been told
    // of the move.
    if (CheckExtralHandle(obstacle, told, birds) && obstacle.state == StateExtral::Fail) lost = true;
  }
  result.lost = lost;
  if (lost) return result;
  // A separate pass, so a colour revealed by an egg cannot affect how another obstacle judged this
  // same move.
  for (BoardObstacle& obstacle : obstacles) {
    if (ReadyToOpen(*this, obstacle)) Open(*this, obstacle);
  }
  return result;
}

void ObstacleBoard::ReturnExtrals() {
  for (BoardObstacle& obstacle : obstacles) ReturnExtralHandle(obstacle);
}

void ObstacleBoard::DestroyExtral(ExtralPlayType type) {
  for (BoardObstacle& obstacle : obstacles) {
    // Succeeded obstacles still waiting for their bird are opened too, without that wait.
    if (obstacle.type != type || obstacle.state == StateExtral::Fail || obstacle.opened) continue;
    obstacle.state = StateExtral::Success;
    for (PrisonKey& key : obstacle.keys) key.used = true;
    obstacle.numLocked = static_cast<int>(obstacle.keys.size());
    Open(*this, obstacle);
  }
}

// Tags index this state's own bird list, so the copy drops them; colours and locks stay, and an
// unopened egg still shows the egg colour.
Board ObstacleBoard::Shown() const {
  Board shown = board;
  for (BoardStand& stand : shown.stands) {
    for (BoardBird& bird : stand.birds) bird.tag = kNoBird;
  }
  return shown;
}

// An obstacle that has succeeded but not yet opened is no longer counted.
int ObstacleBoard::LiveCount() const {
  return static_cast<int>(std::count_if(obstacles.begin(), obstacles.end(),
                                        [](const BoardObstacle& obstacle) { return obstacle.state == StateExtral::Life; }));
}

std::string ObstacleFault(const LevelConfig& config) {
  ObstacleBoard scratch;
  scratch.board = Board::FromLevel(config);
  return SetUp(scratch, config).Run();
}

}  // namespace puzzle
