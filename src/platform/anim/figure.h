#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/math.h"

namespace anim {

// One primitive of a skeleton's stand-in figure, in the skeleton's local space
// (x right, y up; world skeletons: world units, UI skeleton graphics: pixels).
// Parts come back to front; the renderer applies the object's transform, so a
// negative x scale flips the figure.
struct FigurePart {
  enum Kind {
    kCircle,       // ellipse inscribed in `size` (a circle when size.x == size.y)
    kEllipse,      // same shape as kCircle; kept apart so readers can tell intent
    kTriangle,     // apex at (+size.x/2, 0), base from (-size.x/2, -size.y/2) to (-size.x/2, +size.y/2)
    kRect,         // axis box of `size` before rotation
    kRoundedRect,  // kRect with corners of `cornerRadius`
    kLine,         // a stroke of length size.x and thickness size.y along the rotated x axis
    kText,         // `text` centred at `center`, glyphs size.y high
  };

  Kind kind = kRect;
  engine::Vec2 center;
  engine::Vec2 size;
  float rotation = 0;  // degrees, counter-clockwise about `center`
  engine::Color fill = engine::Color::White();
  engine::Color outline = engine::Color::Clear();
  float outlineWidth = 0;  // same units as size; 0 draws no outline
  float cornerRadius = 0;  // kRoundedRect only
  std::string text;        // kText only
  // Name of the slot the part belongs to ("body", "wing_l", ...); slot tints match on it.
  std::string slot;
};

// The drawing style of a skeleton (the game's normal / outline / lock-outline materials).
enum class FigureMaterial { kNormal, kOutline, kLockOutline };

// What a figure looks like at one moment: which drawing, its colours and the
// animation it is posed by. Built by SkeletonAnimation from its state.
struct FigurePose {
  std::string_view figure;     // "bird", "bomb", "cage", "egg", "clock", "padlock", ... or "box"
  std::string_view label;      // caption of the generic box
  std::string_view animation;  // "" in the setup pose
  float time = 0;              // seconds into the animation (looped animations wrap)
  float duration = 0;          // of the animation; 0 when there is none
  engine::Color primary = engine::Color::White();    // skin colour: bird body, egg shell, ...
  engine::Color secondary = engine::Color::White();  // belly, bands, ...
  engine::Color accent = engine::Color::White();     // beak, fuse, clock hands, ...
  engine::Vec2 size{1, 1};     // nominal bounding box of the figure in local units
  std::string_view mark;       // skin decoration: "stripes", "spots", "crest", "crown", "bow", "glasses", "scarf"
};

// Appends the parts of `pose` to `out` (no tint or material applied yet).
// Every figure names its main shape's slot "body"; outlines go there.
void BuildFigure(const FigurePose& pose, std::vector<FigurePart>& out);

// The slot names a figure's parts use (slot tints match on these).
std::vector<std::string_view> FigureSlots(std::string_view figure);

// Where the body sits at this pose relative to the setup pose (attachment
// points ride along with it), in local units.
engine::Vec2 FigureBodyOffset(const FigurePose& pose);

}  // namespace anim
