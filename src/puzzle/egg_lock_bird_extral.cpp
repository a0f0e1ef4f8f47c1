/*
 * Runs an obstacle that keeps one bird locked in an egg until a bird of the key colour flies out.
 * Init hides the bird's body and swaps its colour id, Appear shows the egg and sends the hammer to
 * the bird that carries it, and CheckExtralHandle watches for the matching flight. Break then
 * flies the hammer to the egg and gives the bird its id and movement back. The routines wait on
 * animDone_, which PlayOnce clears and the end of a clip sets.
 */
#include "puzzle/egg_lock_bird_extral.h"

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
#include "puzzle/tutorial_controller.h"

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
    // The real id has to be saved before kEggColour overwrites it, because Break restores it from
    // here.
    remeberIDBirdParent = bird->id;
    bird->id = kEggColour;
  }
  // The record lists the key colour, then the look, then optionally a branch. A missing colour or
  // look counts as 0.
  idBirdHasKey = values.empty() ? 0 : ExtralValueAsInt(values[0]);
  const int look = values.size() > 1 ? ExtralValueAsInt(values[1]) : 0;
  if (render::SpriteRenderer* img = hammerImg.get()) {
    // The hammer carries its colour: the branch to complete reads at a glance.
    img->sprite = "bird_mark_" + std::to_string(idBirdHasKey);
    if (look >= 0 && static_cast<size_t>(look) < hammerIcon.size() && !hammerIcon[static_cast<size_t>(look)].empty()) {
      img->sprite = hammerIcon[static_cast<size_t>(look)];
    }
  }
  if (anim::SkeletonAnimation* ske = skeEgg.get(); ske && ske->valid()) {
    // Skin names count from 1, so look 0 wears "skin-1".
    ske->skeleton().SetSkin("skin-" + std::to_string(look + 1));
  }
  // With a branch, the hammer colour doubles as the position from the top.
  BirdBase* hammerBird = values.size() >= 3 ? ExtralBirdAt(ExtralValueAsInt(values[2]), idBirdHasKey)
                                            : FindExtralBirdOfColour(idBirdHasKey);
  birdHasKey = hammerBird ? hammerBird->RefAs<BirdBase>() : engine::Ref<BirdBase>{};
  if (engine::Object* h = hammer.get(); h && hammerBird) {
    h->SetParent(&hammerBird->object());
    h->SetLocalPosition(kHammerOffset);
  }
  SetActive(body, false);
  SetActive(hammer, false);
  SetActive(fxEggDestroy, false);
}

// Plays a clip once and reports its end through animDone_. With no usable skeleton or no track
// entry the flag is set at once, since a routine waiting on it would otherwise never continue.
void EggLockBirdExtral::PlayOnce(std::string_view name) {
  animDone_ = false;
  anim::SkeletonAnimation* ske = skeEgg.get();
  if (!ske || !ske->valid()) {
    animDone_ = true;
    return;
  }
  ske->state().ClearTracks();
  anim::TrackEntryPtr entry = ske->state().SetAnimation(0, name, false);
  if (!entry) {
    animDone_ = true;
    return;
  }
  entry->OnComplete([self = RefAs<EggLockBirdExtral>()](anim::TrackEntry&) {
    if (EggLockBirdExtral* egg = self.get()) egg->animDone_ = true;
  });
}

void EggLockBirdExtral::PlayAnimAppear() {
  ExtralPlayBase::PlayAnimAppear();
  StartRoutine(Appear());
}

engine::Routine EggLockBirdExtral::Appear() {
  // A missing bird also ends the wait, so the egg still appears.
  engine::WaitUntil grounded{[this] {
    const BirdBase* bird = birdParent.get();
    return !bird || bird->onGround;
  }};
  co_await grounded;
  SetActive(body, true);
  PlaySingle(eggLockClip);
  PlayOnce("1-fall");
  engine::WaitUntil fallen{[this] { return animDone_; }};
  co_await fallen;
  if (anim::SkeletonAnimation* ske = skeEgg.get(); ske && ske->valid()) ske->state().SetAnimation(0, "2-idle", true);
  if (engine::Object* h = hammer.get(); h && birdHasKey) {
    h->SetActive(true);
    if (Level* lvl = ActiveLevel(); lvl && lvl->extralShowParent) {
      h->SetParent(lvl->extralShowParent.get(), true);
      h->SetAsLastSibling();
    }
    engine().tweens().KillTarget(h);
    h->SetLocalScale(0.0f);
    engine::Tween::Scale(h, 3.0f, 0.3f).SetEase(engine::Ease::kOutBack);
    co_await engine::Wait{0.3f};
    PlaySingle(hammerAppearClip);
    co_await engine::Wait{0.3f};
    if (BirdBase* target = birdHasKey.get()) {
      engine::Tween::Move(h, target->object().TransformPoint(kHammerOffset), 0.45f);
      // The shrink lasts 95% of the move, 0.45 * 0.95 = 0.4275 seconds, so the hammer has its
      // final size just before it lands.
      engine::Tween::Scale(h, 1.0f, 0.4275f);
    }
    co_await engine::Wait{0.45f};
    PlaySingle(hammerAppearClip);
    // The bird is looked up again because it may have gone during the wait. Killing the tweens
    // first keeps them from overriding the exact offset and scale set here.
    if (BirdBase* target = birdHasKey.get()) {
      engine().tweens().KillTarget(h);
      h->SetParent(&target->object());
      h->SetLocalPosition(kHammerOffset);
      h->SetLocalScale(1.0f);
    }
  }
  AnnounceShown(true);
  isReady = true;
}

// Any bird of the key colour that flies out counts, not just the one carrying the hammer;
// WaitHammerBirdOff then holds the ending until the carrier has left too.
void EggLockBirdExtral::CheckExtralHandle(BirdBase* bird, StandingBase* /*stand*/, bool isFlyOut) {
  if (!isFlyOut || !bird || bird->id != idBirdHasKey) return;
  state = StateExtral::Success;
  StartSuccess(WaitHammerBirdOff());
  if (TutorialController* tutorial = ActiveTutorial()) tutorial->DoneTutExtral();
}

engine::Routine EggLockBirdExtral::WaitHammerBirdOff() {
  engine::WaitUntil off{[this] {
    const BirdBase* hammerBird = birdHasKey.get();
    return !hammerBird || hammerBird->isFlyOut;
  }};
  co_await off;
  PlayAnimEnd();
}

void EggLockBirdExtral::PlayAnimEnd() {
  ending_ = true;
  StartRoutine(Break());
  ExtralPlayBase::PlayAnimEnd();
}

engine::Routine EggLockBirdExtral::Break() {
  if (engine::Object* h = hammer.get()) {
    // Read before the hammer changes parent, so the flight is measured from where it hung.
    const engine::Vec3 from = h->position();
    if (Level* lvl = ActiveLevel(); lvl && lvl->birdParent) {
      h->SetParent(lvl->birdParent.get(), true);
      h->SetAsLastSibling();
    }
    h->SetActive(true);
    engine().tweens().KillTarget(h);
    h->SetLocalScale(1.0f);
    engine::Tween::Scale(h, 1.5f, 0.35f).OnComplete([clip = getHammerClip] { PlaySingle(clip); });
    // This spin loops without end; the KillTarget after the flight is what stops it.
    engine::Tween::LocalRotate(h, 180, 0.15f)
        .SetEase(engine::Ease::kLinear)
        .SetLoops(-1, engine::LoopType::kIncremental);
    engine::Vec3 to = from;
    if (engine::Object* lock = posLock.get()) to = lock->position();
    // The time follows the distance in x and y, so the speed stays constant. Without posLock, to
    // equals from and the flight takes 0 seconds.
    const float seconds = std::hypot(to.x - from.x, to.y - from.y) / kHammerSpeed;
    engine::Tween::Move(h, to, seconds);
    co_await engine::Wait{seconds};
    engine().tweens().KillTarget(h);
  }
  // The body returns before the break clip starts, so the bird is already there as the egg opens.
  if (BirdBase* bird = birdParent.get()) bird->ActiveBody();
  PlaySingle(eggOpenClip);
  PlayOnce("3-break");
  SetActive(fxEggDestroy, true);
  co_await engine::Wait{0.2f};
  SetActive(hammer, false);
  engine::WaitUntil broken{[this] { return animDone_; }};
  co_await broken;
  SetActive(body, false);
  // The flag lets the id and the movement lock be restored a single time.
  if (!isOpened) {
    isOpened = true;
    if (BirdBase* bird = birdParent.get()) {
      bird->id = remeberIDBirdParent;
      bird->SetIsLockMove(false);
    }
  }
}

void EggLockBirdExtral::OnRemoved() {
  ExtralPlayBase::OnRemoved();
  // The hammer may hang under another bird or a level object rather than under this one, so it is
  // stopped and hidden explicitly.
  if (engine::Object* h = hammer.get()) {
    engine().tweens().KillTarget(h);
    h->SetActive(false);
  }
}

void EggLockBirdExtral::ResetExtral() { object().Destroy(); }

}  // namespace puzzle
