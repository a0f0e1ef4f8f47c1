#pragma once

#include <cstddef>
#include <optional>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "puzzle/model/board_rules.h"

namespace puzzle {

class Level;
class StandingBase;

// The scene's answer to the tutorial hand: which branch to point at next.
// Each search reads the level's branches as they are at the call (the data
// of every tap so far, birds in flight included) and changes nothing; the
// searches themselves are those of puzzle/model/hint_search.h. A branch ID is the
// branch's position in the level's branch list. Nothing found, a branch ID
// off the list or no level: nullptr.
class HintController : public engine::Component {
 public:
  // ---- designer value ----
  // The scene's level; when not wired, the level of the running scene root.
  engine::Ref<Level> level;

  // Once per level, from the level loader; the searches need nothing of it.
  void Init(int levelNumber);

  StandingBase* GetPosHint(int id) const;
  StandingBase* GetPosCanHint() const;
  StandingBase* GetPosHint2(int id) const;
  StandingBase* GetStandCanSort(int id) const;
  StandingBase* GetStandCanSort() const;
  StandingBase* GetStandCanSort2(int id, bool isFindEmpty) const;

  // The level's branches as the move rules see them, in list order. A branch
  // that is gone reads as full, holding one locked bird of a colour no bird
  // has, so no search moves to it or from it.
  Board Snapshot() const;

 private:
  Level* levelOrActive() const;
  StandingBase* StandAt(std::optional<size_t> index) const;
};

}  // namespace puzzle
