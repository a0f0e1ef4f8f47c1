#pragma once

#include <vector>

#include "platform/engine/core/handle.h"

namespace engine {
class Engine;
}
namespace ui {
class Image;
}

// The pictures of the skins a weekend or set offer will grant, from the
// picks stored for the day: the offers' boxes and the banner parts show the
// same thing from the same code.
namespace economy::sale_pictures {

// The weekend birds: image i shows the i-th stored bird skin's icon at its
// native size and hides past the list. With no stored list nothing changes.
void ShowRandomBirds(engine::Engine& engine, const std::vector<engine::Ref<ui::Image>>& skins);

// The weekend branches and themes.
struct BranchThemeImages {
  std::vector<engine::Ref<ui::Image>> themeIcons;
  std::vector<engine::Ref<ui::Image>> branchIcons;
  // Behind each branch: the theme of the branch's own id.
  std::vector<engine::Ref<ui::Image>> backgroundBranchIcons;
};
// Theme i shows the i-th stored theme; branch j its six-bird view when it
// has one (the picture then gives way to it), else its four-bird picture.
// Pictures past the lists hide. With either list missing nothing changes.
void ShowRandomBranchTheme(engine::Engine& engine, const BranchThemeImages& images);

// The day's skin set: each part shows only while the player lacks it.
struct SetSkinImages {
  engine::ObjectRef birdParent, branchParent, themeParent;
  engine::Ref<ui::Image> birdIcon, branchIcon, branchBgIcon, themeIcon;
  // The row of the branch and theme, hidden when both are owned (boxes only).
  engine::ObjectRef botParent;
};
// With no stored set, or a set the catalogue lacks, nothing changes.
void ChangeIcon(engine::Engine& engine, const SetSkinImages& images);

}  // namespace economy::sale_pictures
