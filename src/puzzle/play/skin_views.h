#pragma once

#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace puzzle {

// The views of the branch skins and themes: for every visual id (ThemeType
// numbering), an animated branch view for branches of four, five and six
// birds, "Branches/Witch/Slot_4", and a theme backdrop, "Themes/Witch".
//
// A branch view plays its landing animation when birds land on its branch
// and loops after it. Its drawing is the skeleton "branch_witch" (the
// branch figure in the set's colours, with its decorations); under a canvas
// (a shop cell) it is built as a skeleton graphic. A backdrop is the sprite
// "theme_witch" stretched over the board's backdrop.
std::string BranchViewTemplate(int themeId, int capacity);
std::string ThemeViewTemplate(int themeId);
// "branch_witch": the visual id's skeleton; "theme_witch": its backdrop.
std::string BranchSkeletonName(int themeId);
std::string ThemeBackdropSprite(int themeId);

void RegisterSkinViews(engine::Engine& engine);

}  // namespace puzzle
