#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"

namespace puzzle {

class BirdBase;
class StandingBase;

// One bird a move displaced.
struct DataReturnModle {
  engine::Ref<BirdBase> bird;
  engine::Ref<StandingBase> oldStand;  // where undo puts it back
  // The slot it left (moved birds), or a count down from its branch's bird
  // count (birds of a completed branch). Undo puts birds on the top instead.
  int idOldSlot = 0;
  engine::Ref<StandingBase> newStand;  // none for birds of a completed branch that did not move
  int idNewSlot = 0;
};

// One move: the moved birds in the order they left the source, then, when the
// move completed its target, the target's other birds from the top down.
struct DataReturn {
  std::vector<DataReturnModle> data;
};

// The level's undo stack, and the undo lock: a count of board animations
// still running, during which the undo, add-branch and obstacle-booster
// buttons are off.
class ReturnController : public engine::Component {
 public:
  std::vector<DataReturn> stackReturn;  // last move at the back

  void Init();
  void AddStack(DataReturn record);
  // Takes the last record off (the move rules add to it when a move completes).
  DataReturn PopStack();
  // Undoes the last move; false (and nothing changes) with an empty stack.
  bool Return();
  static bool IsHasBirdInSaveElement(uint64_t birdObjectId, const DataReturn& record);
  // Empties the stack and the lock without telling the buttons.
  void ResetReturn();

  bool IsLockReturn() const { return lockReturn_ > 0; }
  // true: one more count, and the buttons go off. false: one count less
  // (never below 0); the buttons come back when it reaches 0.
  void SetIsLockReturn(bool lock);
  int lockCount() const { return lockReturn_; }

  // The buttons that follow the lock listen here: false when they must go
  // off, true when they may come back (each applies its own conditions).
  engine::Subject<bool> buttonsEnabled;

 private:
  int lockReturn_ = 0;
};

}  // namespace puzzle
