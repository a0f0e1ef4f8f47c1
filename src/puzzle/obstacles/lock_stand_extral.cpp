/*
 * Shuts a branch behind bars and frees its birds once the keys are spent. Init turns the record's
 * value pairs into key and padlock entries, puts a move lock on the branch's birds and hides the
 * views; Appear then shows the prison and sends the keys to their birds. A completed colour enters
 * through CheckExtralHandle, which spends one key and runs ExtralHandle, FlyKey and, for the last
 * key, FadeOut and Open. PlayAnimEnd sends the keys left over down the same path. Both routes
 * share the used flags and numLocked, so these are updated before a flight starts.
 */
#include "puzzle/obstacles/lock_stand_extral.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/obstacles/extral_flights.h"
#include "puzzle/obstacles/extral_token.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/tutorial/tutorial_controller.h"

namespace puzzle {

namespace {

void SetActive(const engine::ObjectRef& ref, bool active) {
  if (engine::Object* o = ref.get()) o->SetActive(active);
}

// The j-th padlock's look ("skin-<j>") in the colour of its key, so each
// padlock shows which key opens it.
// Between two padlocks side by side, world units.
constexpr float kPadlockGap = 0.4f;

// Builds a fresh skin instead of editing the shared skeleton data. The look is copied in when the
// data has it, and the primary colour is set either way. The number counts from 1, so entry 0 asks
// for skin-1.
anim::Skin PadlockSkin(const anim::SkeletonAnimation& padlock, size_t j, const BirdBase& keyBird) {
  anim::Skin skin("new-skin");
  if (const anim::Skin* look = padlock.skeleton().data().FindSkin("skin-" + std::to_string(j))) skin.AddSkin(*look);
  skin.primary = DrawnColourOf(keyBird);
  return skin;
}

// Starts the tween and returns at once; callers wait kDoorSeconds themselves before their next
// step.
void SetDoor(const PrisonLockStand& view, float y, float seconds) {
  if (engine::Object* door = view.doorObj.get()) engine::Tween::LocalMoveY(door, y, seconds);
}

// Null when the back is gone or carries no fade group, so the caller tests the result.
SpriteFadeGroup* BackFade(const PrisonLockStand& view) {
  engine::Object* back = view.behideObj.get();
  return back ? back->GetComponent<SpriteFadeGroup>() : nullptr;
}

}  // namespace

// Kinds other than Slot_4 and Slot_5 share prison_6. The result is null when that view is not set,
// and callers must check it.
PrisonLockStand* LockStandExtral::PrisonFor(TypeStand kind) const {
  switch (kind) {
    case TypeStand::Slot_4: return prison_4.get();
    case TypeStand::Slot_5: return prison_5.get();
    default: return prison_6.get();
  }
}

void LockStandExtral::Init(const ExtralPlayData& record, int index) {
  ExtralPlayBase::Init(record, index);
  // Each view is made in its branch's own units.
  object().SetLocalPosition({});
  const Level* lvl = ActiveLevel();
  PrisonLockStand* view = PrisonFor(lvl ? lvl->typeStandInLevel : TypeStand::Slot_4);
  currentPrison = view ? view->RefAs<PrisonLockStand>() : engine::Ref<PrisonLockStand>{};
  const auto& values = record.extralValues;
  const size_t keys = values.size() / 2;
  engine::Resources& resources = engine().resources();
  // Values are read in pairs and handed over second value first. The i + 1 bound drops an odd
  // value at the end, so five values give two pairs. A pair that finds no bird adds no key and is
  // not counted in totalLocked.
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    BirdBase* keyBird = ExtralBirdAt(ExtralValueAsInt(values[i + 1]), ExtralValueAsInt(values[i]));
    if (!keyBird) continue;
    KeyElement element;
    element.id = keyBird->id;
    element.birdHasKey = keyBird->RefAs<BirdBase>();
    // Counts the entries already stored, not the pairs read, so a skipped pair uses up no key
    // template and no padlock skin.
    const size_t j = keyElements.size();
    const std::string* keyTemplate = j < keyTemplates.size() ? &keyTemplates[j] : nullptr;
    if (engine::Object* key = keyTemplate ? resources.Instantiate(*keyTemplate, &keyBird->object()) : nullptr) {
      key->SetLocalPosition(kKeyOffset);
      if (auto* token = key->GetComponent<ExtralToken>()) token->DressAs(*keyBird);
      key->SetActive(false);
      element.key = key->ref();
    }
    engine::Object* holder = view && view->parentLock ? view->parentLock.get() : &object();
    // With three keys the padlocks stand at -0.4, 0 and 0.4: entry 0 gives (0 - 1) * 0.4.
    if (engine::Object* lock = lockTemplate.empty() ? nullptr : resources.Instantiate(lockTemplate, holder)) {
      // Side by side on the holder, centred.
      lock->SetLocalPosition({(static_cast<float>(j) - static_cast<float>(keys - 1) * 0.5f) * kPadlockGap, 0, 0});
      if (auto* ske = lock->GetComponentInChildren<anim::SkeletonAnimation>(true); ske && ske->valid()) {
        ske->skeleton().SetSkin(PadlockSkin(*ske, j + 1, *keyBird));
      }
      lock->SetActive(false);
      element.lockObj = lock->ref();
    }
    keyElements.push_back(std::move(element));
    ++totalLocked;
  }
  // A prison without a key could never open; it locks nothing.
  if (StandingBase* stand = standParent.get(); stand && totalLocked > 0) {
    // Adds one to each bird's lock count, which Open takes off again. Another obstacle can hold a
    // lock on the same bird, so the two calls must stay paired.
    for (const auto& ref : stand->birdsOn) {
      if (BirdBase* bird = ref.get()) bird->SetIsLockMove(true);
    }
  }
  SetActive(body, false);
  // All three views are hidden, the chosen one included; Appear switches that one on again.
  for (const engine::Ref<PrisonLockStand>* each : {&prison_4, &prison_5, &prison_6}) {
    if (PrisonLockStand* v = each->get()) {
      SetActive(v->body, false);
      v->object().SetActive(false);
    }
  }
}

void LockStandExtral::PlayAnimAppear() {
  ExtralPlayBase::PlayAnimAppear();
  StartRoutine(Appear());
}

engine::Routine LockStandExtral::Appear() {
  // An empty branch, or one that is gone, ends the wait at once, as there is no landing to wait
  // for.
  engine::WaitUntil grounded{[this] {
    const StandingBase* stand = standParent.get();
    const BirdBase* top = stand ? stand->TopBird() : nullptr;
    return !top || top->onGround;
  }};
  co_await grounded;
  SetActive(body, true);
  if (PrisonLockStand* view = currentPrison.get()) {
    view->object().SetActive(true);
    SetActive(view->body, true);
    // The back goes under the branch, drawn behind its birds.
    if (engine::Object* back = view->behideObj.get(); back && standParent) {
      back->SetParent(&standParent->object(), true);
      back->SetAsFirstSibling();
    }
    if (SpriteFadeGroup* front = view->canvasGruop.get()) {
      front->SetAlpha(0);
      front->FadeTo(1, kFadeInSeconds);
    }
    co_await engine::Wait{kFadeInSeconds};
    // The view is looked up again after the wait because its handle may have emptied in the
    // meantime.
    if (PrisonLockStand* shown = currentPrison.get()) SetDoor(*shown, shown->doorShut, kDoorSeconds);
    co_await engine::Wait{kDoorSeconds};
  }
  PlayCage(cageLockClip);
  std::vector<TokenLeg> legs;
  for (KeyElement& element : keyElements) {
    if (engine::Object* lock = element.lockObj.get()) {
      lock->SetActive(true);
      if (auto* ske = lock->GetComponentInChildren<anim::SkeletonAnimation>(true); ske && ske->valid()) {
        ske->state().SetAnimation(0, "start", false);
      }
    }
    legs.push_back({element.key, element.birdHasKey});
  }
  const TokenFlight flight =
      TokenFlight::Chiming(FlightLayer::kObstacles, false, kKeyOffset, keyAppearClip, keySource);
  engine::Routine toKeyBirds = FlyTokensToOpeners(std::move(legs), flight);
  co_await toKeyBirds;
  AnnounceShown(true);
  isReady = true;
  if (totalLocked == 0) {
    state = StateExtral::Success;
    StartRoutine(FadeOut());
    // The base version is named outright: the override in this class would call Open at once,
    // before the door has lifted.
    ExtralPlayBase::PlayAnimEnd();
  }
}

// Spends at most one key per call, the first unused one whose bird has the same id. With just two
// keys, both of one colour, the first completion takes entry 0 and makes numLocked 1; the second
// takes entry 1, reaches totalLocked 2 and counts as last.
void LockStandExtral::CheckExtralHandle(BirdBase* bird, StandingBase* /*stand*/, bool isFlyOut) {
  if (!isFlyOut || !bird) return;
  // Each key flies once: a colour completed again needs another unused key.
  for (size_t i = 0; i < keyElements.size(); ++i) {
    KeyElement& element = keyElements[i];
    const BirdBase* keyBird = element.birdHasKey.get();
    if (element.used || !keyBird || keyBird->id != bird->id) continue;
    // Marked before the flight starts, so neither a second completion nor PlayAnimEnd sends this
    // key again.
    element.used = true;
    ++numLocked;
    const bool last = numLocked >= totalLocked;
    if (last) {
      finalBirdHasKey = bird->RefAs<BirdBase>();
      // From here until Open runs, IsOpening is true, which covers the last key's flight and the
      // fade.
      state = StateExtral::Success;
      if (TutorialController* tutorial = ActiveTutorial()) tutorial->DoneTutExtral();
    }
    StartRoutine(ExtralHandle(bird->RefAs<BirdBase>(), i, last));
    return;
  }
}

// Holds the key back until the completing bird has flown off. For the last key the base end runs
// before the flight, so it does not wait for the door.
engine::Routine LockStandExtral::ExtralHandle(engine::Ref<BirdBase> completing, size_t element, bool last) {
  engine::Routine off = WaitFlownOff(std::move(completing));
  co_await off;
  if (last) ExtralPlayBase::PlayAnimEnd();
  engine::Routine fly = FlyKey(element, last);
  co_await fly;
}

// Flies one key, plays its padlock's unlock and, for the last key, goes on to open the prison.
// Without a padlock the target is the key's own position; without a key the flight is skipped and
// the later steps still run.
engine::Routine LockStandExtral::FlyKey(size_t index, bool last) {
  KeyElement& element = keyElements[index];
  engine::Object* key = element.key.get();
  engine::Object* lock = element.lockObj.get();
  if (key) {
    const engine::Vec3 to = lock ? lock->position() : key->position();
    const float seconds = SendTokenTo(*key, to, kKeySpeed, getKeyClip, keySource);
    // SendTokenTo gives back the length of the flight; waiting that long keeps the unlock from
    // playing before the key arrives.
    co_await engine::Wait{seconds};
    key->SetActive(false);
  }
  anim::SkeletonAnimation* ske = lock ? lock->GetComponentInChildren<anim::SkeletonAnimation>(true) : nullptr;
  engine::Routine unlocked = WaitDone(PlayOnce(ske, "unlock", false));
  co_await unlocked;
  if (!last) co_return;
  PlayCage(cageOpenClip);
  engine::Routine gone = FadeOut();
  co_await gone;
}

// Lifts the door for 0.1 seconds, fades for 0.15 and then releases the birds. Open stands outside
// the view check, so the birds are freed even when there is no view to animate.
engine::Routine LockStandExtral::FadeOut() {
  if (PrisonLockStand* view = currentPrison.get()) {
    SetDoor(*view, view->doorOpen, kDoorSeconds);
    co_await engine::Wait{kDoorSeconds};
    if (PrisonLockStand* shown = currentPrison.get()) {
      SetActive(shown->body, false);
      if (SpriteFadeGroup* front = shown->canvasGruop.get()) front->FadeTo(0, kFadeOutSeconds);
      if (SpriteFadeGroup* back = BackFade(*shown)) back->FadeTo(0, kFadeOutSeconds);
    }
    co_await engine::Wait{kFadeOutSeconds};
  }
  Open();
}

void LockStandExtral::PlayCage(const std::string& clip) const { PlayOneShot(clip, audioCageSource.get()); }

void LockStandExtral::Open() {
  // A second pass would take a further lock off each bird, perhaps one that another obstacle put
  // there.
  if (isOpened) return;
  isOpened = true;
  StandingBase* stand = standParent.get();
  if (!stand) return;
  for (const auto& ref : stand->birdsOn) {
    if (BirdBase* bird = ref.get()) bird->SetIsLockMove(false);
  }
}

void LockStandExtral::PlayAnimEnd() {
  // The remover: every key still waiting flies, the last one opens the door.
  std::vector<size_t> waiting;
  for (size_t i = 0; i < keyElements.size(); ++i) {
    if (!keyElements[i].used) waiting.push_back(i);
  }
  // Count and flags are settled before a flight starts, so CheckExtralHandle finds no unused key
  // from here on.
  numLocked = totalLocked;
  for (size_t i : waiting) keyElements[i].used = true;
  // The flights start together. With entries 1 and 2 waiting, entry 2 is the last, and only its
  // routine goes on to the fade and Open.
  for (size_t n = 0; n < waiting.size(); ++n) StartRoutine(FlyKey(waiting[n], n + 1 == waiting.size()));
  // With no key waiting, no flight started here would reach Open.
  if (waiting.empty()) Open();
  ExtralPlayBase::PlayAnimEnd();
}

void LockStandExtral::ResetExtral() {
  // The keys were made under their birds, not under this object, so each is destroyed on its own.
  for (KeyElement& element : keyElements) {
    if (engine::Object* key = element.key.get()) key->Destroy();
  }
  // The back may have moved under the branch.
  if (PrisonLockStand* view = currentPrison.get()) {
    if (engine::Object* back = view->behideObj.get()) back->Destroy();
  }
  object().Destroy();
}

}  // namespace puzzle
