/*
 * Creates a level's obstacles, passes the player's moves on to them and reports to the screen when
 * they are beaten. SpawnExtrals builds them from records and AppearExtral starts their shows; from
 * then on they are in state Life and react to CheckExtrals and ReturnExtrals. An obstacle that
 * ends sets its state first and then calls PlayAnimEnd, whose base version has the controller go
 * through the whole list. The list holds references that may have gone empty, so the loops test
 * each one before use.
 */
#include "puzzle/obstacles/extral_play_controller.h"

#include <algorithm>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/obstacles/extral_flights.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/tutorial/tutorial_controller.h"

namespace puzzle {

// Null while there is no game root, so callers have to check.
ExtralPlayController* ActiveExtrals() {
  GamePlayController* root = GamePlayController::Instance();
  return root ? root->extralPlayController.get() : nullptr;
}

// birdsOn runs from the bottom up, so the top bird is the last: with 4 birds, fromTop 1 reads
// index 2. A branch or position out of range gives null.
BirdBase* ExtralBirdAt(int stand, int fromTop) {
  Level* lvl = ActiveLevel();
  if (!lvl || stand < 0 || static_cast<size_t>(stand) >= lvl->standsInLevel.size()) return nullptr;
  const StandingBase* branch = lvl->standsInLevel[static_cast<size_t>(stand)].get();
  if (!branch || fromTop < 0 || fromTop >= branch->birdCount()) return nullptr;
  return branch->birdsOn[static_cast<size_t>(branch->birdCount() - 1 - fromTop)].get();
}

// Goes through the branches in order and through each from the top down. If several birds share
// the colour, the topmost one on the first such branch is taken.
BirdBase* FindExtralBirdOfColour(int colour) {
  Level* lvl = ActiveLevel();
  if (!lvl) return nullptr;
  for (const auto& ref : lvl->standsInLevel) {
    const StandingBase* branch = ref.get();
    if (!branch) continue;
    for (auto it = branch->birdsOn.rbegin(); it != branch->birdsOn.rend(); ++it) {
      BirdBase* bird = it->get();
      if (bird && bird->id == colour) return bird;
    }
  }
  return nullptr;
}

// ---- ExtralPlayBase ----

void ExtralPlayBase::Init(const ExtralPlayData& record, int index) {
  data = record;
  id = index;
  state = StateExtral::Appear;
}

void ExtralPlayBase::ApearExtral() { PlayAnimAppear(); }

// Records the result only; it neither plays the end nor informs the controller.
void ExtralPlayBase::EndExtral(bool isDone) { state = isDone ? StateExtral::Success : StateExtral::Fail; }

void ExtralPlayBase::DestroyExtrals() {
  // Has to be set before PlayAnimEnd, because the controller's check reads the state during that
  // call.
  state = StateExtral::Success;
  PlayAnimEnd();
}

// Life begins with the show, not after it: moves reach the obstacle while it is still appearing,
// and isReady tells when the show is over.
void ExtralPlayBase::PlayAnimAppear() { state = StateExtral::Life; }

void ExtralPlayBase::PlayAnimEnd() {
  if (ExtralPlayController* manager = controller()) manager->CheckAllExtralSuccess();
}

void ExtralPlayBase::CheckExtral(BirdBase* bird, StandingBase* stand, bool isFlyOut) {
  if (state == StateExtral::Life) CheckExtralHandle(bird, stand, isFlyOut);
}

void ExtralPlayBase::ReturnExtral() {
  if (state == StateExtral::Life) ReturnExtralHandle();
}

void ExtralPlayBase::OnFrame() {
  if (state != StateExtral::Life) return;
  // The first touch after an introduction panel showed fades it out.
  if (engine().input().pointerDownThisFrame()) {
    if (TutorialController* tutorial = ActiveTutorial()) tutorial->DeActiveTutExtral(true);
  }
  OnUpdate();
}

// Stops the routines so that none goes on working with an obstacle that has been taken away.
void ExtralPlayBase::OnRemoved() {
  StopRoutine(m_ExtralSuccess);
  StopAllRoutines();
}

// Keeps a single success routine: a later one replaces the one still waiting.
void ExtralPlayBase::StartSuccess(engine::Routine routine) {
  StopRoutine(m_ExtralSuccess);
  m_ExtralSuccess = StartRoutine(std::move(routine));
}

// Called by obstacles at the end of their show. Outside the campaign it returns at once, with no
// introduction panel and no destroy button.
void ExtralPlayBase::AnnounceShown(bool hintLockedBird) {
  if (CurrentModeGame() != ModeGame::Campaign) return;
  if (TutorialController* tutorial = ActiveTutorial()) {
    tutorial->ActiveTutExtral(data.type);
    if (hintLockedBird) tutorial->ActiveHintLockBird();
  }
  if (ExtralPlayController* manager = controller()) manager->InitDestroyExtralButton(data.type, this);
}

// The shared opening rule: a group of the given colour must have flown off. Success is set at once
// so that later moves are ignored, while the end itself waits until the opener has left the board.
void ExtralPlayBase::OpenOnCompletedColour(BirdBase* bird, bool isFlyOut, int colour, engine::Ref<BirdBase> opener) {
  if (!isFlyOut || !bird || bird->id != colour) return;
  state = StateExtral::Success;
  StartSuccess(EndOnceFlownOff(std::move(opener)));
  if (TutorialController* tutorial = ActiveTutorial()) tutorial->DoneTutExtral();
}

engine::Routine ExtralPlayBase::EndOnceFlownOff(engine::Ref<BirdBase> bird) {
  engine::Routine off = WaitFlownOff(std::move(bird));
  co_await off;
  // Virtual, so the obstacle's own end runs here. An empty reference passes the wait above.
  PlayAnimEnd();
}

ExtralPlayController* ExtralPlayBase::controller() const { return ActiveExtrals(); }

// ---- ExtralPlayController ----

void ExtralPlayController::Init() {
  // Only forgets the obstacles; DestroyAllExtral is the call that also resets them.
  extralInGame.clear();
  extralsInited.clear();
  isSpawnedExtral = false;
}

const ExtralTemplate* ExtralPlayController::TemplateOf(ExtralPlayType type) const {
  for (const ExtralTemplate& entry : extralTemplates) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

// Builds one obstacle per record and skips records whose place, template or component is missing.
// The guard closes only when AppearExtral has run, so call this once before it. Obstacles are set
// up in record order, and one Init may change what the next one sees: an egg hides its bird's
// colour from later searches by colour.
void ExtralPlayController::SpawnExtrals(const std::vector<ExtralPlayData>& records) {
  if (isSpawnedExtral) return;
  Level* lvl = ActiveLevel();
  for (size_t i = 0; i < records.size(); ++i) {
    const ExtralPlayData& record = records[i];
    const ExtralPositionData& at = record.positionData;
    engine::Object* parent = &object();
    StandingBase* stand = nullptr;
    BirdBase* bird = nullptr;
    if (at.posType != ExtralPlayPosition::InGamePlay) {
      if (!lvl || at.indexStand < 0 || static_cast<size_t>(at.indexStand) >= lvl->standsInLevel.size()) continue;
      stand = lvl->standsInLevel[static_cast<size_t>(at.indexStand)].get();
      if (!stand) continue;
      parent = &stand->object();
      if (at.posType == ExtralPlayPosition::InBird) {
        // indexBird counts from the top: with 4 birds, 0 reads index 3, while 5 gives -2 and the
        // record is skipped.
        const int fromBottom = stand->birdCount() - 1 - at.indexBird;
        if (at.indexBird < 0 || fromBottom < 0) continue;
        bird = stand->birdsOn[static_cast<size_t>(fromBottom)].get();
        if (!bird) continue;
        parent = &bird->object();
        // An obstacle on a bird is listed with the bird only, not with the branch as well.
        stand = nullptr;
      }
    }
    const ExtralTemplate* recipe = TemplateOf(record.type);
    if (!recipe) continue;
    engine::Object* made = engine().resources().Instantiate(recipe->path, parent);
    ExtralPlayBase* obstacle = made ? made->GetComponent<ExtralPlayBase>() : nullptr;
    if (!obstacle) {
      // An instance without an obstacle component would otherwise stay on the board with nothing
      // to control it.
      if (made) made->DestroyNow();
      continue;
    }
    if (bird) {
      // The parent must be known before Init, where the egg already locks and recolours its bird.
      obstacle->birdParent = bird->RefAs<BirdBase>();
      bird->extrals.push_back(made->ref());
    }
    if (stand) {
      obstacle->standParent = stand->RefAs<StandingBase>();
      stand->extrals.push_back(made->ref());
    }
    made->SetLocalPosition(at.localPosition);
    // The id is the place in the records, not in extralInGame: if record 1 of three is skipped,
    // the ids are 0 and 2.
    obstacle->Init(record, static_cast<int>(i));
    extralInGame.push_back(obstacle->RefAs<ExtralPlayBase>());
  }
}

void ExtralPlayController::AppearExtral() {
  if (isSpawnedExtral) return;
  for (const auto& ref : extralInGame) {
    if (ExtralPlayBase* obstacle = ref.get()) obstacle->ApearExtral();
  }
  // From here until Init or DestroyAllExtral, neither spawning nor appearing runs again.
  isSpawnedExtral = true;
}

// Obstacles that are gone do not hold the answer back, and a level without obstacles is ready at
// once.
bool ExtralPlayController::IsExtralsReady() const {
  return std::all_of(extralInGame.begin(), extralInGame.end(), [](const engine::Ref<ExtralPlayBase>& ref) {
    const ExtralPlayBase* obstacle = ref.get();
    return !obstacle || obstacle->isReady;
  });
}

// Differs from the success check: an egg whose state is already Success counts as unsettled until
// its bird is free.
bool ExtralPlayController::IsExtralsSettled() const {
  return std::none_of(extralInGame.begin(), extralInGame.end(), [](const engine::Ref<ExtralPlayBase>& ref) {
    const ExtralPlayBase* obstacle = ref.get();
    return obstacle && obstacle->IsOpening();
  });
}

void ExtralPlayController::CheckExtrals(BirdBase* bird, StandingBase* stand, bool isFlyOut) {
  // A copy: an obstacle's reaction may end the level and clear the list.
  const std::vector<engine::Ref<ExtralPlayBase>> live = extralInGame;
  for (const auto& ref : live) {
    ExtralPlayBase* obstacle = ref.get();
    // The state is read at each obstacle's turn, so one that was ended earlier in this same loop
    // is left out.
    if (obstacle && obstacle->state == StateExtral::Life) obstacle->CheckExtralHandle(bird, stand, isFlyOut);
  }
}

void ExtralPlayController::ReturnExtrals() {
  for (const auto& ref : extralInGame) {
    ExtralPlayBase* obstacle = ref.get();
    if (obstacle && obstacle->state == StateExtral::Life) obstacle->ReturnExtralHandle();
  }
}

// Unlike the two calls above, this one reaches obstacles in whatever state they are.
void ExtralPlayController::ReAppearExtrals(int idBird, int idStand) {
  for (const auto& ref : extralInGame) {
    if (ExtralPlayBase* obstacle = ref.get()) obstacle->ReAppearExtral(idBird, idStand);
  }
}

// Returns plain pointers, meant for use at once and not for keeping.
std::vector<ExtralPlayBase*> ExtralPlayController::OfType(ExtralPlayType type) const {
  std::vector<ExtralPlayBase*> out;
  for (const auto& ref : extralInGame) {
    ExtralPlayBase* obstacle = ref.get();
    if (obstacle && obstacle->data.type == type) out.push_back(obstacle);
  }
  return out;
}

void ExtralPlayController::DestroyExtral(ExtralPlayType type) {
  // Obstacles already finished are passed over: their end has played once.
  for (ExtralPlayBase* obstacle : OfType(type)) {
    if (obstacle->state == StateExtral::Success || obstacle->state == StateExtral::Fail) continue;
    obstacle->DestroyExtrals();
  }
}

void ExtralPlayController::DestroyAllExtral() {
  // The list is moved out first, so code reached from ResetExtral finds it empty. The clear below
  // makes that certain, as a moved-from vector has no guaranteed content.
  const std::vector<engine::Ref<ExtralPlayBase>> all = std::move(extralInGame);
  extralInGame.clear();
  for (const auto& ref : all) {
    if (ExtralPlayBase* obstacle = ref.get()) obstacle->ResetExtral();
  }
  extralsInited.clear();
  // Opens the way for SpawnExtrals to build the next set.
  isSpawnedExtral = false;
}

// One button serves a whole type. The first obstacle shown creates it and later ones are only
// added to the type's list, so three eggs give one button.
void ExtralPlayController::InitDestroyExtralButton(ExtralPlayType type, ExtralPlayBase* obstacle) {
  if (!obstacle) return;
  auto found = extralsInited.find(type);
  if (found != extralsInited.end()) {
    found->second.push_back(obstacle->RefAs<ExtralPlayBase>());
    return;
  }
  extralsInited[type] = {obstacle->RefAs<ExtralPlayBase>()};
  if (!screen.initExtral) return;
  // The button may outlive the controller, so it holds a reference and does nothing once that is
  // empty.
  screen.initExtral(type, obstacle->iconItem, [self = RefAs<ExtralPlayController>(), type] {
    if (ExtralPlayController* manager = self.get()) manager->DestroyExtral(type);
  });
}

// Also true when no obstacle of the type is left.
bool ExtralPlayController::CheckAllExtralSameTypeSuccess(ExtralPlayType type) const {
  for (const ExtralPlayBase* obstacle : OfType(type)) {
    if (obstacle->state != StateExtral::Success) return false;
  }
  return true;
}

// Goes through the whole list each time an obstacle ends. A type is reported once for each of its
// obstacles, so two finished eggs mean two calls in one pass, and again in later passes. A failed
// obstacle keeps allDone false, while an empty list counts as all done.
void ExtralPlayController::CheckAllExtralSuccess() {
  bool allDone = true;
  for (const auto& ref : extralInGame) {
    const ExtralPlayBase* obstacle = ref.get();
    if (!obstacle) continue;
    if (obstacle->state != StateExtral::Success) {
      allDone = false;
      continue;
    }
    if (CheckAllExtralSameTypeSuccess(obstacle->data.type) && screen.handleCompleteExtral) {
      screen.handleCompleteExtral(obstacle->data.type);
    }
  }
  if (!allDone) return;
  if (screen.extralSuccess) screen.extralSuccess();
  if (screen.activeExtral) screen.activeExtral(false);
}

// Resets the obstacles but keeps the list and the spawned flag, so SpawnExtrals stays closed after
// AppearExtral has run; DestroyAllExtral clears both.
void ExtralPlayController::ResetExtra() {
  for (const auto& ref : extralInGame) {
    if (ExtralPlayBase* obstacle = ref.get()) obstacle->ResetExtral();
  }
}

}  // namespace puzzle
