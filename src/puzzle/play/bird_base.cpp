/*
 * Moves one bird between branches and off the screen, and keeps its animation, look, sounds and
 * move locks in step. A flight clears the tracks, plays FLY, kills the tweens on the object and
 * only then starts its own. Landing is tracked by two flags: onGround is set when the move ends,
 * isInStand when the GROUNDING animation has ended and OnAnimEndDone runs. The start flight is
 * also reported to the level once, through CountStartLanded, whether it lands or is cut short.
 * After a bomb has set isMoveRandom, the move to a branch and FlyOut do nothing.
 */
#include "puzzle/play/bird_base.h"

#include <cmath>
#include <utility>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/random.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/sprite_renderer.h"
#include "economy/skins/bird_skin_database.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/level.h"
#include "puzzle/play/skin_controller.h"
#include "puzzle/play/standing_base.h"
#include "shell/core/helper.h"
#include "shell/profile/use_profile.h"

namespace puzzle {

using engine::Vec3;

namespace {

// Distance without depth, so a difference in z changes neither flight times nor the landing check.
float Planar(Vec3 a, Vec3 b) { return (a.xy() - b.xy()).Length(); }

// The fly-off leaves up and to the left (150 degrees from straight down),
// or up and to the right (230) for a bird on the left half of the screen.
constexpr float kFlyOffAngle = 150;
constexpr float kFlyOffAngleLeftHalf = 230;

}  // namespace

// A running game's own list comes first; the profile's list is used when there is no game or it
// has no skin controller.
std::vector<economy::BirdSkin> BirdBase::CurrentBirdSkins() {
  if (GamePlayController* root = GamePlayController::Instance()) {
    if (const SkinController* skins = root->skinController.get()) return skins->listSkin;
  }
  return economy::BirdSkinDatabase::CurrentList(shell::UseProfile::Current());
}

// Locks are counted, so several obstacles can hold one bird. Two locks make 2; the first release
// leaves 1 and the bird stays locked, the second brings it to 0.
void BirdBase::SetIsLockMove(bool locked) {
  if (locked) {
    ++lockMove_;
    return;
  }
  if (lockMove_ >= 2) {
    --lockMove_;
    return;
  }
  // Reached with a count of 1 or less. Setting zero instead of subtracting keeps an extra release
  // from going below it, and the plain material replaces a locked outline that may still be
  // showing.
  lockMove_ = 0;
  if (anim::SkeletonAnimation* b = body.get()) b->SetMaterial(normalMaterial);
}

// A speed of zero or less counts as 5, which also avoids dividing by zero: a distance of 10 then
// takes 2 seconds, before the duel share is applied.
float BirdBase::FlightSeconds(float distance) const {
  const float speed = speedMove > 0 ? speedMove : 5;
  const float seconds = distance / speed;
  return CurrentModeGame() == ModeGame::PvP1 ? seconds * kDuelFlightShare : seconds;
}

void BirdBase::Listen() {
  // Init may run more than once on the same bird; a second registration would make it answer each
  // event twice.
  if (listening_) return;
  listening_ = true;
  shell::EventDispatcher& bus = shell::EventDispatcher::Instance();
  Keep(bus.RegisterListener(shell::EventID::DISABLE_OUTLINE_BIRD, {this, &BirdBase::OnDisableOutline}));
  Keep(bus.RegisterListener(shell::EventID::FLY_OUT_RANDOM, {this, &BirdBase::OnFlyOutRandom}));
}

void BirdBase::OnDisableOutline() { DisableOutLine(); }

void BirdBase::OnFlyOutRandom(const shell::EventPayload& payload) {
  BirdBase* bomb = nullptr;
  // The payload may carry a handle or a raw pointer; the pointer form of any_cast gives null on
  // another type instead of throwing. With neither, bomb stays null and this bird flies off like
  // the rest.
  if (const auto* ref = std::any_cast<engine::Ref<BirdBase>>(&payload)) {
    bomb = ref->get();
  } else if (const auto* raw = std::any_cast<BirdBase*>(&payload)) {
    bomb = *raw;
  }
  FlyOutRandom(bomb);
}

void BirdBase::ClearTracks() {
  anim::SkeletonAnimation* b = body.get();
  if (!b || !b->valid()) {
    engine::Log::Error(engine::Log::Line("Bird ", id, " has no skeleton to clear"));
    return;
  }
  b->state().ClearTracks();
}

void BirdBase::ListenToBody() {
  anim::SkeletonAnimation* b = body.get();
  if (!b || !b->valid() || listenedState_ == &b->state()) return;
  // The state is made again when the skeleton data changes; the listener
  // follows the state the body has now.
  listenedState_ = &b->state();
  // Assigning the new subscription replaces the one held for the former state. The callback goes
  // through a handle, so it does nothing once the bird is gone.
  animCompleted_ = b->state().completed.Subscribe([self = RefAs<BirdBase>()](anim::TrackEntry* entry) {
    if (BirdBase* bird = self.get(); bird && entry) bird->OnAnimEndDone(entry->animationName());
  });
}

void BirdBase::PlayBody(std::string_view name, bool loop) {
  anim::SkeletonAnimation* b = body.get();
  if (!b || !b->valid()) return;
  // Subscribed before the animation starts, so the end of a GROUNDING played here reaches
  // OnAnimEndDone.
  ListenToBody();
  b->state().SetAnimation(0, name, loop);
}

void BirdBase::KillTweens() {
  // A move can take a bird on before its start flight has landed; the level
  // still counts it, or it would never start.
  CountStartLanded();
  engine().tweens().KillTarget(&object());
}

void BirdBase::CountStartLanded() {
  if (!startFlight_) return;
  // Cleared before the level is told, so a landing and a later KillTweens cannot both report the
  // same flight.
  startFlight_ = false;
  if (Level* level = ActiveLevel()) level->CheckAllBirdReady();
}

// The mark is drawn one step above its body; both must change together or the mark could slip
// behind it.
void BirdBase::SetDrawOrder(int order) {
  if (anim::SkeletonAnimation* b = body.get()) b->sortingOrder = order;
  if (render::SpriteRenderer* m = mark.get()) m->sortingOrder = order + 1;
}

void BirdBase::MoveToBirdContainer() {
  SetDrawOrder(flyingOrder);
  Level* level = ActiveLevel();
  engine::Object* container = level ? level->birdParent.get() : nullptr;
  if (container && object().parent() != container) object().SetParent(container, true);
}

void BirdBase::PerchIn(engine::Object* parentBird) {
  SetDrawOrder(perchedOrder);
  if (parentBird) object().SetParent(parentBird, true);
}

// The sign is put on the absolute scale, so repeated calls do not flip the bird back. A target
// straight above or below counts as left.
void BirdBase::FaceTowards(Vec3 target) {
  anim::SkeletonAnimation* b = body.get();
  if (!b) return;
  engine::Object& o = b->object();
  Vec3 s = o.localScale();
  s.x = target.x > object().position().x ? std::fabs(s.x) : -std::fabs(s.x);
  o.SetLocalScale(s);
}

void BirdBase::FaceBySide() {
  anim::SkeletonAnimation* b = body.get();
  if (!b) return;
  engine::Object& o = b->object();
  Vec3 s = o.localScale();
  // Birds on the right half look left, towards the middle, and the others right.
  s.x = o.position().x >= 0 ? -std::fabs(s.x) : std::fabs(s.x);
  o.SetLocalScale(s);
}

// Sends the bird from its start point to its first perch and resets its timers, extrals and look.
// When the bird lands, the caller's callback runs before the level is asked whether all birds are
// ready.
void BirdBase::Init(Vec3 startPoint, Vec3 perchPoint, std::function<void()> onArrive) {
  KillTweens();
  SetDrawOrder(flyingOrder);
  object().SetPosition(startPoint);
  FlyCome(perchPoint, [self = RefAs<BirdBase>(), onArrive = std::move(onArrive)] {
    if (onArrive) onArrive();
    if (BirdBase* bird = self.get()) bird->CountStartLanded();
  });
  // Must come after FlyCome, which calls KillTweens: set earlier, the flag would be used up there
  // and the flight reported as landed before it began.
  startFlight_ = true;
  Listen();
  // Starting at the one-second threshold lets the first highlight sound its call at once.
  timmerCallSound_ = 1;
  timmerDelayIdle_ = static_cast<float>(engine::Random::Range(4, 6));
  extrals.clear();
  SetSkin();
  DisableOutLine();
}

// Flies straight to the target in one move. GroundingHandle2 starts the landing animation while
// the bird is still on its way, so isInStand and onGround may be set in either order.
void BirdBase::FlyCome(Vec3 target, std::function<void()> onArrive) {
  isFlying = true;
  ClearTracks();
  PlayBody(FLY, true);
  if (Level* level = ActiveLevel()) level->isBirdFlying = true;
  // Has to run before the move below is created, since it kills whatever tweens the object has.
  KillTweens();
  onGround = false;
  const float seconds = FlightSeconds(Planar(object().position(), target));
  engine::Tween::Move(&object(), target, seconds)
      .SetEase(engine::Ease::kLinear)
      .OnComplete([self = RefAs<BirdBase>(), onArrive = std::move(onArrive)] {
        BirdBase* bird = self.get();
        if (!bird) return;
        bird->isFlying = false;
        if (onArrive) onArrive();
        bird->FaceBySide();
        bird->onGround = true;
      });
  FaceTowards(target);
  PlayOneShot(NameMusic::Fly, birdFlyClip, audioFlySource.get());
  isInStand = false;
  GroundingHandle2(target);
}

// Moves a bird to a branch in two legs, first to the approach point and then down to the perch in
// kPerchSeconds. The callback and isFlying = false belong to the end of the first leg; onGround,
// the branch's shake and the fading of the flight sound belong to the second. A bird scattered by
// a bomb returns at once, and its callback is not run.
void BirdBase::FlyCome(Vec3 approachPoint, Vec3 perchPoint, std::function<void()> onArrive, StandingBase* branch) {
  if (isMoveRandom) return;
  isFlyOut = false;
  isFlying = true;
  ClearTracks();
  PlayBody(FLY, true);
  if (Level* level = ActiveLevel()) level->isBirdFlying = true;
  KillTweens();
  onGround = false;
  MoveToBirdContainer();
  // Timed by the distance to the perch, so a bird far off its approach point
  // still arrives with the others.
  const float seconds = FlightSeconds(Planar(object().position(), perchPoint));
  // Held as a handle because the branch may be gone by the time the bird lands.
  engine::Ref<StandingBase> branchRef = branch ? branch->RefAs<StandingBase>() : engine::Ref<StandingBase>();
  engine::Tween::Move(&object(), approachPoint, seconds)
      .OnComplete([self = RefAs<BirdBase>(), perchPoint, branchRef, onArrive = std::move(onArrive)] {
        BirdBase* bird = self.get();
        if (!bird) return;
        bird->isFlying = false;
        if (onArrive) onArrive();
        bird->FaceBySide();
        bird->GroundingHandle(perchPoint);
        engine::Tween::Move(&bird->object(), perchPoint, kPerchSeconds).OnComplete([self, branchRef] {
          BirdBase* landed = self.get();
          if (!landed) return;
          landed->onGround = true;
          if (StandingBase* stand = branchRef.get()) stand->Shake();
          landed->StopFlySound();
        });
      });
  FaceTowards(perchPoint);
  PlayOneShot(NameMusic::Fly, birdFlyClip, audioFlySource.get());
  isInStand = false;
}

void BirdBase::GroundingHandle(Vec3 /*point*/) {
  ClearTracks();
  PlayBody(GROUNDING, false);
}

// Waits until the bird is within kGroundingRadius of the point and then plays the landing, so the
// animation overlaps the last stretch of the flight.
engine::Routine BirdBase::WaitToGround(Vec3 point) {
  // A named awaiter: g++ 12 destroys a capturing temporary in a co_await twice.
  engine::WaitUntil nearPoint{[this, point] { return Planar(object().position(), point) <= kGroundingRadius; }};
  co_await nearPoint;
  ClearTracks();
  PlayBody(GROUNDING, false);
}

void BirdBase::GroundingHandle2(Vec3 point) {
  // A new flight replaces the wait of the one before.
  groundingWait_.Stop();
  if (isActiveAndEnabled()) groundingWait_ = StartRoutine(WaitToGround(point));
}

// Ends of other animations are ignored. After GROUNDING the bird goes to IDLE and isInStand
// becomes true, which is what SleepBirdExtral waits for on its clock bird.
void BirdBase::OnAnimEndDone(std::string_view animation) {
  if (animation != GROUNDING) return;
  ClearTracks();
  PlayBody(IDLE, true);
  isInStand = true;
}

// Sends the bird off the board and runs onDone when the move completes. If a bomb has already
// scattered the bird, it returns without calling onDone.
void BirdBase::FlyOut(std::function<void()> onDone, bool withSound) {
  if (isMoveRandom) return;
  ClearTracks();
  PlayBody(FLY, true);
  KillTweens();
  const Vec3 here = object().position();
  const anim::SkeletonAnimation* b = body.get();
  const float bodyX = b ? b->object().position().x : here.x;
  // A body at x = -1 takes 230 degrees; one at exactly 0 counts as the right half and takes 150.
  const float angle = bodyX < 0 ? kFlyOffAngleLeftHalf : kFlyOffAngle;
  const Vec3 direction = shell::Helper::GetDirectionFromAngle_2({0, -1, 0}, angle, here);
  Vec3 target = here + direction * kFlyOutDistance;
  // Keeps the bird at its own depth whatever the direction helper returns for z.
  target.z = here.z;
  engine::Tween::Move(&object(), target, FlightSeconds(Planar(here, target)))
      .SetEase(engine::Ease::kInQuad)
      .OnComplete([onDone = std::move(onDone)] {
        if (onDone) onDone();
      });
  FaceTowards(target);
  if (withSound) PlayOneShot(NameMusic::FlyOut, birdFlyOutClip, audioFlySource.get());
  MoveToBirdContainer();
  isFlyOut = true;
  isInStand = false;
}

// The bomb bird itself stays where it is and is only marked; any other bird flies off. The mark
// makes later calls of FlyOut and of the move to a branch return early.
void BirdBase::FlyOutRandom(BirdBase* bombBird) {
  if (bombBird == this) {
    isMoveRandom = true;
    KillTweens();
    return;
  }
  ClearTracks();
  PlayBody(FLY, true);
  KillTweens();
  // An even or odd draw picks the side, whichever half of the screen the bird is on.
  const float angle = engine::Random::Range(0, 10) % 2 == 0 ? kFlyOffAngle : kFlyOffAngleLeftHalf;
  const Vec3 here = object().position();
  const Vec3 direction = shell::Helper::GetDirectionFromAngle_2({0, -1, 0}, angle, here);
  Vec3 target = here + direction * kFlyOutDistance;
  target.z = here.z;
  // Half as fast again as a normal flight, so the default speed of 5 becomes 7.5. FlightSeconds is
  // not used, so the duel share does not apply.
  const float speed = (speedMove > 0 ? speedMove : 5) * 1.5f;
  engine::Tween::Move(&object(), target, Planar(here, target) / speed);
  PlayOneShot(NameMusic::FlyOut, birdFlyOutClip, audioFlySource.get());
  MoveToBirdContainer();
  isFlyOut = true;
  isMoveRandom = true;
  FaceTowards(target);
  isInStand = false;
}

void BirdBase::HightLight() {
  if (anim::SkeletonAnimation* b = body.get()) b->SetMaterial(isLockMove() ? lockOutlineMaterial : outlineMaterial);
  // The call sounds at most about once a second: it resets the timer to zero and OnFrame has to
  // bring it back to 1. The outline itself changes on each call.
  if (timmerCallSound_ >= 1) {
    PlayOneShot(NameMusic::Fly, birdCallClip, audioCallSource.get());
    timmerCallSound_ = 0;
  }
}

void BirdBase::DisableOutLine() {
  if (anim::SkeletonAnimation* b = body.get()) b->SetMaterial(normalMaterial);
}

void BirdBase::OnFrame() {
  if (timmerCallSound_ < 1) timmerCallSound_ += time().deltaTime();
  PlaySoundIdle();
}

void BirdBase::PlaySoundIdle() {
  if (!isCallSoundIdle) return;
  // The timer runs only while isCallSoundIdle is on. A new random delay is drawn after each call,
  // which keeps birds from calling in a fixed rhythm.
  timmerSoundIdle_ += time().deltaTime();
  if (timmerSoundIdle_ < timmerDelayIdle_) return;
  timmerSoundIdle_ = 0;
  PlayOneShot(NameMusic::Idle, birdCallClip, audioSourceIdle.get());
  timmerDelayIdle_ = static_cast<float>(engine::Random::Range(5, 7));
}

void BirdBase::StopFlySound() {
  if (engine::AudioSource* source = audioFlySource.get()) engine::TweenVolume(*source, 0, 0.5f);
}

// The belly mark goes with the body: a hidden bird (in its egg, or blown up
// by its bomb) leaves no mark behind.
void BirdBase::DisableBody() {
  if (anim::SkeletonAnimation* b = body.get()) b->object().SetActive(false);
  if (render::SpriteRenderer* m = mark.get()) m->object().SetActive(false);
}

void BirdBase::ActiveBody() {
  if (anim::SkeletonAnimation* b = body.get()) b->object().SetActive(true);
  if (render::SpriteRenderer* m = mark.get()) m->object().SetActive(true);
}

// The callback is tied to this one animation entry, unlike OnAnimEndDone, which hears of every
// animation on the body. Without a valid body nothing plays and onDone is not called.
void BirdBase::PlayAnim(std::string_view name, bool loop, std::function<void()> onDone) {
  anim::SkeletonAnimation* b = body.get();
  if (!b || !b->valid()) return;
  ClearTracks();
  ListenToBody();
  anim::TrackEntryPtr entry = b->state().SetAnimation(0, name, loop);
  if (entry && onDone) entry->OnComplete([onDone = std::move(onDone)](anim::TrackEntry&) { onDone(); });
}

// Turns the bird's colour id into a skin name: an idSkin of 2 gives skin-3. With no matching entry
// skin-1 stays, and with several the last one wins.
void BirdBase::SetSkin() {
  std::string name = "skin-1";
  for (const economy::BirdSkin& entry : CurrentBirdSkins()) {
    if (entry.idBird == economy::BirdSkin::IdBirdOfColour(id)) name = "skin-" + std::to_string(entry.idSkin + 1);
  }
  SetSkinWithName(name);
}

void BirdBase::SetSkinWithName(std::string_view skinName) {
  anim::SkeletonAnimation* b = body.get();
  if (!b || !b->valid()) return;
  const anim::Skin* dataSkin = b->skeleton().data().FindSkin(skinName);
  // An unknown name leaves the present look as it is.
  if (!dataSkin) return;
  anim::Skin skin("new_skin");
  skin.AddSkin(*dataSkin);
  b->skeleton().SetSkin(skin);
  // Must follow SetSkin: putting the slots back to the setup pose makes them take their pictures
  // from the new skin.
  b->skeleton().SetSlotsToSetupPose();
}

}  // namespace puzzle
