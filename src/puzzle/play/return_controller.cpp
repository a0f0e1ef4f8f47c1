/*
 * Undoes moves from a stack of records and counts the locks that keep the undo buttons off. Return
 * pops the newest record, sends its birds back through StandingBase::BackTurn and tells the
 * obstacles and the score. It holds one lock count of its own while it works.
 */
#include "puzzle/play/return_controller.h"

#include <algorithm>
#include <utility>

#include "platform/engine/core/object.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/tutorial/tutorial_controller.h"

namespace puzzle {

void ReturnController::Init() { stackReturn.clear(); }

void ReturnController::AddStack(DataReturn record) { stackReturn.push_back(std::move(record)); }

DataReturn ReturnController::PopStack() {
  // An empty stack gives a record without entries.
  if (stackReturn.empty()) return {};
  DataReturn top = std::move(stackReturn.back());
  stackReturn.pop_back();
  return top;
}

bool ReturnController::IsHasBirdInSaveElement(uint64_t birdObjectId, const DataReturn& record) {
  return std::any_of(record.data.begin(), record.data.end(), [birdObjectId](const DataReturnModle& entry) {
    const BirdBase* bird = entry.bird.get();
    return bird && bird->object().id() == birdObjectId;
  });
}

void ReturnController::ResetReturn() {
  stackReturn.clear();
  lockReturn_ = 0;
}

void ReturnController::SetIsLockReturn(bool lock) {
  if (lock) {
    ++lockReturn_;
    buttonsEnabled.OnNext(false);
    return;
  }
  const int before = lockReturn_;
  lockReturn_ = std::max(0, lockReturn_ - 1);
  // Other holders remain, so the buttons stay off: going from 2 to 1 says nothing, from 1 to 0
  // sends true. An unlock at 0 also sends true.
  if (before > 1) return;
  if (lockReturn_ == 0) buttonsEnabled.OnNext(true);
}

bool ReturnController::Return() {
  if (stackReturn.empty()) return false;
  DataReturn record = PopStack();
  SetIsLockReturn(true);
  if (TutorialController* tutorial = ActiveTutorial()) tutorial->OnClickHintReturnBtn();
  ExtralPlayController* extrals = ActiveExtrals();
  if (extrals) extrals->ReturnExtrals();
  bool completion = false;
  int lastColour = 0;
  int completedStand = 0;
  for (const DataReturnModle& entry : record.data) {
    StandingBase* oldStand = entry.oldStand.get();
    if (StandingBase* newStand = entry.newStand.get()) {
      // Say 3 then 2 left a source of 1, 2, 3. The target's top is now 2, so the first entry
      // returns 2 and the second returns 3, restoring 1, 2, 3. An empty target has no top, so the
      // recorded bird is used.
      if (!newStand->birdsOn.empty()) {
        // The newest bird on that branch: undoing a plain move in record
        // order rebuilds the source exactly.
        BirdBase* top = newStand->birdsOn.back().get();
        newStand->birdsOn.pop_back();
        if (top && oldStand) oldStand->BackTurn(top, true);
      } else if (oldStand) {
        oldStand->BackTurn(entry.bird.get(), true);
      }
      continue;
    }
    // An entry without a new branch means the move completed one. The last such entry supplies the
    // colour and branch ID handed to the obstacles.
    if (oldStand) oldStand->BackTurn(entry.bird.get(), true);
    completion = true;
    if (const BirdBase* bird = entry.bird.get()) lastColour = bird->id;
    if (oldStand) completedStand = oldStand->ID;
  }
  if (completion && extrals) extrals->ReAppearExtrals(lastColour, completedStand);
  // The birds in the air hold the lock now; the count of the data step goes.
  SetIsLockReturn(false);
  if (CurrentModeGame() == ModeGame::PvP1) {
    if (GamePlayController* root = GamePlayController::Instance()) {
      if (ScoreControllerBase* score = root->scoreController.get()) score->ReturnScore(completion);
    }
  }
  return true;
}

}  // namespace puzzle
