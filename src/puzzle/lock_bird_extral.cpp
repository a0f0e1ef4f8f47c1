/*
 * Cages one bird until a bird of the key colour is reported flying out. Init locks the caged bird
 * and hides cage and key; Appear shows the cage and drops the key onto its bird. CheckExtralHandle
 * starts the success, WaitKeyBirdOff holds it until the key's own bird has left, and Open flies
 * the key to the lock and frees the caged bird. Appear and Open share animDone_, so each resets it
 * before its own animation.
 */
#include "puzzle/lock_bird_extral.h"

#include <cmath>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/bird_base.h"
#include "puzzle/board_sounds.h"
#include "puzzle/game_links.h"
#include "puzzle/level.h"
#include "puzzle/standing_base.h"
#include "puzzle/tutorial_controller.h"

namespace puzzle {

namespace {

void SetActive(const engine::ObjectRef& ref, bool active) {
  if (engine::Object* o = ref.get()) o->SetActive(active);
}

}  // namespace

// Three or more values give colour, position and branch, so {4, 1, 2} asks for position 1 on
// branch 2; with fewer the bird is looked up by colour.
BirdBase* FindKeyBird(const ExtralPlayData& record, int keyColour) {
  const auto& values = record.extralValues;
  if (values.size() >= 3) return ExtralBirdAt(ExtralValueAsInt(values[2]), ExtralValueAsInt(values[1]));
  return FindExtralBirdOfColour(keyColour);
}

void LockBirdExtral::Init(const ExtralPlayData& record, int index) {
  ExtralPlayBase::Init(record, index);
  // Locked here, before the cage is shown, so the lock already holds while Appear waits for the
  // landing.
  if (BirdBase* caged = birdParent.get()) caged->SetIsLockMove(true);
  idBirdHasKey = record.extralValues.empty() ? 0 : ExtralValueAsInt(record.extralValues[0]);
  BirdBase* keyBird = FindKeyBird(record, idBirdHasKey);
  birdHasKey = keyBird ? keyBird->RefAs<BirdBase>() : engine::Ref<BirdBase>{};
  if (render::SpriteRenderer* mark = keyMark.get()) mark->sprite = "bird_mark_" + std::to_string(idBirdHasKey);
  if (engine::Object* k = key.get(); k && keyBird) {
    k->SetParent(&keyBird->object());
    k->SetLocalPosition(kKeyOffset);
  }
  SetActive(body, false);
  SetActive(key, false);
}

void LockBirdExtral::PlayAnimAppear() {
  ExtralPlayBase::PlayAnimAppear();
  StartRoutine(Appear());
}

engine::Routine LockBirdExtral::Appear() {
  engine::WaitUntil grounded{[this] {
    const BirdBase* bird = birdParent.get();
    return !bird || bird->onGround;
  }};
  co_await grounded;
  SetActive(body, true);
  PlaySingle(cageLockClip);
  if (anim::SkeletonAnimation* ske = skeGrade.get(); ske && ske->valid()) {
    ske->state().ClearTracks();
    animDone_ = false;
    anim::TrackEntryPtr entry = ske->state().SetAnimation(0, "lock", false);
    if (entry) {
      entry->OnComplete([self = RefAs<LockBirdExtral>()](anim::TrackEntry&) {
        if (LockBirdExtral* cage = self.get()) cage->animDone_ = true;
      });
    } else {
      // With no track entry there is no completion callback, so the flag is set here or the wait
      // below would never end.
      animDone_ = true;
    }
    engine::WaitUntil locked{[this] { return animDone_; }};
    co_await locked;
  }
  engine::Object* k = key.get();
  BirdBase* keyBird = birdHasKey.get();
  if (k && keyBird) {
    if (Level* lvl = ActiveLevel(); lvl && lvl->birdParent) {
      k->SetParent(lvl->birdParent.get());
      k->SetAsLastSibling();
    }
    k->SetActive(true);
    engine().tweens().KillTarget(k);
    k->SetLocalPosition({0, 400 * kLayoutUnit, 0});
    k->SetLocalScale(0.0f);
    engine::Tween::Scale(k, 3.0f, 0.3f).SetEase(engine::Ease::kOutBack);
    co_await engine::Wait{0.3f};
    PlaySingle(keyAppearClip);
    co_await engine::Wait{0.3f};
    // The bird is fetched again after the waits, since it may have gone in the meantime.
    if (BirdBase* target = birdHasKey.get()) {
      engine::Tween::Move(k, target->object().TransformPoint(kKeyOffset), 0.45f);
      engine::Tween::Scale(k, 1.0f, 0.4275f);
    }
    co_await engine::Wait{0.45f};
    PlaySingle(keyAppearClip);
    if (BirdBase* target = birdHasKey.get()) {
      // Stops any tween still running on the key, so it cannot overwrite the exact resting place
      // and scale set next.
      engine().tweens().KillTarget(k);
      k->SetParent(&target->object());
      k->SetLocalPosition(kKeyOffset);
      k->SetLocalScale(1.0f);
    }
  }
  AnnounceShown(true);
  isReady = true;
}

void LockBirdExtral::CheckExtralHandle(BirdBase* bird, StandingBase* /*stand*/, bool isFlyOut) {
  if (!isFlyOut || !bird || bird->id != idBirdHasKey) return;
  state = StateExtral::Success;
  StartSuccess(WaitKeyBirdOff());
  if (TutorialController* tutorial = ActiveTutorial()) tutorial->DoneTutExtral();
}

// The colour match can come from another bird of the same colour, so this waits for the one that
// carries the key, or for its disappearance.
engine::Routine LockBirdExtral::WaitKeyBirdOff() {
  engine::WaitUntil off{[this] {
    const BirdBase* keyBird = birdHasKey.get();
    return !keyBird || keyBird->isFlyOut;
  }};
  co_await off;
  PlayAnimEnd();
}

void LockBirdExtral::PlayAnimEnd() {
  ending_ = true;
  StartRoutine(Open());
  ExtralPlayBase::PlayAnimEnd();
}

engine::Routine LockBirdExtral::Open() {
  engine::Object* k = key.get();
  if (k) {
    const engine::Vec3 from = k->position();
    if (Level* lvl = ActiveLevel(); lvl && lvl->birdParent) {
      k->SetParent(lvl->birdParent.get());
      k->SetAsLastSibling();
    }
    k->SetActive(true);
    engine().tweens().KillTarget(k);
    k->SetLocalScale(1.0f);
    engine::Tween::Scale(k, 1.5f, 0.35f).OnComplete([clip = getKeyClip] { PlaySingle(clip); });
    engine::Vec3 to = from;
    if (engine::Object* lock = posLock.get()) to = lock->position();
    // Travel time follows distance: offsets of 3 and 4 give a distance of 5 and a flight of 5 /
    // kKeySpeed seconds. Without posLock the target is the start and the wait is zero.
    const float distance = std::hypot(to.x - from.x, to.y - from.y);
    const float seconds = distance / kKeySpeed;
    engine::Tween::Move(k, to, seconds);
    co_await engine::Wait{seconds};
  }
  PlaySingle(cageOpenClip);
  SetActive(key, false);
  if (anim::SkeletonAnimation* ske = skeGrade.get(); ske && ske->valid()) {
    ske->state().ClearTracks();
    animDone_ = false;
    anim::TrackEntryPtr entry = ske->state().SetAnimation(0, "lock3", false);
    if (entry) {
      entry->OnComplete([self = RefAs<LockBirdExtral>()](anim::TrackEntry&) {
        if (LockBirdExtral* cage = self.get()) cage->animDone_ = true;
      });
    } else {
      animDone_ = true;
    }
    engine::WaitUntil opened{[this] { return animDone_; }};
    co_await opened;
  }
  SetActive(body, false);
  // The lock is lifted once, and only after the cage is hidden.
  if (!isOpened) {
    isOpened = true;
    if (BirdBase* caged = birdParent.get()) caged->SetIsLockMove(false);
  }
}

// The key may hang under its bird or the board's bird parent, so destroying the cage object alone
// could leave it behind.
void LockBirdExtral::ResetExtral() {
  if (engine::Object* k = key.get()) k->Destroy();
  object().Destroy();
}

}  // namespace puzzle
