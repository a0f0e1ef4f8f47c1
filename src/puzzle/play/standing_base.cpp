/*
 * Handles one branch from a tap to the win check. OnPointDown selects this branch or starts a move
 * onto it; MoveData settles the stacks and the undo record, then the birds fly one after another,
 * and the last arrival starts CheckStandSuccess. A completed branch is emptied, its birds leave
 * through FlyOffWhenPerched and AllBirdFly, and the level is asked whether it is passed. The
 * selection lives in Level and the undo lock in ReturnController, so raises and releases of that
 * lock must balance across these routines. Code that resumes after a wait or a flight goes through
 * a Ref, since the branch may be gone by then.
 */
#include "puzzle/play/standing_base.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "economy/skins/branch_skin_database.h"
#include "platform/anim/clip_player.h"
#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/resources.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/play/branch_base.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/play/level.h"
#include "puzzle/play/return_controller.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "shell/core/event_dispatcher.h"
#include "shell/core/helper.h"
#include "shell/profile/use_profile.h"

namespace puzzle {

using engine::Ref;
using engine::Vec3;

namespace {

// The branch skin that shows a decoration in front of the birds.
constexpr int kFrontBirdSkin = 14;
// The part of a branch template's picture that a skin's picture replaces.
constexpr std::string_view kWoodPart = "Wood";

// The skin look of a branch kind; the longest kinds have none.
std::optional<economy::TypeBranch> LookOf(TypeStand kind) {
  // No look makes SetIcon stop before it touches the picture, so such a branch keeps its
  // template's wood under any skin.
  switch (kind) {
    case TypeStand::Slot_4:
      return economy::TypeBranch::Branch_4;
    case TypeStand::Slot_5:
      return economy::TypeBranch::Branch_5;
    case TypeStand::Slot_6:
      return economy::TypeBranch::Branch_6;
    default:
      return std::nullopt;
  }
}

Vec3 PositionOf(const engine::ObjectRef& ref) {
  // A dead reference yields the origin, so a slot with a missing marker sends its bird there.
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

std::vector<BirdBase*> StandingBase::birdsOnArray() const {
  std::vector<BirdBase*> out;
  out.reserve(birdsOn.size());
  // The stack is stored bottom first, hence the reverse walk. Birds that no longer exist come out
  // as null entries, so the array keeps the stack's length and callers must check each one.
  for (auto it = birdsOn.rbegin(); it != birdsOn.rend(); ++it) out.push_back(it->get());
  return out;
}

void StandingBase::FillBoard(BoardStand& out) const {
  out.capacity = capacity();
  out.birds.clear();
  for (const Ref<BirdBase>& ref : birdsOn) {
    const BirdBase* bird = ref.get();
    // A bird removed from under the board counts as a colour no other shares.
    out.birds.push_back(bird ? BoardBird{bird->id, bird->isLockMove()} : BoardBird{-1, true});
  }
}

// Can run again on a branch that already shows a skin: it removes the old view, then either
// instantiates the new skin's view or repaints the template's wood. Init has to store baseAnchored
// first, because the icon's position is computed from it.
void StandingBase::SetIcon() {
  engine::Object* view = icon.get();
  if (!view) return;
  if (BranchBase* old = branchBase.get()) {
    old->SetParentBird(parentBird.get());
    old->object().Destroy();
  }
  branchBase = {};
  // The template's own picture: every child of the icon that no skin made.
  std::vector<engine::Object*> picture;
  for (engine::Object* child : view->children()) {
    // The old view may still be listed as a child while its destruction is pending. Without this
    // test it would be taken for part of the template's picture and be switched on again below.
    if (!child->destroying()) picture.push_back(child);
  }
  const int skin = shell::UseProfile::Current().CurrentBranchSkin();
  // Set before the early returns, so the decoration follows the skin even on branch kinds that
  // have no look.
  if (engine::Object* front = frontBird.get()) front->SetActive(skin == kFrontBirdSkin);
  const std::optional<economy::TypeBranch> look = LookOf(data.type);
  const economy::BranchSkinData* row = economy::BranchSkinDatabase::Of(engine()).GetBranchSkinData(skin);
  if (!look || !row) return;
  const economy::Branch& branch = row->BranchOf(*look);
  // Measured from the stored base and not from the current position, so repeated calls do not add
  // up: base height 1 with offset 0.2 gives 1.2 each time.
  const Vec3 at = baseAnchored + Vec3{branch.offset.x, branch.offset.y, 0};
  if (!branch.viewTemplate.empty()) {
    engine::Object* made = engine().resources().Instantiate(branch.viewTemplate, view);
    // The template's picture is hidden only after this check, so a view that cannot be made leaves
    // the picture as it was.
    if (!made) return;
    made->SetLocalScale(1.0f);
    made->SetLocalPosition({0, 0, 0});
    for (engine::Object* part : picture) part->SetActive(false);
    view->SetLocalPosition(at);
    if (BranchBase* animated = made->GetComponent<BranchBase>()) {
      // The type and branchBase are set before InitPlay, so the view starts with its final branch
      // kind.
      animated->standType = data.type;
      branchBase = animated->RefAs<BranchBase>();
      animated->InitPlay();
    }
    return;
  }
  // An animated skin shown earlier may have switched these parts off.
  for (engine::Object* part : picture) part->SetActive(true);
  // A look whose picture this build does not draw keeps the template's.
  if (!ui::UiSystem::Of(engine()).sprites().Find(branch.icon)) return;
  for (engine::Object* part : picture) {
    // Only the part named by kWoodPart takes the new picture; the template's other parts keep
    // theirs.
    if (auto* sprite = part->GetComponent<render::SpriteRenderer>(); sprite && part->name() == kWoodPart) {
      sprite->sprite = branch.icon;
    }
  }
  view->SetLocalScale(Vec3{branch.scale.x, branch.scale.y, 1});
  view->SetLocalPosition(at);
}

// The bird list is taken by value because the routine is suspended before it reads it. Everything
// up to the wait runs on this; everything after it goes through stand, which is fetched again.
engine::Routine StandingBase::Init(std::vector<int> idBirds, int id) {
  const Ref<StandingBase> self = RefAs<StandingBase>();
  // Must precede SetIcon, which moves the icon away from this position.
  if (engine::Object* view = icon.get()) baseAnchored = view->localPosition();
  SetIcon();
  ID = id;
  birdsOn.clear();
  extrals.clear();

  co_await engine::Wait{0.5};
  StandingBase* stand = self.get();
  Level* lvl = ActiveLevel();
  if (!stand || !lvl) co_return;

  // Birds beyond the number of slots are not spawned.
  const size_t count = std::min(idBirds.size(), stand->slots.size());
  // The empty case is handled apart because size() - 1 would wrap around to a huge unsigned value.
  const size_t last = idBirds.empty() ? 0 : idBirds.size() - 1;
  engine::Resources& resources = stand->engine().resources();
  for (size_t i = 0; i < count; ++i) {
    const int colour = idBirds[i];
    if (colour < 0 || static_cast<size_t>(colour) >= lvl->birdTemplates.size()) {
      engine::Log::Error(engine::Log::Line("Branch ", id + 1, ": no bird template for colour ", colour));
      continue;
    }
    engine::Object* made = resources.Instantiate(lvl->birdTemplates[static_cast<size_t>(colour)], lvl->birdParent.get());
    BirdBase* bird = made ? made->GetComponent<BirdBase>() : nullptr;
    if (!bird) continue;
    const Ref<BirdBase> birdRef = bird->RefAs<BirdBase>();
    const SlotTran& slot = stand->slots[i];
    bird->Init(PositionOf(slot.posStart), PositionOf(slot.posTrans), [self, birdRef, isLast = i == last] {
      StandingBase* s = self.get();
      BirdBase* b = birdRef.get();
      if (!s || !b) return;
      b->PerchIn(s->parentBird.get());
      if (isLast) s->Shake();
    });
    // Stacked at once and not on arrival, so birdsOn is filled when the level is told below, while
    // the birds are still on their way.
    stand->birdsOn.push_back(birdRef);
  }
  lvl->CheckAllStandInited();
}

// Walks down from the top until the colour changes. Colours 1, 2, 2 from the bottom give a run of
// two. Without includeLocked, a locked top bird gives an empty run and a locked bird further down
// ends it.
std::vector<BirdBase*> StandingBase::GetBirdSameEnd(bool includeLocked) const {
  std::vector<BirdBase*> run;
  BirdBase* top = TopBird();
  if (!top || (!includeLocked && top->isLockMove())) return run;
  run.push_back(top);
  // Starts at the second bird from the top and stops after index 0 without going below zero; with
  // a single bird the body does not run.
  for (size_t i = birdsOn.size() - 1; i-- > 0;) {
    BirdBase* bird = birdsOn[i].get();
    if (!bird || bird->id != top->id || (!includeLocked && bird->isLockMove())) break;
    run.push_back(bird);
  }
  return run;
}

// The order matters: old outlines are dropped before the new run is lit, or the event would put
// out the new highlight too. A branch with an empty run is not selected here. A locked branch is
// selected but not lit, and OnPointDown then refuses to move birds from it.
void StandingBase::OnChoiceStand() {
  const std::vector<BirdBase*> run = GetBirdSameEnd(true);
  if (run.empty()) return;
  PostDisableOutline();
  if (Level* lvl = level()) lvl->SetStandChosing(this);
  if (isLockStand) return;
  for (BirdBase* bird : run) bird->HightLight();
}

bool StandingBase::CanTap() const {
  // Neither pointer is tested here because OnPointDown checks both before it asks. Levels without
  // obstacles accept taps in any game state.
  const Level* lvl = level();
  const GamePlayController* root = GamePlayController::Instance();
  // Obstacle levels take taps only once the board is playing and every
  // obstacle has finished showing.
  if (lvl->isHasExtral) {
    if (root->state != StateGame::Playing) return false;
    if (ExtralPlayController* extrals = root->extralPlayController.get(); extrals && !extrals->IsExtralsReady()) {
      return false;
    }
  }
  return true;
}

// Three cases follow from the selection: none selects this branch, the same branch deselects it,
// and another branch tries a move from there to here. If that other branch is locked, the tap
// changes no stack.
void StandingBase::OnPointDown() {
  Level* lvl = level();
  GamePlayController* root = GamePlayController::Instance();
  if (!lvl || !root || !CanTap()) return;
  StandingBase* chosen = lvl->standChosing();
  TutorialController* tutorial = ActiveTutorial();
  if (!chosen) {
    OnChoiceStand();
    if (tutorial) tutorial->ActiveTutGamePlay(this);
  } else if (chosen == this) {
    for (BirdBase* bird : GetBirdSameEnd(true)) bird->DisableOutLine();
    lvl->SetStandChosing(nullptr);
    if (tutorial) tutorial->ActiveCanHint(this);
  } else if (!chosen->isLockStand) {
    // The routine has to reach its first wait within this call, since the tutorial call below
    // reads the board after the move.
    StartRoutine(OnCheckBirdChangeStand(chosen->RefAs<StandingBase>()));
  }
  // The move's data is done by now, so the hand points on from the new board.
  if (TutorialController* t = ActiveTutorial()) t->OnClickStand(this);
}

// Example: the source holds colours 1, 2, 2 from the bottom and the target holds one 2, with a
// count of two accepted. firstSlot is 1, the flight lists the source's old top bird first, and the
// target ends with three birds. The undo record notes source slots 2 and 1.
MovePlan StandingBase::MoveData(StandingBase& source) {
  MovePlan plan;
  source.FillBoard(scratchSource_);
  FillBoard(scratchTarget_);
  plan.check = CheckMove(scratchSource_, scratchTarget_);
  if (plan.check.outcome != MoveOutcome::kAccepted) return plan;

  const int k = plan.check.count;
  // Read before the loop below adds birds; afterwards it would point past the new ones.
  plan.firstSlot = birdCount();
  // TopRun works on the scratch copy taken before the move, so it still sees the full run.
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
    // The source has already lost the bird here, so its count equals the slot index the bird stood
    // in.
    record.data.push_back({std::move(bird), sourceRef, source.birdCount(), targetRef, 0});
  }
  ReturnController* undo = returnController();
  // Must come before SetSaveStandSuccess, which pops the newest record to extend it. In the other
  // order it would pop and alter an earlier move.
  if (undo) undo->AddStack(std::move(record));
  if (Level* lvl = level()) lvl->SetStandChosing(nullptr);
  // Raised for the whole move, however many birds fly; CheckStandSuccess releases it after the
  // last arrival.
  if (undo) undo->SetIsLockReturn(true);
  SetSaveStandSuccess();
  if (ExtralPlayController* extrals = ActiveExtrals()) {
    if (IsStandSuccess()) {
      extrals->CheckExtrals(TopBird(), this, true);
    } else {
      extrals->CheckExtrals(nullptr, this, false);
    }
  }
  return plan;
}

engine::Routine StandingBase::OnCheckBirdChangeStand(Ref<StandingBase> currentStand) {
  StandingBase* source = currentStand.get();
  if (!source) co_return;
  Level* lvl = level();
  // Nothing may wait before this call, or a second tap could act on stacks that do not yet show
  // this move.
  MovePlan plan = MoveData(*source);
  switch (plan.check.outcome) {
    case MoveOutcome::kTargetFull:
      // Selected explicitly because OnChoiceStand returns early when the top run is empty.
      if (lvl) lvl->SetStandChosing(this);
      OnChoiceStand();
      if (TutorialController* tutorial = ActiveTutorial()) tutorial->ActiveCanHint(this);
      co_return;
    case MoveOutcome::kRefused:
      ErrorSortHandle();
      // Comes after ErrorSortHandle, which lights this branch's run: the branch stays selected but
      // shows no outlines.
      if (plan.check.dropOutlines) PostDisableOutline();
      co_return;
    case MoveOutcome::kAccepted:
      break;
  }

  const Ref<StandingBase> self = RefAs<StandingBase>();
  const size_t k = plan.flight.size();
  for (size_t i = 0; i < k; ++i) {
    StandingBase* target = self.get();
    if (!target) co_return;
    BirdBase* bird = plan.flight[i].get();
    // With firstSlot 1 and two birds, the flights go to slots 1 and 2. The branch's current count
    // cannot be used, since it already includes the moved birds.
    const size_t slotIndex = static_cast<size_t>(plan.firstSlot) + i;
    if (bird && slotIndex < target->slots.size()) {
      const SlotTran& slot = target->slots[slotIndex];
      const bool isLast = i + 1 == k;
      const Ref<BirdBase> birdRef = plan.flight[i];
      // Only the last bird's callback carries the flight list and does the closing work for the
      // whole move; the others just perch.
      auto arrive = [self, birdRef, isLast, wholeRun = plan.wholeRun,
                     flight = isLast ? plan.flight : std::vector<Ref<BirdBase>>{}] {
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
        if (wholeRun) {
          if (TutorialController* tutorial = ActiveTutorial()) tutorial->ActiveCanStandEmpty(t);
        }
      };
      bird->FlyCome(PositionOf(slot.posMiddle), PositionOf(slot.posTrans), std::move(arrive), target);
    }
    // Three birds start at 0, 0.08 and 0.16 seconds; nothing waits after the last.
    if (i + 1 < k) co_await engine::Wait{kBirdGap};
  }
}

bool StandingBase::AllBirdOnGround(const std::vector<Ref<BirdBase>>& birds) const {
  return std::all_of(birds.begin(), birds.end(), [](const Ref<BirdBase>& ref) {
    const BirdBase* bird = ref.get();
    // A bird that no longer exists counts as landed, otherwise the wait in FlyOffWhenPerched would
    // not end.
    return !bird || bird->onGround;
  });
}

bool StandingBase::IsStandSuccess() const {
  BoardStand board;
  board.birds.reserve(birdsOn.size());
  FillBoard(board);
  // The qualifier is needed: without it the name finds this member function and not the board
  // rule.
  return puzzle::IsStandSuccess(board);
}

void StandingBase::SetSaveStandSuccess() {
  const bool complete = IsStandSuccess();
  // Set for every move, complete or not. CheckStandSuccess clears it for an incomplete branch; for
  // a completed one it holds until AllBirdFly is done.
  isLockStand = true;
  if (!complete) return;
  ReturnController* undo = returnController();
  if (!undo) return;
  // Undoing a completing move also rebuilds the branch it completed.
  DataReturn record = undo->PopStack();
  const Ref<StandingBase> self = RefAs<StandingBase>();
  // Suppose two birds join two others and complete the branch. Slots 3 and 2 hold the moved birds,
  // which the record already sends back to their source, so they are skipped; slots 1 and 0 are
  // added as birds of this branch. The slot counts down in the loop header so that skipped birds
  // are counted too.
  int slot = birdCount() - 1;
  for (auto it = birdsOn.rbegin(); it != birdsOn.rend(); ++it, --slot) {
    const BirdBase* bird = it->get();
    if (!bird || ReturnController::IsHasBirdInSaveElement(bird->object().id(), record)) continue;
    record.data.push_back({*it, self, slot, {}, 0});
  }
  undo->AddStack(std::move(record));
}

engine::Routine StandingBase::CheckStandSuccess() {
  const Ref<StandingBase> self = RefAs<StandingBase>();
  // An incomplete branch becomes usable at the last landing, without waiting for the delay below.
  if (!IsStandSuccess()) isLockStand = false;
  if (TutorialController* tutorial = ActiveTutorial()) tutorial->ActiveHintReturnBtn();
  co_await engine::Wait{kCompleteDelay};
  StandingBase* stand = self.get();
  if (!stand) co_return;
  ReturnController* undo = stand->returnController();
  // Copied top first before the stack is cleared, so the fly-off still has its birds while the
  // branch already counts as empty for new moves.
  std::vector<Ref<BirdBase>> birds(stand->birdsOn.rbegin(), stand->birdsOn.rend());
  if (stand->IsStandSuccess()) {
    // The birds stay on screen until they fly off.
    stand->birdsOn.clear();
    // Raised before the release below, so the lock does not drop between the two stages. A
    // completing move counts 1, then 2 here, 1 after the release and 0 once AllBirdFly lets go.
    if (undo) undo->SetIsLockReturn(true);
    stand->StartRoutine(stand->FlyOffWhenPerched(std::move(birds)));
  }
  Level* lvl = ActiveLevel();
  // A won level keeps its undo lock, so the finished board cannot be taken back.
  if (undo && lvl && !lvl->IsWin()) undo->SetIsLockReturn(false);
}

engine::Routine StandingBase::FlyOffWhenPerched(std::vector<Ref<BirdBase>> birds) {
  // A named awaiter: g++ 12 destroys a capturing temporary in a co_await twice.
  engine::WaitUntil perched{[this, &birds] { return AllBirdOnGround(birds); }};
  co_await perched;
  // AllBirdFly gets its own copy of the list. The score is added as the birds start to leave, not
  // when they are gone.
  StartRoutine(AllBirdFly(birds));
  if (TutorialController* tutorial = ActiveTutorial()) tutorial->ActiveCanHint(this);
  if (GamePlayController* root = GamePlayController::Instance()) {
    if (ScoreControllerBase* score = root->scoreController.get()) score->AddScore();
  }
}

engine::Routine StandingBase::AllBirdFly(std::vector<Ref<BirdBase>> birds) {
  const Ref<StandingBase> self = RefAs<StandingBase>();
  shell::Helper::DisruptiveList(birds);
  for (size_t i = 0; i < birds.size(); ++i) {
    if (BirdBase* bird = birds[i].get()) {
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
    // Also waits after the last bird: four birds take between 0.16 and 0.32 seconds before the
    // branch unlocks.
    co_await engine::Wait{engine::Random::Range(kFlyOffGapMin, kFlyOffGapMax)};
  }
  StandingBase* stand = self.get();
  Level* lvl = ActiveLevel();
  if (!stand || !lvl) co_return;
  stand->isLockStand = false;
  if (!lvl->IsWin()) {
    if (ReturnController* undo = stand->returnController()) undo->SetIsLockReturn(false);
  }
  PlaySingle(stand->completeStandClip);
  if (shell::UseProfile::Current().OnVibration()) device::Device::Current().Vibrate(device::HapticType::kSelection);
  if (lvl->IsWin()) {
    if (TutorialController* tutorial = ActiveTutorial()) tutorial->OnWinLevel();
  }
  co_await engine::Wait{kWinCheckDelay};
  // The level is fetched again because the scene may have changed during the delay. The check runs
  // after each completed branch, and CheckPassLevel decides what follows.
  if (Level* l = ActiveLevel()) l->CheckPassLevel();
}

void StandingBase::Shake() {
  if (BranchBase* view = branchBase.get(); view && !view->isShakeGrounding) {
    view->PlayAnimationGrounded();
    return;
  }
  if (anim::ClipPlayer* player = animShake.get()) player->Play("animShake");
}

void StandingBase::ErrorSortHandle() {
  // OnChoiceStand does not select an empty branch, so the selection is set here first.
  if (Level* lvl = level()) lvl->SetStandChosing(this);
  OnChoiceStand();
  if (TutorialController* tutorial = ActiveTutorial()) tutorial->ActiveCanHint(this);
}

// Called for both ends of an undone move. With isOldStand false it takes the top bird off,
// whichever bird was passed; with true it puts the given bird on top and flies it to that slot.
// Since both work at the top, the order of the calls decides the order of the stack.
void StandingBase::BackTurn(BirdBase* bird, bool isOldStand) {
  if (!isOldStand) {
    if (!birdsOn.empty()) birdsOn.pop_back();
    return;
  }
  if (!bird) return;
  const Ref<BirdBase> birdRef = bird->RefAs<BirdBase>();
  birdsOn.push_back(birdRef);
  const size_t slotIndex = birdsOn.size() - 1;
  // Without a slot the bird is stacked but not flown, and no undo lock is taken that an arrival
  // would have to release.
  if (slotIndex >= slots.size()) return;
  const SlotTran& slot = slots[slotIndex];
  // One undo count per bird in the air; its arrival takes that count off.
  if (ReturnController* undo = returnController()) undo->SetIsLockReturn(true);
  bird->FlyCome(
      PositionOf(slot.posMiddle), PositionOf(slot.posTrans),
      [self = RefAs<StandingBase>(), birdRef] {
        StandingBase* stand = self.get();
        if (!stand) return;
        // Released before the bird is checked, so the count balances even if the bird has
        // disappeared.
        if (ReturnController* undo = stand->returnController()) undo->SetIsLockReturn(false);
        if (BirdBase* b = birdRef.get()) b->PerchIn(stand->parentBird.get());
      },
      this);
}

}  // namespace puzzle
