/*
 * Locks a bird inside an egg and frees it with a hammer that hangs under another bird. Init swaps
 * the locked bird's colour for kEggColour, finds the hammer's bird and hides the parts, and Appear
 * then drops the egg and flies the hammer to its place. Once the hammer colour is completed and
 * the hammer's bird has left, PlayAnimEnd starts Break, which gives the bird its colour and
 * movement back. From PlayAnimEnd until then IsOpening is true, which keeps the controller's
 * IsExtralsSettled false.
 */
#include "puzzle/obstacles/egg_lock_bird_extral.h"

#include <memory>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/obstacles/extral_flights.h"
#include "puzzle/obstacles/extral_token.h"

namespace puzzle {

namespace {

void SetActive(const engine::ObjectRef& ref, bool active) {
  if (engine::Object* o = ref.get()) o->SetActive(active);
}

}  // namespace

void EggLockBirdExtral::Init(const ExtralPlayData& record, int index) {
  ExtralPlayBase::Init(record, index);
  const auto& values = record.extralValues;
  if (BirdBase* bird = birdParent.get()) {
    bird->SetIsLockMove(true);
    bird->DisableBody();
    // The real colour has to be saved before it is overwritten, as Break restores it from here.
    // Because the swap comes before the search below, a search by colour does not find the locked
    // bird under its real colour.
    remeberIDBirdParent = bird->id;
    bird->id = kEggColour;
  }
  idBirdHasKey = values.empty() ? 0 : ExtralValueAsInt(values[0]);
  const int look = values.size() > 1 ? ExtralValueAsInt(values[1]) : 0;
  if (render::SpriteRenderer* img = hammerImg.get()) {
    // A look outside the icon list, or one with an empty name, leaves the hammer's picture as it
    // is.
    if (look >= 0 && static_cast<size_t>(look) < hammerIcon.size() && !hammerIcon[static_cast<size_t>(look)].empty()) {
      img->sprite = hammerIcon[static_cast<size_t>(look)];
    }
  }
  if (anim::SkeletonAnimation* ske = skeEgg.get(); ske && ske->valid()) {
    // Skins count from 1 and icons from 0: look 1 takes hammerIcon[1] and "skin-2".
    ske->skeleton().SetSkin("skin-" + std::to_string(look + 1));
  }
  // With a branch, the hammer colour doubles as the position from the top.
  BirdBase* hammerBird = values.size() >= 3 ? ExtralBirdAt(ExtralValueAsInt(values[2]), idBirdHasKey)
                                            : FindExtralBirdOfColour(idBirdHasKey);
  birdHasKey = hammerBird ? hammerBird->RefAs<BirdBase>() : engine::Ref<BirdBase>{};
  if (engine::Object* h = hammer.get(); h && hammerBird) {
    h->SetParent(&hammerBird->object());
    h->SetLocalPosition(kHammerOffset);
    // The hammer carries the colour to complete and its mark.
    if (auto* token = h->GetComponent<ExtralToken>()) token->DressAs(*hammerBird);
  }
  SetActive(body, false);
  SetActive(hammer, false);
  SetActive(fxEggDestroy, false);
}

void EggLockBirdExtral::PlayEgg(const std::string& clip) const { PlayOneShot(clip, audioCageSource.get()); }

void EggLockBirdExtral::PlayAnimAppear() {
  ExtralPlayBase::PlayAnimAppear();
  StartRoutine(Appear());
}

// Drops the egg, lets it idle, then flies the hammer if both it and its bird exist. Without them
// the egg still becomes ready.
engine::Routine EggLockBirdExtral::Appear() {
  engine::Routine grounded = WaitOnGround(birdParent);
  co_await grounded;
  SetActive(body, true);
  PlayEgg(eggLockClip);
  engine::Routine fallen = WaitDone(PlayOnce(skeEgg.get(), "1-fall"));
  co_await fallen;
  if (anim::SkeletonAnimation* ske = skeEgg.get(); ske && ske->valid()) ske->state().SetAnimation(0, "2-idle", true);
  if (hammer && birdHasKey) {
    const TokenFlight flight =
        TokenFlight::Chiming(FlightLayer::kObstacles, true, kHammerOffset, hammerAppearClip, hammerSource);
    engine::Routine toHammerBird = FlyTokensToOpeners({{hammer, birdHasKey}}, flight);
    co_await toHammerBird;
  }
  AnnounceShown(true);
  isReady = true;
}

// Unlike the bomb, the egg ignores moves that do not complete the hammer colour. With an empty
// birdHasKey there is nobody to wait for, so it opens without delay.
void EggLockBirdExtral::CheckExtralHandle(BirdBase* bird, StandingBase* /*stand*/, bool isFlyOut) {
  OpenOnCompletedColour(bird, isFlyOut, idBirdHasKey, birdHasKey);
}

void EggLockBirdExtral::PlayAnimEnd() {
  // Set before the base call reports the obstacle as finished, so the controller can tell that the
  // egg is done but still opening.
  ending_ = true;
  StartRoutine(Break());
  ExtralPlayBase::PlayAnimEnd();
}

engine::Routine EggLockBirdExtral::Break() {
  if (engine::Object* h = hammer.get()) {
    const engine::Object* strike = posLock.get();
    // Without a strike point the hammer's target is its own position, which makes the flight 0
    // seconds long.
    const engine::Vec3 to = strike ? strike->position() : h->position();
    const float seconds = SendTokenTo(*h, to, kHammerSpeed, getHammerClip, hammerSource);
    // Half a turn every 0.15 s, each loop adding to the last; it has no end of its own and is
    // stopped on arrival.
    engine::Tween::LocalRotate(h, 180, 0.15f)
        .SetEase(engine::Ease::kLinear)
        .SetLoops(-1, engine::LoopType::kIncremental);
    co_await engine::Wait{seconds};
    engine().tweens().KillTarget(h);
  }
  // The body is switched on as the shell starts to break, but colour and movement come back only
  // after the animation.
  if (BirdBase* bird = birdParent.get()) bird->ActiveBody();
  PlayEgg(eggOpenClip);
  const std::shared_ptr<bool> broken = PlayOnce(skeEgg.get(), "3-break");
  SetActive(fxEggDestroy, true);
  // Keeps the hammer in view for the first 0.2 s of the break.
  co_await engine::Wait{0.2f};
  SetActive(hammer, false);
  engine::Routine waitBroken = WaitDone(broken);
  co_await waitBroken;
  SetActive(body, false);
  if (!isOpened) {
    isOpened = true;
    if (BirdBase* bird = birdParent.get()) {
      bird->id = remeberIDBirdParent;
      bird->SetIsLockMove(false);
    }
  }
}

// Init may have hung the hammer under another bird, and Break moves it to the bird layer, so it
// need not vanish with the egg and is hidden here. The base call comes first, to stop routines
// that could still move it.
void EggLockBirdExtral::OnRemoved() {
  ExtralPlayBase::OnRemoved();
  if (engine::Object* h = hammer.get()) {
    engine().tweens().KillTarget(h);
    h->SetActive(false);
  }
}

void EggLockBirdExtral::ResetExtral() { object().Destroy(); }

}  // namespace puzzle
