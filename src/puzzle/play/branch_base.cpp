/*
 * Runs the look of a branch skin: landing animations, shop and reward scaling, graying, freezing
 * and the handover of perched birds. A landing plays once and its completion callback starts the
 * matching loop. The skeletal parts do nothing when the view has no valid skeleton, and graying
 * then falls back to the still picture. The floating branch replaces the landing with nothing and
 * carries birds on its body.
 */
#include "puzzle/play/branch_base.h"

#include <vector>

#include "platform/anim/skeleton.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/play/level.h"

namespace puzzle {

namespace {

const engine::Color kGray(0.5f, 0.5f, 0.5f, 1);

}  // namespace

void BranchBase::InitPlay() { PlayAnimationIdle(); }

// Picks the landing by the number of slots; another stand type returns before the tracks are
// cleared, so whatever is playing goes on.
void BranchBase::PlayAnimationGrounded() {
  anim::SkeletonAnimation* skeleton = branchAnim.get();
  if (!skeleton || !skeleton->valid()) return;
  const std::string* landing = nullptr;
  switch (standType) {
    case TypeStand::Slot_4:
      landing = &animGrounded_1;
      break;
    case TypeStand::Slot_5:
      landing = &animGrounded_2;
      break;
    case TypeStand::Slot_6:
      landing = &animGrounded_3;
      break;
    default:
      return;
  }
  skeleton->state().ClearTracks();
  anim::TrackEntryPtr entry = skeleton->state().SetAnimation(0, *landing, false);
  if (!entry) return;
  // The callback holds a handle, not a bare pointer, because the view can be gone by the time the
  // landing completes.
  entry->OnComplete([self = RefAs<BranchBase>()](anim::TrackEntry& done) {
    BranchBase* view = self.get();
    anim::SkeletonAnimation* s = view ? view->branchAnim.get() : nullptr;
    if (!s) return;
    // The loop is chosen by the name of the animation that ended, not by standType. If two
    // landings share a name, the later test wins, and a name that matches none leaves the tracks
    // alone.
    const std::string& name = done.animationName();
    const std::string* loop = nullptr;
    if (name == view->animGrounded_1) loop = &view->animGrounded_1_1;
    if (name == view->animGrounded_2) loop = &view->animGrounded_2_1;
    if (name == view->animGrounded_3) loop = &view->animGrounded_3_1;
    if (!loop) return;
    s->state().ClearTracks();
    view->entryAnim = s->state().SetAnimation(0, *loop, true);
  });
}

void BranchBase::SetScaleInShop(engine::Object* parent) {
  object().SetParent(parent);
  // Scale and position are local values, so they are set after the change of parent and count
  // against the shop cell.
  object().SetLocalScale(scaleInShop);
  object().SetLocalPosition({0, 0, 0});
}

void BranchBase::SetScaleInReward() { object().SetLocalScale(scaleInReward); }

void BranchBase::TurnGray() {
  if (anim::SkeletonAnimation* skeleton = branchAnim.get(); skeleton && skeleton->valid()) {
    skeleton->skeleton().color = kGray;
    return;
  }
  if (engine::Object* picture = icon.get()) {
    if (auto* sprite = picture->GetComponent<render::SpriteRenderer>()) sprite->color = kGray;
  }
}

void BranchBase::StopAnim() {
  anim::SkeletonAnimation* skeleton = branchAnim.get();
  if (!skeleton || !skeleton->valid()) return;
  // Only the entry now on track 0 is halted, so its pose stays on screen; an animation set later
  // gets an entry of its own.
  if (anim::TrackEntryPtr current = skeleton->state().GetCurrent(0)) current->timeScale = 0;
}

void BranchBase::SetParentBird(engine::Object* holder) {
  engine::Object* b = body.get();
  if (!b || !holder) return;
  // Changing a bird's parent alters the body's child list, so the loop walks a copy.
  const std::vector<engine::Object*> birds = b->children();
  for (engine::Object* bird : birds) bird->SetParent(holder);
}

void DrStrangeBranch::InitPlay() {
  restPosition = object().localPosition();
  PlayAnimationIdle();
}

void DrStrangeBranch::SetBirdToBranchBody(engine::Object* bird) {
  if (bird) bird->SetParent(body.get());
}

// Needs InitPlay first, because the target height is worked out from restPosition. The tween
// repeats without end, kBobSeconds each way, so one full bob takes 4 seconds.
void DrStrangeBranch::MoveIdle() {
  engine::Object* b = body.get();
  if (!b) return;
  engine::Tween::LocalMoveY(b, restPosition.y - kBobDepth * kLayoutUnit, kBobSeconds)
      .SetEase(engine::Ease::kInOutSine)
      .SetLoops(-1, engine::LoopType::kYoyo);
}

}  // namespace puzzle
