#include "puzzle/obstacles/lock_stand_extral.h"

#include <utility>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"
#include "platform/engine/tween.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/obstacles/extral_flights.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/tutorial/tutorial_controller.h"

namespace puzzle {

namespace {

void SetActive(const engine::ObjectRef& ref, bool active) {
  if (engine::Object* o = ref.get()) o->SetActive(active);
}

// Door heights (world units above the prison's centre): shut and lifted.
constexpr float kDoorShut = 0;
constexpr float kDoorOpen = 1.2f;

}  // namespace

void LockStandExtral::Init(const ExtralPlayData& record, int index) {
  ExtralPlayBase::Init(record, index);
  // Centred on the branch's tap area, the bars spread over its length.
  object().SetLocalPosition({});
  if (StandingBase* stand = standParent.get()) {
    if (const auto* area = stand->object().GetComponent<engine::HitArea>()) {
      object().SetLocalPosition({area->offset.x, area->offset.y, 0});
      if (engine::Object* view = body.get()) view->SetLocalScale(engine::Vec3{area->size.x, area->size.y, 1});
      if (engine::Object* back = behideObj.get()) back->SetLocalScale(engine::Vec3{area->size.x, area->size.y, 1});
    }
  }
  const auto& values = record.extralValues;
  engine::Resources& resources = engine().resources();
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    BirdBase* keyBird = ExtralBirdAt(ExtralValueAsInt(values[i + 1]), ExtralValueAsInt(values[i]));
    if (!keyBird) continue;
    KeyElement element;
    element.id = keyBird->id;
    element.birdHasKey = keyBird->RefAs<BirdBase>();
    if (engine::Object* key = keyTemplate.empty() ? nullptr : resources.Instantiate(keyTemplate, &keyBird->object())) {
      key->SetLocalPosition(kKeyOffset);
      if (auto* mark = key->GetComponentInChildren<render::SpriteRenderer>(true)) mark->sprite = "bird_mark_" + std::to_string(keyBird->id);
      key->SetActive(false);
      element.key = key->ref();
    }
    engine::Object* holder = parentLock.get() ? parentLock.get() : &object();
    if (engine::Object* lock = lockTemplate.empty() ? nullptr : resources.Instantiate(lockTemplate, holder)) {
      const float slot = static_cast<float>(keyElements.size());
      lock->SetLocalPosition({(slot - static_cast<float>(values.size() / 2 - 1) * 0.5f) * 0.45f, 0, 0});
      if (auto* ske = lock->GetComponentInChildren<anim::SkeletonAnimation>(true); ske && ske->valid()) {
        ske->skeleton().SetSkin("skin-" + std::to_string(keyElements.size() + 1));
      }
      lock->SetActive(false);
      element.lockObj = lock->ref();
    }
    keyElements.push_back(std::move(element));
    ++totalLocked;
  }
  // A prison without a key could never open; it locks nothing.
  if (StandingBase* stand = standParent.get(); stand && totalLocked > 0) {
    for (const auto& ref : stand->birdsOn) {
      if (BirdBase* bird = ref.get()) bird->SetIsLockMove(true);
    }
  }
  SetActive(body, false);
  SetActive(behideObj, false);
}

void LockStandExtral::PlayAnimAppear() {
  ExtralPlayBase::PlayAnimAppear();
  StartRoutine(Appear());
}

engine::Routine LockStandExtral::Appear() {
  engine::WaitUntil grounded{[this] {
    const StandingBase* stand = standParent.get();
    const BirdBase* top = stand ? stand->TopBird() : nullptr;
    return !top || top->onGround;
  }};
  co_await grounded;
  SetActive(body, true);
  SetActive(behideObj, true);
  if (engine::Object* door = doorObj.get()) {
    engine::Tween::LocalMoveY(door, kDoorShut, 0.1f);
  }
  co_await engine::Wait{0.2f};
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
    SetActive(body, false);
    SetActive(behideObj, false);
    ExtralPlayBase::PlayAnimEnd();
  }
}

void LockStandExtral::CheckExtralHandle(BirdBase* bird, StandingBase* /*stand*/, bool isFlyOut) {
  if (!isFlyOut || !bird) return;
  // Each key flies once: a colour completed again needs another unused key.
  for (size_t i = 0; i < keyElements.size(); ++i) {
    KeyElement& element = keyElements[i];
    const BirdBase* keyBird = element.birdHasKey.get();
    if (element.used || !keyBird || keyBird->id != bird->id) continue;
    element.used = true;
    ++numLocked;
    const bool last = numLocked >= totalLocked;
    if (last) {
      finalBirdHasKey = bird->RefAs<BirdBase>();
      state = StateExtral::Success;
      if (TutorialController* tutorial = ActiveTutorial()) tutorial->DoneTutExtral();
    }
    StartRoutine(ExtralHandle(bird->RefAs<BirdBase>(), i, last));
    return;
  }
}

engine::Routine LockStandExtral::ExtralHandle(engine::Ref<BirdBase> completing, size_t element, bool last) {
  engine::Routine off = WaitFlownOff(std::move(completing));
  co_await off;
  if (last) ExtralPlayBase::PlayAnimEnd();
  engine::Routine fly = FlyKey(element, last);
  co_await fly;
}

engine::Routine LockStandExtral::FlyKey(size_t index, bool last) {
  KeyElement& element = keyElements[index];
  engine::Object* key = element.key.get();
  engine::Object* lock = element.lockObj.get();
  if (key) {
    const engine::Vec3 to = lock ? lock->position() : key->position();
    const float seconds = SendTokenTo(*key, to, kKeySpeed, getKeyClip, keySource);
    co_await engine::Wait{seconds};
    key->SetActive(false);
  }
  anim::SkeletonAnimation* ske = lock ? lock->GetComponentInChildren<anim::SkeletonAnimation>(true) : nullptr;
  engine::Routine unlocked = WaitDone(PlayOnce(ske, "unlock", false));
  co_await unlocked;
  if (!last) co_return;
  PlayCage(cageOpenClip);
  if (engine::Object* door = doorObj.get()) engine::Tween::LocalMoveY(door, kDoorOpen, 0.1f);
  co_await engine::Wait{0.1f};
  SetActive(body, false);
  SetActive(behideObj, false);
  Open();
}

void LockStandExtral::PlayCage(const std::string& clip) const { PlayOneShot(clip, audioCageSource.get()); }

void LockStandExtral::Open() {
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
  numLocked = totalLocked;
  for (size_t i : waiting) keyElements[i].used = true;
  for (size_t n = 0; n < waiting.size(); ++n) StartRoutine(FlyKey(waiting[n], n + 1 == waiting.size()));
  if (waiting.empty()) Open();
  ExtralPlayBase::PlayAnimEnd();
}

void LockStandExtral::ResetExtral() {
  for (KeyElement& element : keyElements) {
    if (engine::Object* key = element.key.get()) key->Destroy();
  }
  if (engine::Object* back = behideObj.get()) back->Destroy();
  object().Destroy();
}

}  // namespace puzzle
