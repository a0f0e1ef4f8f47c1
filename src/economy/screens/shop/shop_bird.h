#pragma once

#include <string_view>

#include "economy/skins/skin_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "shell/popups/reward_cell_view.h"

namespace anim {
class SkeletonAnimation;
}
namespace engine {
class Object;
}

namespace economy {

struct BirdSkinData;

// The animated preview of a bird skin on a canvas (shop cells, the win
// popup's bar, the congratulation popup): one template per bird colour,
// which wears the look of the row it shows. A reward cell stands it on its
// feet like the other bird-skin views.
class ShopBird : public engine::Component, public shell::RewardCellView {
 public:
  Kind rewardViewKind() const override { return Kind::kBirdSkin; }
  float rewardViewHalfHeight() const override { return halfOfHeight; }

  // ---- designer values ----
  // The skeleton graphic.
  engine::Ref<anim::SkeletonAnimation> body;
  // From the preview's centre down to its feet, in canvas units.
  float halfOfHeight = 0;

  // Lowers the preview by halfOfHeight (it stands on its cell's floor).
  void SetAnchoredPositionCenter();
  // The whole figure in black (a silhouette), white (its own colours) or grey.
  void TurnBlack();
  void TurnWhite();
  void TurnGray();
  // Freezes the animation on track 0.
  void StopAnim();
  // Wears the skeletal skin of the key's look.
  void Wear(const BirdSkin& skin);
};

// The row's preview made from its animation template under `parent`, at
// the parent's origin with scale 1, wearing the row's look; nullptr when the
// row has no template or it is not a bird preview.
ShopBird* SpawnBirdPreview(const BirdSkinData& row, engine::Object& parent);

}  // namespace economy
