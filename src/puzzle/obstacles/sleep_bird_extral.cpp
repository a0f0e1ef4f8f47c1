/*
 * Puts a set of birds to sleep under a move lock and wakes them when the clock rings. Init locks
 * the sleepers and fills three lists that share one index: the birds, their sleep effects and the
 * asleep flags. Appear waits for the clock bird to perch, then starts the sleep animations and the
 * clock's flight. PlayAnimEnd starts Ring, where each sleeper gives up its lock when its wake-up
 * animation ends. An asleep flag is cleared together with its lock, which keeps Ring and
 * ResetExtral from releasing the same lock twice.
 */
#include "puzzle/obstacles/sleep_bird_extral.h"

#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/obstacles/extral_flights.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/level.h"

namespace puzzle {

namespace {

void SetActive(const engine::ObjectRef& ref, bool active) {
  if (engine::Object* o = ref.get()) o->SetActive(active);
}

}  // namespace

void SleepBirdExtral::Init(const ExtralPlayData& record, int index) {
  ExtralPlayBase::Init(record, index);
  BirdBase* clockBird = birdParent.get();
  birdHasClock = birdParent;
  idBirdHasClock = clockBird ? clockBird->id : 0;
  if (engine::Object* c = clock.get(); c && clockBird) {
    c->SetParent(&clockBird->object());
    c->SetLocalPosition(kClockOffset);
  }
  const auto& values = record.extralValues;
  // Each pair names one sleeper, handed over second value first. An odd value at the end is
  // dropped, and a pair that finds no bird is skipped before it touches the lists.
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    BirdBase* sleeper = ExtralBirdAt(ExtralValueAsInt(values[i + 1]), ExtralValueAsInt(values[i]));
    if (!sleeper) continue;
    sleeper->SetIsLockMove(true);
    engine::Object* z = zSleepTemplate.empty() ? nullptr
                                               : engine().resources().Instantiate(zSleepTemplate, &sleeper->object());
    if (z) {
      z->SetLocalPosition({});
      z->SetActive(false);
    }
    birdsSleep.push_back(sleeper->RefAs<BirdBase>());
    asleep.push_back(true);
    // An empty handle is stored when there is no effect, so that index i still means the same
    // sleeper in all three lists.
    ZsleepLst.push_back(z ? z->ref() : engine::ObjectRef{});
  }
  SetActive(body, false);
  SetActive(clock, false);
}

void SleepBirdExtral::PlayAnimAppear() {
  ExtralPlayBase::PlayAnimAppear();
  StartRoutine(Appear());
}

engine::Routine SleepBirdExtral::Appear() {
  // Waits on isInStand, which the bird sets when its landing animation has ended. A clock bird
  // that is gone ends the wait at once.
  engine::WaitUntil perched{[this] {
    const BirdBase* bird = birdHasClock.get();
    return !bird || bird->isInStand;
  }};
  co_await perched;
  SetActive(body, true);
  if (anim::SkeletonAnimation* ske = clockSke.get(); ske && ske->valid()) {
    ske->state().ClearTracks();
    ske->state().SetAnimation(0, "2-idle", true);
  }
  for (size_t i = 0; i < birdsSleep.size(); ++i) {
    if (BirdBase* sleeper = birdsSleep[i].get()) {
      // The first animation plays once and its end starts the looping one. The callback holds a
      // handle, so a bird destroyed in between is left alone.
      sleeper->PlayAnim(BirdBase::PRE_SLEEP, false, [ref = birdsSleep[i]] {
        if (BirdBase* b = ref.get()) b->PlayAnim(BirdBase::SLEEP, true);
      });
    }
    SetActive(ZsleepLst[i], true);
  }
  if (!birdsSleep.empty()) PlayOneShot(sleepAudio, birdSleepSource.get(), kSleepVolume);
  if (clock) {
    const TokenFlight flight{.layer = FlightLayer::kBirds,
                             .fromWhereItHangs = false,
                             .offset = kClockOffset,
                             .arrivedScale = kClockScale,
                             .poppedClip = clockAppearClip,
                             .arrivedClip = {},
                             .source = clockAudioSource};
    engine::Routine toClockBird = FlyTokensToOpeners({{clock, birdHasClock}}, flight);
    co_await toClockBird;
  }
  AnnounceShown(true);
  isReady = true;
}

void SleepBirdExtral::CheckExtralHandle(BirdBase* bird, StandingBase* /*stand*/, bool isFlyOut) {
  OpenOnCompletedColour(bird, isFlyOut, idBirdHasClock, birdHasClock);
}

void SleepBirdExtral::PlayAnimEnd() {
  // IsOpening is true from here until the last asleep flag is cleared; with no sleepers it stays
  // false.
  ending_ = true;
  StartRoutine(Ring());
  ExtralPlayBase::PlayAnimEnd();
}

engine::Routine SleepBirdExtral::Ring() {
  engine::Object* c = clock.get();
  if (c) {
    c->SetActive(true);
    // The clock leaves its bird before the move below, because that move's target is local to the
    // parent it has then.
    if (Level* lvl = ActiveLevel(); lvl && lvl->birdParent) {
      c->SetParent(lvl->birdParent.get(), true);
      c->SetAsLastSibling();
    }
    // Tweens still running on the clock, such as its arrival, would fight the new move and scale.
    // They are killed before the new ones start, or those would be killed too.
    engine().tweens().KillTarget(c);
    c->SetLocalScale(1.0f);
    engine::Tween::LocalMove(c, {0, 400 * kLayoutUnit, 0}, 0.3f);
    engine::Tween::Scale(c, 3.0f, 0.3f);
    co_await engine::Wait{0.3f};
  }
  PlayOneShot(clockArlamClip, clockAudioSource.get());
  if (anim::SkeletonAnimation* ske = clockSke.get(); ske && ske->valid()) {
    ske->state().ClearTracks();
    ske->state().SetAnimation(0, "3-alarm", true);
  }
  for (size_t i = 0; i < birdsSleep.size(); ++i) {
    if (BirdBase* sleeper = birdsSleep[i].get()) {
      // The lock goes when the wake-up animation ends, not when it starts. The flag is tested
      // first because ResetExtral may already have released this bird; if the obstacle itself is
      // gone, the bird still goes to IDLE.
      sleeper->PlayAnim(BirdBase::WAKE_UP, false, [self = RefAs<SleepBirdExtral>(), ref = birdsSleep[i], i] {
        BirdBase* b = ref.get();
        SleepBirdExtral* sleep = self.get();
        if (!b) return;
        if (sleep && sleep->asleep[i]) {
          sleep->asleep[i] = false;
          b->SetIsLockMove(false);
        }
        b->PlayAnim(BirdBase::IDLE, true);
      });
    }
    SetActive(ZsleepLst[i], false);
  }
  if (!birdsSleep.empty()) PlayOneShot(wakeupAudio, birdSleepSource.get());
  // With a clock the whole routine lasts about 2.6 seconds: 0.3 to rise, 2 to ring and 0.3 to
  // shrink.
  co_await engine::Wait{kRingSeconds};
  if (c) {
    engine::Tween::Scale(c, 0.0f, 0.3f);
    co_await engine::Wait{0.3f};
    c->SetActive(false);
  }
  SetActive(body, false);
}

void SleepBirdExtral::ResetExtral() {
  for (size_t i = 0; i < birdsSleep.size(); ++i) {
    // Only sleepers that still hold this obstacle's lock are released; one that has woken would
    // otherwise lose a lock set by something else.
    if (BirdBase* sleeper = birdsSleep[i].get(); sleeper && asleep[i]) {
      asleep[i] = false;
      sleeper->SetIsLockMove(false);
      sleeper->PlayAnim(BirdBase::IDLE, true);
    }
    // The effects hang under the sleepers and the clock under its bird or the level's container,
    // so destroying this object alone would leave them behind.
    if (engine::Object* z = ZsleepLst[i].get()) z->Destroy();
  }
  ZsleepLst.clear();
  if (engine::Object* c = clock.get()) c->Destroy();
  object().Destroy();
}

}  // namespace puzzle
