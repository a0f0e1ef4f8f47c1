#pragma once

#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/model/board_rules.h"
#include "puzzle/model/level_config.h"

namespace anim {
class ClipPlayer;
}

namespace puzzle {

class BirdBase;
class BranchBase;
class Level;
class ReturnController;

// The data of one move, done at tap time, and what the flights need after.
struct MovePlan {
  MoveCheck check;
  // The moved birds, the source's former top bird first.
  std::vector<engine::Ref<BirdBase>> flight;
  // The target's slot of the first moved bird (its bird count before).
  int firstSlot = 0;
  // Onto an empty branch with the whole run.
  bool wholeRun = false;
};

// One perch slot of a branch template: where a level-start bird spawns, the
// approach point of a move and the perch itself. Slot 0 holds the bottom bird.
struct SlotTran {
  engine::ObjectRef posStart;
  engine::ObjectRef posMiddle;
  engine::ObjectRef posTrans;
};

// One branch: a stack of birds on a row of perch slots, the tap handling, the
// move rules, completion and the fly-off of a completed branch. A move changes
// the stacks, the undo record and the obstacles at once and only then flies
// the birds, so a tap always sees the data of every earlier tap.
class StandingBase : public engine::Component, public engine::PointerHandler {
 public:
  // Seconds between the birds of one move.
  static constexpr float kBirdGap = 0.08f;
  // Seconds from a completing move's last arrival to the branch clearing.
  static constexpr float kCompleteDelay = 0.9f;
  // Seconds between two birds flying off a completed branch.
  static constexpr float kFlyOffGapMin = 0.04f;
  static constexpr float kFlyOffGapMax = 0.08f;
  // Seconds from the last fly-off to the win check.
  static constexpr float kWinCheckDelay = 1.0f;

  // ---- designer values (the branch template sets them) ----
  StandData data;               // the template's kind; numSlot is the capacity
  std::vector<SlotTran> slots;  // bottom first, as many as the capacity
  engine::ObjectRef parentBird;
  engine::ObjectRef posTut;
  engine::Ref<anim::ClipPlayer> animShake;
  std::string completeStandClip = "completeStand";
  engine::ObjectRef icon;
  engine::ObjectRef frontBird;

  // ---- run time ----
  // Bottom first; back() is the top bird.
  std::vector<engine::Ref<BirdBase>> birdsOn;
  int ID = 0;
  bool isTargetHint = false;
  bool isLockStand = false;
  std::vector<engine::ObjectRef> extrals;  // obstacles attached to this branch
  engine::Vec3 baseAnchored;
  // The animated view of the current branch skin, when it has one.
  engine::Ref<BranchBase> branchBase;

  // Set-up and spawn of the level-start birds; run by the level.
  virtual engine::Routine Init(std::vector<int> idBirds, int id);
  // The top run, top bird first.
  virtual std::vector<BirdBase*> GetBirdSameEnd(bool includeLocked) const;
  virtual void OnChoiceStand();
  // A move from `currentStand` (the selected source) onto this branch.
  virtual engine::Routine OnCheckBirdChangeStand(engine::Ref<StandingBase> currentStand);
  // The tap handler: the only player input of the board.
  virtual void OnPointDown();
  virtual void OnPointEnter() {}
  virtual bool AllBirdOnGround(const std::vector<engine::Ref<BirdBase>>& birds) const;
  virtual bool IsStandSuccess() const;
  // After the data of a move onto this branch.
  virtual void SetSaveStandSuccess();
  // After the last bird of a move arrives.
  virtual engine::Routine CheckStandSuccess();
  virtual engine::Routine AllBirdFly(std::vector<engine::Ref<BirdBase>> birds);
  virtual void Shake();
  virtual void ErrorSortHandle();
  // Undo places one bird back on this branch.
  virtual void BackTurn(BirdBase* bird, bool isOldStand);

  // The stack as an array, top bird first.
  std::vector<BirdBase*> birdsOnArray() const;
  int birdCount() const { return static_cast<int>(birdsOn.size()); }
  int capacity() const { return data.numSlot; }
  BirdBase* TopBird() const;
  // The branch view of the current branch skin.
  void SetIcon();

  // The stack as the move rules see it (colours and locks).
  void FillBoard(BoardStand& out) const;

  // A move from `source` onto this branch, on the data only: checks the move
  // rules and, when they accept, moves the birds between the stacks, stacks
  // the undo record, clears the selection, raises the undo lock and checks
  // completion. Refusals change nothing here.
  MovePlan MoveData(StandingBase& source);

  void OnPointerDown(const engine::PointerEvent&) override { OnPointDown(); }
  void OnPointerEnter(const engine::PointerEvent&) override { OnPointEnter(); }

 protected:
  Level* level() const;
  // Whether a tap counts now; asked with the level and the gameplay root
  // present.
  virtual bool CanTap() const;

 private:
  engine::Routine FlyOffWhenPerched(std::vector<engine::Ref<BirdBase>> birds);
  ReturnController* returnController() const;
  BoardStand scratchSource_;
  BoardStand scratchTarget_;
};

}  // namespace puzzle
