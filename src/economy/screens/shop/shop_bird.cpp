/*
 * Recolours, freezes, lowers and dresses a bird preview through the skeleton that body refers to,
 * and makes such previews from a data row. Tinting, freezing and dressing do nothing while that
 * skeleton is absent or not valid. SpawnBirdPreview instantiates the row's template, checks it,
 * places it and then has it Wear the row's look.
 */
#include "economy/screens/shop/shop_bird.h"

#include "economy/skins/bird_skin_database.h"
#include "platform/anim/skeleton.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/anim/skin.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/rect_transform.h"

namespace economy {
namespace {

void Tint(ShopBird& bird, engine::Color color) {
  if (anim::SkeletonAnimation* skeleton = bird.body.get(); skeleton && skeleton->valid()) {
    skeleton->skeleton().color = color;
  }
}

}  // namespace

// Each call starts from the present position: with halfOfHeight 40, two calls sink the preview by
// 80.
void ShopBird::SetAnchoredPositionCenter() {
  if (ui::RectTransform* rect = object().GetComponent<ui::RectTransform>()) {
    engine::Vec2 at = rect->anchoredPosition();
    at.y -= halfOfHeight;
    rect->SetAnchoredPosition(at);
  }
}

void ShopBird::TurnBlack() { Tint(*this, engine::Color(0, 0, 0, 1)); }

void ShopBird::TurnWhite() { Tint(*this, engine::Color::White()); }

void ShopBird::TurnGray() { Tint(*this, engine::Color(0.5f, 0.5f, 0.5f, 1)); }

void ShopBird::StopAnim() {
  anim::SkeletonAnimation* skeleton = body.get();
  if (!skeleton || !skeleton->valid()) return;
  if (anim::TrackEntryPtr current = skeleton->state().GetCurrent(0)) current->timeScale = 0;
}

void ShopBird::Wear(const BirdSkin& skin) {
  anim::SkeletonAnimation* skeleton = body.get();
  if (!skeleton || !skeleton->valid()) return;
  const anim::Skin* look = skeleton->skeleton().data().FindSkin(skin.SkinName());
  if (!look) return;
  // The look goes into a fresh skin, so the one held by the skeleton data stays unchanged.
  anim::Skin worn("new_skin");
  worn.AddSkin(*look);
  skeleton->skeleton().SetSkin(worn);
  skeleton->skeleton().SetSlotsToSetupPose();
}

ShopBird* SpawnBirdPreview(const BirdSkinData& row, engine::Object& parent) {
  if (row.animation.empty()) return nullptr;
  engine::Object* made = parent.engine().resources().Instantiate(row.animation, &parent);
  if (!made) return nullptr;
  ShopBird* bird = made->GetComponent<ShopBird>();
  if (!bird) {
    // Without this, a template that has no ShopBird would leave a stray object under the parent.
    made->Destroy();
    return nullptr;
  }
  made->SetLocalScale(1.0f);
  made->SetLocalPosition({0, 0, 0});
  bird->Wear(row.birdSkin);
  return bird;
}

}  // namespace economy
