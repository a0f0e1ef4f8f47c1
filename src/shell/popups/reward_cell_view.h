#pragma once

#include <optional>

#include "platform/engine/core/math.h"

namespace engine {
class Object;
}

namespace shell {

enum class RewardSize { None = 0, Small = 1, Medium = 2, Large = 3 };

// Carried by the components of the animated views a reward cell can show
// (the bird-skin previews, the branch skins) so the cell knows how to place
// them; the subsystems that own those views implement it.
class RewardCellView {
 public:
  enum class Kind { kBirdSkin, kBranchSkin };

  virtual ~RewardCellView() = default;
  virtual Kind rewardViewKind() const = 0;
  // How far the view's origin sits above its middle (a bird preview stands
  // on its feet): the cell lowers it by this much.
  virtual float rewardViewHalfHeight() const { return 0; }
};

// Where a reward cell puts a view: a scale (none: the template's own) and a
// local position.
struct RewardViewPlacement {
  std::optional<float> scale;
  engine::Vec3 position{0, 0, 0};
};

// Bird skins at scale 1, lowered by their half height; branch skins at the
// cell size's branch scale, centred; any other view as its template made it,
// centred.
RewardViewPlacement PlaceRewardView(const engine::Object& view, RewardSize size);
// A branch skin's scale in a cell of this size.
float BranchScaleInRewardCell(RewardSize size);

}  // namespace shell
