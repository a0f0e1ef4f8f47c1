/*
 * Cages one bird and hangs a key under another, whose colour opens the cage. Init locks the caged
 * bird's moves at once, while cage and key stay hidden until Appear shuts the cage and sends the
 * key to its bird. Completing that colour leads to PlayAnimEnd, whose Open routine flies the key
 * to the cage and releases the move lock last.
 */
#include "puzzle/obstacles/lock_bird_extral.h"

#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/obstacles/extral_flights.h"
#include "puzzle/obstacles/extral_token.h"
#include "puzzle/play/standing_base.h"

namespace puzzle {

namespace {

void SetActive(const engine::ObjectRef& ref, bool active) {
  if (engine::Object* o = ref.get()) o->SetActive(active);
}

}  // namespace

// The record's values run colour, places below the top, branch: {3, 0, 2} picks the top bird of
// branch 2, while {3} takes the first bird showing colour 3. Three values that point off the board
// give nullptr, with no fallback to the colour.
BirdBase* FindKeyBird(const ExtralPlayData& record, int keyColour) {
  const auto& values = record.extralValues;
  if (values.size() >= 3) return ExtralBirdAt(ExtralValueAsInt(values[2]), ExtralValueAsInt(values[1]));
  return FindExtralBirdOfColour(keyColour);
}

void LockBirdExtral::Init(const ExtralPlayData& record, int index) {
  ExtralPlayBase::Init(record, index);
  if (BirdBase* caged = birdParent.get()) caged->SetIsLockMove(true);
  idBirdHasKey = record.extralValues.empty() ? 0 : ExtralValueAsInt(record.extralValues[0]);
  BirdBase* keyBird = FindKeyBird(record, idBirdHasKey);
  birdHasKey = keyBird ? keyBird->RefAs<BirdBase>() : engine::Ref<BirdBase>{};
  if (engine::Object* k = key.get(); k && keyBird) {
    k->SetParent(&keyBird->object());
    k->SetLocalPosition(kKeyOffset);
    if (auto* token = k->GetComponent<ExtralToken>()) token->DressAs(*keyBird);
  }
  SetActive(body, false);
  SetActive(key, false);
}

void LockBirdExtral::PlayAnimAppear() {
  ExtralPlayBase::PlayAnimAppear();
  StartRoutine(Appear());
}

void LockBirdExtral::PlayCage(const std::string& clip) const { PlayOneShot(clip, audioCageSource.get()); }

engine::Routine LockBirdExtral::Appear() {
  engine::Routine grounded = WaitOnGround(birdParent);
  co_await grounded;
  SetActive(body, true);
  PlayCage(cageLockClip);
  if (anim::SkeletonAnimation* ske = skeGrade.get(); ske && ske->valid()) {
    engine::Routine locked = WaitDone(PlayOnce(ske, "lock"));
    co_await locked;
  }
  // With no key or key bird the flight is skipped, yet isReady is still set; taps would otherwise
  // stay blocked.
  if (key && birdHasKey) {
    const TokenFlight flight = TokenFlight::Chiming(FlightLayer::kBirds, false, kKeyOffset, keyAppearClip, keySource);
    engine::Routine toKeyBird = FlyTokensToOpeners({{key, birdHasKey}}, flight);
    co_await toKeyBird;
  }
  AnnounceShown(true);
  isReady = true;
}

void LockBirdExtral::CheckExtralHandle(BirdBase* bird, StandingBase* /*stand*/, bool isFlyOut) {
  OpenOnCompletedColour(bird, isFlyOut, idBirdHasKey, birdHasKey);
}

void LockBirdExtral::PlayAnimEnd() {
  ending_ = true;
  StartRoutine(Open());
  ExtralPlayBase::PlayAnimEnd();
}

engine::Routine LockBirdExtral::Open() {
  if (engine::Object* k = key.get()) {
    const engine::Object* lock = posLock.get();
    // With no posLock the key's target is where it already is.
    const engine::Vec3 to = lock ? lock->position() : k->position();
    const float seconds = SendTokenTo(*k, to, kKeySpeed, getKeyClip, keySource);
    co_await engine::Wait{seconds};
  }
  PlayCage(cageOpenClip);
  SetActive(key, false);
  if (anim::SkeletonAnimation* ske = skeGrade.get(); ske && ske->valid()) {
    engine::Routine opened = WaitDone(PlayOnce(ske, "lock3"));
    co_await opened;
  }
  SetActive(body, false);
  // Checked so that a second run cannot clear a move lock set on the bird since.
  if (!isOpened) {
    isOpened = true;
    if (BirdBase* caged = birdParent.get()) caged->SetIsLockMove(false);
  }
}

void LockBirdExtral::ResetExtral() {
  // Init moves the key under its bird, so destroying this object alone would leave it there.
  if (engine::Object* k = key.get()) k->Destroy();
  object().Destroy();
}

}  // namespace puzzle
