/*
 * Runs one branch of the board, from filling it with birds to sending a finished set away. birdsOn
 * is a stack whose back is the top bird. A tap chooses a branch or starts a move from the chosen
 * one; the move changes both stacks and the undo record at once, and routines then play the
 * flights. The last landing checks for completion, and a complete branch empties, flies its birds
 * off and has the level check for a win. isLockStand and the undo lock hold back input meanwhile.
 */
#include "puzzle/standing_base.h"

#include <algorithm>
#include <utility>

#include "platform/anim/clip_player.h"
#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/resources.h"
#include "puzzle/bird_base.h"
#include "puzzle/board_sounds.h"
#include "puzzle/game_play_controller.h"
#include "puzzle/gameplay_parts.h"
#include "puzzle/level.h"
#include "puzzle/return_controller.h"
#include "shell/event_dispatcher.h"
#include "shell/helper.h"
#include "shell/use_profile.h"

namespace puzzle {

using engine::Ref;
using engine::Vec3;

namespace {

// The branch skin that shows a decoration in front of the birds.
constexpr int kFrontBirdSkin = 14;

// A missing marker gives a default Vec3, so callers need no check of their own.
Vec3 PositionOf(const engine::ObjectRef& ref) {
  const engine::Object* o = ref.get();
  return o ? o->position() : Vec3{};
}

void PostDisableOutline() {
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::DISABLE_OUTLINE_BIRD);
}

}  // namespace

Level* StandingBase::level() const { return ActiveLevel(); }

ReturnController* StandingBase::returnController() const {
  GamePlayController* root = GamePlayController::Instance();
  return root ? root->returnController.get() : nullptr;
}

BirdBase* StandingBase::TopBird() const { return birdsOn.empty() ? nullptr : birdsOn.back().get(); }

// Top bird first, the reverse of birdsOn: A, B, C becomes C, B, A. Entries can be null when a bird
// is gone.
std::vector<BirdBase*> StandingBase::birdsOnArray() const {
  std::vector<BirdBase*> out;
  out.reserve(birdsOn.size());
  for (auto it = birdsOn.rbegin(); it != birdsOn.rend(); ++it) out.push_back(it->get());
  return out;
}

// Lists the birds from bottom to top and keeps an entry for a missing one, so positions and count
// match birdsOn. Clearing first lets a scratch board be reused.
void StandingBase::FillBoard(BoardStand& out) const {
  out.capacity = capacity();
  out.birds.clear();
  for (const Ref<BirdBase>& ref : birdsOn) {
    const BirdBase* bird = ref.get();
    // A bird removed from under the board counts as a colour no other shares.
    out.birds.push_back(bird ? BoardBird{bird->id, bird->isLockMove()} : BoardBird{-1, true});
  }
}

void StandingBase::SetIcon() {
  if (engine::Object* front = frontBird.get()) {
    front->SetActive(shell::UseProfile::Current().CurrentBranchSkin() == kFrontBirdSkin);
  }
  // Without a branch-skin catalogue every kind keeps the template's picture.
}

// The colours are taken by value because the routine reads them after its wait. From then on it
// works through a freshly resolved reference, since the branch or the level may be gone by that
// time.
engine::Routine StandingBase::Init(std::vector<int> idBirds, int id) {
  const Ref<StandingBase> self = RefAs<StandingBase>();
  if (engine::Object* view = icon.get()) baseAnchored = view->localPosition();
  SetIcon();
  ID = id;
  birdsOn.clear();
  extrals.clear();

  co_await engine::Wait{0.5};
  StandingBase* stand = self.get();
  Level* lvl = ActiveLevel();
  if (!stand || !lvl) co_return;

  const size_t count = std::min(idBirds.size(), stand->slots.size());
  // The empty case is split off because size() - 1 would wrap around to a huge index.
  const size_t last = idBirds.empty() ? 0 : idBirds.size() - 1;
  engine::Resources& resources = stand->engine().resources();
  for (size_t i = 0; i < count; ++i) {
    const int colour = idBirds[i];
    // A colour is an index into the level's templates: with 6 of them, 0 to 5 are valid and 6 is
    // logged and skipped. The log numbers branches from 1.
    if (colour < 0 || static_cast<size_t>(colour) >= lvl->birdTemplates.size()) {
      engine::Log::Error(engine::Log::Line("Branch ", id + 1, ": no bird template for colour ", colour));
      continue;
    }
    engine::Object* made = resources.Instantiate(lvl->birdTemplates[static_cast<size_t>(colour)], lvl->birdParent.get());
    BirdBase* bird = made ? made->GetComponent<BirdBase>() : nullptr;
    if (!bird) continue;
    const Ref<BirdBase> birdRef = bird->RefAs<BirdBase>();
    const SlotTran& slot = stand->slots[i];
    // The callback holds references instead of pointers, so a branch or bird that is gone by then
    // is simply ignored.
    bird->Init(PositionOf(slot.posStart), PositionOf(slot.posTrans), [self, birdRef, isLast = i == last] {
      StandingBase* s = self.get();
      BirdBase* b = birdRef.get();
      if (!s || !b) return;
      b->PerchIn(s->parentBird.get());
      if (Level* l = ActiveLevel()) l->CheckAllBirdReady();
      if (isLast) s->Shake();
    });
    // The bird joins the stack here and not in the callback, so the board's state does not wait
    // for the animation.
    stand->birdsOn.push_back(birdRef);
  }
  // Reached for a branch without birds too, so empty branches also report to the level.
  lvl->CheckAllStandInited();
}

// Collects the run of equal ids from the top down: ids 2, 1, 1 with the last on top give two
// birds. Without includeLocked, a locked bird ends the run, and a locked top bird gives an empty
// one.
std::vector<BirdBase*> StandingBase::GetBirdSameEnd(bool includeLocked) const {
  std::vector<BirdBase*> run;
  BirdBase* top = TopBird();
  if (!top || (!includeLocked && top->isLockMove())) return run;
  run.push_back(top);
  // The test lowers i before the body runs, so three birds visit indexes 1 and 0, the top being in
  // the run already. A single bird skips the loop without wrapping below zero.
  for (size_t i = birdsOn.size() - 1; i-- > 0;) {
    BirdBase* bird = birdsOn[i].get();
    if (!bird || bird->id != top->id || (!includeLocked && bird->isLockMove())) break;
    run.push_back(bird);
  }
  return run;
}

// An empty branch cannot be chosen here. A locked one is recorded as chosen but not highlighted,
// and OnPointDown starts no move from it while the lock lasts. Old outlines are dropped before the
// new run is lit.
void StandingBase::OnChoiceStand() {
  const std::vector<BirdBase*> run = GetBirdSameEnd(true);
  if (run.empty()) return;
  PostDisableOutline();
  if (Level* lvl = level()) lvl->SetStandChosing(this);
  if (isLockStand) return;
  for (BirdBase* bird : run) bird->HightLight();
}

// With no branch chosen, the tap chooses this one; on the chosen branch it cancels the choice; on
// another branch it tries to move birds from the chosen one to here.
void StandingBase::OnPointDown() {
  Level* lvl = level();
  GamePlayController* root = GamePlayController::Instance();
  if (!lvl || !root) return;
  // Obstacle levels take taps only once the board is playing. No obstacle
  // manager is in the scene yet, so every obstacle counts as ready.
  if (lvl->isHasExtral && root->state != StateGame::Playing) return;
  StandingBase* chosen = lvl->standChosing();
  if (!chosen) {
    OnChoiceStand();
  } else if (chosen == this) {
    for (BirdBase* bird : GetBirdSameEnd(true)) bird->DisableOutLine();
    lvl->SetStandChosing(nullptr);
  } else if (!chosen->isLockStand) {
    StartRoutine(OnCheckBirdChangeStand(chosen->RefAs<StandingBase>()));
  }
}

MovePlan StandingBase::MoveData(StandingBase& source) {
  MovePlan plan;
  source.FillBoard(scratchSource_);
  FillBoard(scratchTarget_);
  plan.check = CheckMove(scratchSource_, scratchTarget_);
  if (plan.check.outcome != MoveOutcome::kAccepted) return plan;

  const int k = plan.check.count;
  // Read before any bird is added: with two birds here, the arrivals take slots 2, 3 and so on.
  plan.firstSlot = birdCount();
  // Uses the scratch copy of the source, which still shows the board as it was before the move.
  plan.wholeRun = plan.firstSlot == 0 && TopRun(scratchSource_, false) <= capacity();
  const Ref<StandingBase> sourceRef = source.RefAs<StandingBase>();
  const Ref<StandingBase> targetRef = RefAs<StandingBase>();
  DataReturn record;
  record.data.reserve(static_cast<size_t>(k));
  plan.flight.reserve(static_cast<size_t>(k));
  for (int i = 0; i < k && !source.birdsOn.empty(); ++i) {
    Ref<BirdBase> bird = std::move(source.birdsOn.back());
    source.birdsOn.pop_back();
    birdsOn.push_back(bird);
    plan.flight.push_back(bird);
    // The count is taken after the pop, so it equals the slot the bird left: the top of three
    // birds is recorded with slot 2. The reference is moved from last, after the stack and the
    // flight list have their copies.
    record.data.push_back({std::move(bird), sourceRef, source.birdCount(), targetRef, 0});
  }
  ReturnController* undo = returnController();
  // The record has to be on the undo stack before SetSaveStandSuccess, which pops it to add to it
  // when the move completes the branch.
  if (undo) undo->AddStack(std::move(record));
  if (Level* lvl = level()) lvl->SetStandChosing(nullptr);
  if (undo) undo->SetIsLockReturn(true);
  SetSaveStandSuccess();
  return plan;
}

engine::Routine StandingBase::OnCheckBirdChangeStand(Ref<StandingBase> currentStand) {
  StandingBase* source = currentStand.get();
  if (!source) co_return;
  Level* lvl = level();
  MovePlan plan = MoveData(*source);
  switch (plan.check.outcome) {
    // A full target turns the tap into a new choice of this branch.
    case MoveOutcome::kTargetFull:
      if (lvl) lvl->SetStandChosing(this);
      OnChoiceStand();
      co_return;
    case MoveOutcome::kRefused:
      ErrorSortHandle();
      if (plan.check.dropOutlines) PostDisableOutline();
      co_return;
    case MoveOutcome::kAccepted:
      break;
  }

  const Ref<StandingBase> self = RefAs<StandingBase>();
  const size_t k = plan.flight.size();
  for (size_t i = 0; i < k; ++i) {
    // Resolved again on each pass because the branch may disappear during the wait between birds.
    StandingBase* target = self.get();
    if (!target) co_return;
    BirdBase* bird = plan.flight[i].get();
    const size_t slotIndex = static_cast<size_t>(plan.firstSlot) + i;
    if (bird && slotIndex < target->slots.size()) {
      const SlotTran& slot = target->slots[slotIndex];
      const bool isLast = i + 1 == k;
      const Ref<BirdBase> birdRef = plan.flight[i];
      // Only the last bird carries the whole flight list, and its landing ends the move: it clears
      // the flying flag, removes the outlines and starts the completion check.
      auto arrive = [self, birdRef, isLast, flight = isLast ? plan.flight : std::vector<Ref<BirdBase>>{}] {
        StandingBase* t = self.get();
        BirdBase* b = birdRef.get();
        if (!t || !b) return;
        b->PerchIn(t->parentBird.get());
        if (!isLast) return;
        if (Level* l = ActiveLevel()) l->isBirdFlying = false;
        for (const Ref<BirdBase>& moved : flight) {
          if (BirdBase* m = moved.get()) m->DisableOutLine();
        }
        t->StartRoutine(t->CheckStandSuccess());
      };
      bird->FlyCome(PositionOf(slot.posMiddle), PositionOf(slot.posTrans), std::move(arrive), target);
    }
    if (i + 1 < k) co_await engine::Wait{kBirdGap};
  }
}

// A bird that no longer exists counts as landed; otherwise the wait in FlyOffWhenPerched could
// never end.
bool StandingBase::AllBirdOnGround(const std::vector<Ref<BirdBase>>& birds) const {
  return std::all_of(birds.begin(), birds.end(), [](const Ref<BirdBase>& ref) {
    const BirdBase* bird = ref.get();
    return !bird || bird->onGround;
  });
}

bool StandingBase::IsStandSuccess() const {
  BoardStand board;
  board.birds.reserve(birdsOn.size());
  FillBoard(board);
  // The qualifier picks the free function; the plain name would find this member first.
  return puzzle::IsStandSuccess(board);
}

// Locks the branch after every accepted move. CheckStandSuccess lifts the lock if the branch is
// incomplete, AllBirdFly once a complete one has sent its birds off.
void StandingBase::SetSaveStandSuccess() {
  const bool complete = IsStandSuccess();
  isLockStand = true;
  if (!complete) return;
  ReturnController* undo = returnController();
  if (!undo) return;
  // Undoing a completing move also rebuilds the branch it completed.
  DataReturn record = undo->PopStack();
  const Ref<StandingBase> self = RefAs<StandingBase>();
  int slot = birdCount() - 1;
  // Adds the birds that were here before the move. If two arrivals complete a branch of four,
  // slots 3 and 2 are already in the record and 1 and 0 are added. The slot counts down for
  // skipped birds too, so each added one keeps its true position.
  for (auto it = birdsOn.rbegin(); it != birdsOn.rend(); ++it, --slot) {
    const BirdBase* bird = it->get();
    if (!bird || ReturnController::IsHasBirdInSaveElement(bird->object().id(), record)) continue;
    record.data.push_back({*it, self, slot, {}, 0});
  }
  undo->AddStack(std::move(record));
}

// An unfinished branch unlocks before the delay, so play can go on. Completion is tested again
// after the delay because the stack may have changed meanwhile.
engine::Routine StandingBase::CheckStandSuccess() {
  const Ref<StandingBase> self = RefAs<StandingBase>();
  if (!IsStandSuccess()) isLockStand = false;
  co_await engine::Wait{kCompleteDelay};
  StandingBase* stand = self.get();
  if (!stand) co_return;
  ReturnController* undo = stand->returnController();
  // Copied before birdsOn is cleared below, as the fly-off still needs the birds.
  std::vector<Ref<BirdBase>> birds(stand->birdsOn.rbegin(), stand->birdsOn.rend());
  if (stand->IsStandSuccess()) {
    // The birds stay on screen until they fly off.
    stand->birdsOn.clear();
    if (undo) undo->SetIsLockReturn(true);
    stand->StartRoutine(stand->FlyOffWhenPerched(std::move(birds)));
  }
  Level* lvl = ActiveLevel();
  if (undo && lvl && !lvl->IsWin()) undo->SetIsLockReturn(false);
}

// The predicate borrows the list from this routine's own parameter, which therefore has to stay by
// value. The score is added as the fly-off starts, not when it ends.
engine::Routine StandingBase::FlyOffWhenPerched(std::vector<Ref<BirdBase>> birds) {
  // A named awaiter: g++ 12 destroys a capturing temporary in a co_await twice.
  engine::WaitUntil perched{[this, &birds] { return AllBirdOnGround(birds); }};
  co_await perched;
  StartRoutine(AllBirdFly(birds));
  if (GamePlayController* root = GamePlayController::Instance()) {
    if (ScoreControllerBase* score = root->scoreController.get()) score->AddScore();
  }
}

engine::Routine StandingBase::AllBirdFly(std::vector<Ref<BirdBase>> birds) {
  const Ref<StandingBase> self = RefAs<StandingBase>();
  shell::Helper::DisruptiveList(birds);
  for (size_t i = 0; i < birds.size(); ++i) {
    if (BirdBase* bird = birds[i].get()) {
      // The last position is judged after DisruptiveList has run, and only that bird's callback
      // clears the flying flag.
      if (i + 1 == birds.size()) {
        bird->FlyOut(
            [] {
              if (Level* l = ActiveLevel()) l->isBirdFlying = false;
            },
            true);
      } else {
        bird->FlyOut({}, false);
      }
    }
    co_await engine::Wait{engine::Random::Range(kFlyOffGapMin, kFlyOffGapMax)};
  }
  StandingBase* stand = self.get();
  Level* lvl = ActiveLevel();
  if (!stand || !lvl) co_return;
  stand->isLockStand = false;
  // On a won level the undo lock is left as it is, so this step does not reopen undo.
  if (!lvl->IsWin()) {
    if (ReturnController* undo = stand->returnController()) undo->SetIsLockReturn(false);
  }
  PlaySingle(stand->completeStandClip);
  if (shell::UseProfile::Current().OnVibration()) device::Device::Current().Vibrate(device::HapticType::kSelection);
  co_await engine::Wait{kWinCheckDelay};
  // The level is looked up again because it may have changed during the wait.
  if (Level* l = ActiveLevel()) l->CheckPassLevel();
}

void StandingBase::Shake() {
  if (anim::ClipPlayer* player = animShake.get()) player->Play("animShake");
}

// The choice is set first because OnChoiceStand returns early on an empty branch, which would
// leave the source chosen.
void StandingBase::ErrorSortHandle() {
  if (Level* lvl = level()) lvl->SetStandChosing(this);
  OnChoiceStand();
}

// Undoes one bird's move on one of its two branches. With isOldStand false, this branch gives up
// its top bird and the argument is not used; with true, the bird is pushed back and flown to its
// slot. Because it goes on top, a run has to come back deepest bird first to regain its order.
void StandingBase::BackTurn(BirdBase* bird, bool isOldStand) {
  if (!isOldStand) {
    if (!birdsOn.empty()) birdsOn.pop_back();
    return;
  }
  if (!bird) return;
  const Ref<BirdBase> birdRef = bird->RefAs<BirdBase>();
  birdsOn.push_back(birdRef);
  const size_t slotIndex = birdsOn.size() - 1;
  if (slotIndex >= slots.size()) return;
  const SlotTran& slot = slots[slotIndex];
  bird->FlyCome(
      PositionOf(slot.posMiddle), PositionOf(slot.posTrans),
      [self = RefAs<StandingBase>(), birdRef] {
        // Undo is released before the bird is looked up, so it reopens even if the bird is gone.
        StandingBase* stand = self.get();
        if (!stand) return;
        if (ReturnController* undo = stand->returnController()) undo->SetIsLockReturn(false);
        if (BirdBase* b = birdRef.get()) b->PerchIn(stand->parentBird.get());
      },
      this);
}

}  // namespace puzzle
