/*
 * Turns the level's live branches into a plain board of values, runs a search on that copy and
 * maps the index it finds back to a branch. Each query builds a fresh snapshot, so an answer is no
 * older than the call. Board slot, list position and branch ID are the same number throughout, and
 * the mapping back relies on it.
 */
#include "puzzle/tutorial/hint_controller.h"

#include <limits>

#include "puzzle/model/hint_search.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"

namespace puzzle {
namespace {

// No level file uses it: birds of this colour partner nothing live.
constexpr int kGoneColour = -1;

// Negative IDs never name a branch; mapped past any list.
size_t IndexOf(int id) { return id < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(id); }

}  // namespace

void HintController::Init(int /*levelNumber*/) {}

Level* HintController::levelOrActive() const {
  // A wired level wins even when another one is running.
  if (Level* wired = level.get()) return wired;
  return ActiveLevel();
}

Board HintController::Snapshot() const {
  Board board;
  const Level* lvl = levelOrActive();
  if (!lvl) return board;
  board.stands.resize(lvl->standsInLevel.size());
  for (size_t i = 0; i < lvl->standsInLevel.size(); ++i) {
    if (const StandingBase* stand = lvl->standsInLevel[i].get()) {
      stand->FillBoard(board.stands[i]);
    } else {
      // A missing branch still takes up its slot, so those after it keep their index: with A, a
      // gone branch and B in the list, B stays at 2, where StandAt looks it up.
      board.stands[i].capacity = 0;
      board.stands[i].birds.push_back(BoardBird{kGoneColour, true});
    }
  }
  return board;
}

StandingBase* HintController::StandAt(std::optional<size_t> index) const {
  const Level* lvl = levelOrActive();
  if (!index || !lvl || *index >= lvl->standsInLevel.size()) return nullptr;
  return lvl->standsInLevel[*index].get();
}

StandingBase* HintController::GetPosHint(int id) const { return StandAt(hints::GetPosHint(Snapshot(), IndexOf(id))); }

StandingBase* HintController::GetPosCanHint() const { return StandAt(hints::GetPosCanHint(Snapshot())); }

StandingBase* HintController::GetPosHint2(int id) const {
  return StandAt(hints::GetPosHint2(Snapshot(), IndexOf(id)));
}

StandingBase* HintController::GetStandCanSort(int id) const {
  return StandAt(hints::GetStandCanSort(Snapshot(), IndexOf(id)));
}

StandingBase* HintController::GetStandCanSort() const { return StandAt(hints::GetStandCanSort(Snapshot())); }

StandingBase* HintController::GetStandCanSort2(int id, bool isFindEmpty) const {
  return StandAt(hints::GetStandCanSort2(Snapshot(), IndexOf(id), isFindEmpty));
}

}  // namespace puzzle
