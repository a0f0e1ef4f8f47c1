/*
 * Runs the duel board from pooled branches and birds. Init warms the pool, then waits for the
 * match data and asks PvP1Controller for the first wave. SpawnLevel checks a record, places its
 * branches and shows them; each branch then spawns its own birds from its Init routine. A win
 * leads through WinHandle to PassWave. standsInLevel holds the current wave's branches, while
 * lsStanding and lsBird remember what was taken from the pool until ClearPool gives it back.
 */
#include "pvp/board/level_pvp.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/anim/clip_player.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/timing/tween.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/return_controller.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "pvp/match/pvp1_controller.h"
#include "shell/core/helper.h"
#include "shell/core/simple_pool2.h"
#include "shell/profile/use_profile.h"

namespace pvp {

using engine::Ref;
using puzzle::StandConfig;
using puzzle::TypeStand;

namespace {

engine::Vec3 PositionOf(const engine::ObjectRef& ref) {
  // A reference whose object is gone gives the origin.
  const engine::Object* o = ref.get();
  return o ? o->position() : engine::Vec3{};
}

bool IsDuelKind(TypeStand kind) {
  const int k = static_cast<int>(kind);
  return k >= 0 && k < LevelPvP::kDuelStandKinds;
}

}  // namespace

// The cast gives nullptr for a level of another type too, so callers need one null test only.
LevelPvP* ActiveLevelPvP() { return dynamic_cast<LevelPvP*>(puzzle::ActiveLevel()); }

// ---- BirdBasePvP ----

void BirdBasePvP::ResetBird() {
  // Routines and tweens stop before the despawn, or they would go on moving an object that the
  // pool may hand out again. The lock is released in a loop until it reads open, since one release
  // may not be enough.
  StopAllRoutines();
  engine().tweens().KillTarget(&object());
  while (isLockMove()) SetIsLockMove(false);
  isFlying = false;
  isFlyOut = false;
  shell::SimplePool2::Despawn(object());
}

// ---- StandingBasePvP ----

engine::Routine StandingBasePvP::Init(std::vector<int> idBirds, int id) {
  // The routine resumes half a second later, when the branch may be gone, so it goes on through
  // this reference instead of `this`. The colours are taken by value for the same reason: the
  // routine keeps its own copy.
  const Ref<StandingBase> self = RefAs<StandingBase>();
  // A pooled branch keeps the icon place of its first start: a skin moves
  // the icon off it, and would move it further at every reuse.
  if (!wasCount) {
    if (engine::Object* view = icon.get()) baseAnchored = view->localPosition();
    SetIcon();
    wasCount = true;
  }
  ID = id;
  birdsOn.clear();
  extrals.clear();

  co_await engine::Wait{0.5};
  auto* stand = static_cast<StandingBasePvP*>(self.get());
  // Looked up after the wait, because the board can change or vanish meanwhile.
  LevelPvP* lvl = ActiveLevelPvP();
  if (!stand || !lvl) co_return;
  // The smaller of the two sizes keeps slots[i] in range: 3 colours on 4 slots fill slots 0 to 2.
  const size_t count = std::min(idBirds.size(), stand->slots.size());
  for (size_t i = 0; i < count; ++i) {
    BirdBasePvP* bird = lvl->SpawnBird(idBirds[i]);
    if (!bird) continue;
    const Ref<puzzle::BirdBase> birdRef = bird->RefAs<puzzle::BirdBase>();
    const puzzle::SlotTran& slot = stand->slots[i];
    // The callback may outlive the branch or the bird, so it holds references and does nothing
    // when either is gone. The shake is tied to the last index, so it happens once per branch and
    // not once per bird.
    bird->Init(PositionOf(slot.posStart), PositionOf(slot.posTrans), [self, birdRef, isLast = i + 1 == count] {
      StandingBase* s = self.get();
      puzzle::BirdBase* b = birdRef.get();
      if (!s || !b) return;
      b->PerchIn(s->parentBird.get());
      if (isLast) s->Shake();
    });
    stand->birdsOn.push_back(birdRef);
  }
  // Reached for a branch without birds as well, so an empty branch also reports itself.
  lvl->CheckAllStandInited();
}

bool StandingBasePvP::CanTap() const {
  if (PvP1Controller::State().stateMatch != StateMatch::Running) return false;
  if (level()->isHasExtral) {
    const puzzle::ExtralPlayController* extrals = puzzle::GamePlayController::Instance()->extralPlayController.get();
    // A missing obstacle controller does not block taps; only one that is not ready does.
    if (extrals && !extrals->IsExtralsReady()) return false;
  }
  return true;
}

void StandingBasePvP::ShowStand(std::function<void()> onDone) {
  engine::Object& view = object();
  engine().tweens().KillTarget(&view);
  // The current scale is the target, so the branch must already have its laid-out size. A mirrored
  // branch at (-1, 1, 1) shrinks to 0 and grows back to (-1, 1, 1).
  const engine::Vec3 full = view.localScale();
  view.SetLocalScale(0.0f);
  engine::Tween::Scale(&view, full, kShowSeconds).OnComplete(std::move(onDone));
}

void StandingBasePvP::ResetStand(std::function<void()> onDone, bool atOnce) {
  birdsOn.clear();
  // An Init still in its half-second wait would otherwise put new birds on the branch just
  // emptied.
  StopAllRoutines();
  engine::Object& view = object();
  engine().tweens().KillTarget(&view);
  if (anim::ClipPlayer* shake = animShake.get()) shake->Stop();
  isLockStand = false;
  // Mirrored in the right column: the sign of x stays.
  engine::Vec3 one = view.localScale();
  // A branch caught halfway at x = -0.4 goes to -1, one at 0.4 or at 0 goes to 1, so the shrinking
  // starts from full size.
  one = {one.x < 0 ? -1.0f : 1.0f, 1, 1};
  view.SetLocalScale(one);
  // Runs either right away or when the tween ends. By then the object may be gone, but onDone is
  // called all the same.
  auto back = [ref = object().ref(), onDone = std::move(onDone)] {
    if (engine::Object* o = ref.get()) shell::SimplePool2::Despawn(*o);
    if (onDone) onDone();
  };
  if (atOnce) {
    back();
    return;
  }
  engine::Tween::Scale(&view, engine::Vec3{0, 0, 1}, kShowSeconds).OnComplete(std::move(back));
}

// ---- LevelPvP ----

void LevelPvP::Init() {
  standsInLevel.clear();
  SetBirdCounts(0, numBirdInLevel());
  isBirdFlying = true;
  // Read as the campaign reads it; the duel plays the same files either way.
  (void)puzzle::RemoteBool("test_level_cage_boom_ver2", false);
  // Made ahead, so the first wave takes its branches and birds from the pool.
  for (size_t k = 0; k < standTemplates.size() && k < static_cast<size_t>(kDuelStandKinds); ++k) {
    if (engine::Object* made = shell::SimplePool2::Spawn(standTemplates[k])) {
      made->SetParent(rightStandParent.get());
      shell::SimplePool2::Despawn(*made);
    }
  }
  for (const std::string& path : birdTemplates) {
    if (engine::Object* made = shell::SimplePool2::Spawn(path)) {
      made->SetParent(birdParent.get());
      shell::SimplePool2::Despawn(*made);
    }
  }
  isInited = true;
  // Comes last, so that the wave it leads to finds the board and the pool prepared.
  StartRoutine(WaitForMatchData());
}

engine::Routine LevelPvP::WaitForMatchData() {
  engine::WaitUntil ready{[] { return PvP1Controller::State().data.has_value(); }};
  co_await ready;
  // The wait guarantees that `data` holds a value here. The timer is set before the first wave is
  // requested.
  PvP1Controller::State().Timer = PvP1Controller::State().data->timeBattle;
  if (PvP1Controller* match = PvP1Controller::Instance()) match->SpawnWave(false);
}

// The whole record is checked before anything changes, so a bad colour on the last branch still
// leaves the previous counts and configuration untouched. After that the order is counts,
// branches, layout, showing; birds come only once a branch has grown in.
bool LevelPvP::SpawnLevel(const puzzle::LevelConfig& record) {
  for (const StandConfig& entry : record.standConfig) {
    if (!IsDuelKind(entry.standData.type) || static_cast<size_t>(entry.standData.type) >= standTemplates.size()) {
      engine::Log::Error(engine::Log::Line("Duel wave skipped: branch kind ", static_cast<int>(entry.standData.type),
                                           " is not a duel branch"));
      return false;
    }
    for (int colour : entry.idBirds) {
      if (colour < 0 || static_cast<size_t>(colour) >= birdTemplates.size()) {
        engine::Log::Error(engine::Log::Line("Duel wave skipped: no bird template for colour ", colour));
        return false;
      }
    }
  }
  levelConfig = record;
  numStandsInited = 0;
  // A wave is ready when all of its own birds have landed.
  int birds = 0;
  // Branches with 4, 3 and 0 colours make 7 birds to wait for.
  for (const StandConfig& entry : record.standConfig) birds += static_cast<int>(entry.idBirds.size());
  SetBirdCounts(0, birds);
  if (puzzle::GamePlayController* root = puzzle::GamePlayController::Instance()) {
    // A wave without birds has no landing to wait for and is playable at once.
    root->state = birds == 0 ? puzzle::StateGame::Playing : puzzle::StateGame::Loading;
  }
  FitColumns(record);

  std::vector<std::pair<StandingBasePvP*, size_t>> made;
  for (size_t i = 0; i < record.standConfig.size(); ++i) {
    const StandConfig& entry = record.standConfig[i];
    typeStandInLevel = entry.standData.type;
    // A side other than 1 goes left. The empty callback keeps SpawnStand from showing the branch,
    // which has no laid-out scale yet.
    StandingBasePvP* stand = SpawnStand(entry.standData.type, entry.side == 1 ? 1 : -1, {});
    if (!stand) continue;
    standsInLevel.push_back(stand->RefAs<puzzle::StandingBase>());
    // The record index is kept because a branch that fails to spawn leaves a gap: if entry 1 is
    // missing, entry 2 still gets its own colours, id 2 and the name "3".
    made.emplace_back(stand, i);
  }
  // Their places first, so that the appearing scale is the laid-out one.
  LayoutColumns();
  for (const auto& [stand, i] : made) {
    // Runs after the growth, when `record` may no longer exist, so the colours and the index are
    // copied in.
    stand->ShowStand([ref = stand->RefAs<StandingBasePvP>(), ids = record.standConfig[i].idBirds, i = i] {
      StandingBasePvP* s = ref.get();
      if (!s) return;
      s->object().SetName(std::to_string(i + 1));
      s->StartRoutine(s->Init(ids, static_cast<int>(i)));
    });
  }
  if (const auto& log = puzzle::LevelLogs().logStartLevel) log(shell::UseProfile::Current().CurrentLevelPlay());
  StartRoutine(shell::Helper::StartAction(
      [] {
        if (puzzle::TutorialController* tutorial = puzzle::ActiveTutorial()) tutorial->Init();
      },
      kTutorialDelay));
  isHasExtral = !record.extralsConfig.empty();
  return true;
}

StandingBasePvP* LevelPvP::SpawnStand(TypeStand kind, int side, std::function<void(StandingBasePvP*)> onDone) {
  const size_t k = static_cast<size_t>(kind);
  if (!IsDuelKind(kind) || k >= standTemplates.size()) return nullptr;
  engine::Object* made = shell::SimplePool2::Spawn(standTemplates[k]);
  StandingBasePvP* stand = made ? made->GetComponent<StandingBasePvP>() : nullptr;
  if (!stand) return nullptr;
  made->SetParent((side == 1 ? rightStandParent : leftStandParent).get());
  made->SetLocalPosition({0, 0, 0});
  // A returned branch shrank to nothing; the column turns it to its side.
  made->SetLocalScale(1.0f);
  // The pool hands members back in its own order; the column lists its
  // children in the order they came.
  made->SetAsLastSibling();
  const Ref<StandingBasePvP> ref = stand->RefAs<StandingBasePvP>();
  // ResetLevel sends branches back to the pool without taking them off this list, so the same
  // object can be handed out while still listed. The search keeps it there once.
  if (std::find(lsStanding.begin(), lsStanding.end(), ref) == lsStanding.end()) lsStanding.push_back(ref);
  // With a callback the branch is shown here, and the callback gets nullptr if the branch has gone
  // by then. Without one, showing is left to the caller.
  if (onDone) stand->ShowStand([ref, onDone = std::move(onDone)] { onDone(ref.get()); });
  return stand;
}

BirdBasePvP* LevelPvP::SpawnBird(int colourId) {
  // The colour is the index into birdTemplates; one out of range gives nullptr, and the branch's
  // Init leaves that slot empty.
  if (colourId < 0 || static_cast<size_t>(colourId) >= birdTemplates.size()) return nullptr;
  engine::Object* made = shell::SimplePool2::Spawn(birdTemplates[static_cast<size_t>(colourId)]);
  BirdBasePvP* bird = made ? made->GetComponent<BirdBasePvP>() : nullptr;
  if (!bird) return nullptr;
  made->SetParent(birdParent.get());
  made->SetLocalScale(1.0f);
  lsBird.push_back(bird->RefAs<BirdBasePvP>());
  return bird;
}

void LevelPvP::Win() {
  if (puzzle::GamePlayController* root = puzzle::GamePlayController::Instance()) root->state = puzzle::StateGame::Win;
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetCurrentLevelPlay(profile.CurrentLevel());
  StartRoutine(WinHandle());
}

engine::Routine LevelPvP::WinHandle() {
  isBirdFlying = true;
  co_await engine::Wait{kPassWaveDelay};
  // The won wave's obstacles go before PassWave, which may lay out the next wave.
  if (puzzle::ExtralPlayController* extrals = puzzle::ActiveExtrals()) extrals->DestroyAllExtral();
  numStandsInited = 0;
  if (PvP1Controller* match = PvP1Controller::Instance()) match->PassWave();
}

void LevelPvP::ResetLevel() {
  for (const Ref<puzzle::StandingBase>& ref : standsInLevel) {
    // Only branches go back here, each with its shrinking animation; their birds stay in lsBird
    // until ClearPool.
    if (auto* stand = dynamic_cast<StandingBasePvP*>(ref.get())) stand->ResetStand({});
  }
  SetBirdCounts(numBirdCount(), 0);
  standsInLevel.clear();
  if (puzzle::GamePlayController* root = puzzle::GamePlayController::Instance()) {
    if (puzzle::ReturnController* undo = root->returnController.get()) undo->ResetReturn();
  }
}

// Birds are returned on every call, branches only on a full clear.
void LevelPvP::ClearPool(bool isClearStand) {
  for (const Ref<BirdBasePvP>& ref : lsBird) {
    if (BirdBasePvP* bird = ref.get()) {
      bird->ResetBird();
      bird->isMoveRandom = false;
    }
  }
  lsBird.clear();
  if (!isClearStand) return;
  for (const Ref<StandingBasePvP>& ref : lsStanding) {
    StandingBasePvP* stand = ref.get();
    // An inactive branch is already back in the pool. One still shrinking is active: ResetStand
    // kills that tween and returns it at once.
    if (stand && stand->object().activeSelf()) stand->ResetStand({}, true);
  }
  lsStanding.clear();
}

}  // namespace pvp
