/*
 * Moves a matchmaking panel between waiting and found, with a bird that slides along x by tween.
 * Init sets the waiting state, MoveBirdToEndPost brings the bird in and reveals the panel when it
 * lands, and HandleActionEnd switches the bird to its attack. Init and MoveBirdToEndPost share a
 * flight counter, so a landing that a newer call has replaced does nothing.
 */
#include "pvp/labels/info_popup_macth.h"

#include <utility>

#include "platform/anim/animation_state.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/builders.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"
#include "pvp/labels/ui_avatar_player.h"

namespace pvp {

namespace {

ui::RectTransform* RectOf(engine::Object* object) {
  return object ? object->GetComponent<ui::RectTransform>() : nullptr;
}

void Play(anim::SkeletonGraphic* bird, const char* name, bool loop) {
  if (bird && bird->valid()) bird->state().SetAnimation(0, name, loop);
}

}  // namespace

// Without a post the bird's target falls back to x = 0.
float InfoPopupMacth::PostX() const {
  ui::RectTransform* post = RectOf(endPost.get());
  return post ? post->anchoredPosition().x : 0;
}

void InfoPopupMacth::Init() {
  // Raising the counter cancels a landing still under way: its number no longer matches, so it
  // neither reveals the panel nor runs its callback.
  ++flight_;
  anim::SkeletonGraphic* bird = birdDecor.get();
  if (infoType == InfoType::RedBird) {
    Play(bird, "fly", true);
    if (bird) {
      // The running tween is stopped first, or two tweens would write the same position.
      engine().tweens().KillTarget(&bird->object());
      // A post at x = 220 gives a target of 220 + 600 = 820.
      ui::UiTween::AnchorMoveX(RectOf(&bird->object()), PostX() + kAwayOffset, kFlySeconds);
      bird->object().SetActive(false);
    }
    if (UIAvatarPlayer* view = avatar.get()) view->object().SetActive(false);
  } else {
    Play(bird, "IDLE", true);
    if (bird) bird->object().SetActive(true);
    if (UIAvatarPlayer* view = avatar.get()) view->object().SetActive(true);
  }
  if (engine::Object* back = bg.get()) back->SetActive(false);
}

void InfoPopupMacth::MoveBirdToEndPost(std::function<void()> arrived) {
  const uint64_t flight = ++flight_;
  // The landing keeps a Ref and its own flight number. If Init made the counter 1 and two moves
  // made it 2 and 3, the landing of move 2 returns early and its `arrived` is dropped.
  auto land = [self = RefAs<InfoPopupMacth>(), flight, arrived = std::move(arrived)] {
    InfoPopupMacth* panel = self.get();
    if (!panel || panel->flight_ != flight) return;
    if (UIAvatarPlayer* view = panel->avatar.get()) view->object().SetActive(true);
    if (engine::Object* back = panel->bg.get()) back->SetActive(true);
    if (arrived) arrived();
  };
  anim::SkeletonGraphic* bird = birdDecor.get();
  if (!bird) {
    // With no bird to wait for, `arrived` runs before this method returns.
    land();
    return;
  }
  bird->object().SetActive(true);
  engine().tweens().KillTarget(&bird->object());
  ui::UiTween::AnchorMoveX(RectOf(&bird->object()), PostX(), kFlySeconds).OnComplete(std::move(land));
}

void InfoPopupMacth::HandleActionEnd() {
  anim::SkeletonGraphic* bird = birdDecor.get();
  if (!bird || !bird->valid()) return;
  // Tracks and pose are reset so that the attack starts from the setup pose, not from where the
  // last animation left the bones.
  bird->state().ClearTracks();
  bird->skeleton().SetToSetupPose();
  if (infoType == InfoType::RedBird) {
    bird->state().SetAnimation(0, "fly_1", false);
    // Queued behind "fly_1" on the same track, so the bird makes that move once and then loops the
    // attack.
    bird->state().AddAnimation(0, "attack", true, 0);
  } else {
    bird->state().SetAnimation(0, "ATTACK", true);
  }
}

// The avatar and the bird sit on opposite sides: `birdSide` 1 puts the avatar at x = -180 and the
// post and bird at 220, and -1 mirrors both. Init is left to the caller.
InfoPopupMacth* BuildInfoPopupMacth(engine::Object& parent, const char* name, InfoType type, ui::Vec2 position,
                                    float birdSide) {
  engine::Object* root = ui::CreateUiObject(parent, name, {0.5f, 0.5f}, {900, 320}, position);
  engine::Object* back = ui::CreateStretched(*root, "Bg");
  ui::AddImage(*back, type == InfoType::BlueBird ? "cell_bg_me" : "cell_bg")->raycastTarget = false;
  UIAvatarPlayer* view = BuildUIAvatarPlayer(*root, "Player", {0.5f, 0.5f}, {-birdSide * 180, 0}, 160);
  engine::Object* post = ui::CreateUiObject(*root, "EndPost", {0.5f, 0.5f}, {10, 10}, {birdSide * 220, 0});
  engine::Object* birdObject = ui::CreateUiObject(*root, "BirdDecor", {0.5f, 0.5f}, {220, 220}, {birdSide * 220, 0});
  auto* bird = birdObject->AddComponentWith<anim::SkeletonGraphic>([&](anim::SkeletonGraphic& s) {
    s.skeletonDataName = "duel_bird";
    s.startingAnimation = type == InfoType::RedBird ? "fly" : "IDLE";
    s.startingLoop = true;
  });
  // The opponent's bird faces the player's.
  if (birdSide > 0) birdObject->SetLocalScale(engine::Vec3{-1, 1, 1});
  return root->AddComponentWith<InfoPopupMacth>([&](InfoPopupMacth& panel) {
    panel.infoType = type;
    panel.avatar = view->RefAs<UIAvatarPlayer>();
    panel.birdDecor = bird->RefAs<anim::SkeletonGraphic>();
    panel.endPost = post->ref();
    panel.bg = back->ref();
  });
}

}  // namespace pvp
