/*
 * Picks a drawing function by the figure's name, with a labelled card for names it doesn't know,
 * and collects the parts it appends. The drawing functions work in a box about one unit wide and
 * high around the origin; BuildFigure then scales their parts to pose.size. FigureSlots and
 * FigureBodyOffset describe the same figures without building them.
 */
#include "platform/anim/figure.h"

#include <algorithm>
#include <string>

#include "platform/anim/figure_kit.h"

namespace anim {
namespace {

using namespace kit;

// Anything without a drawing of its own: a labelled card with a bar that
// shows how far the animation has got, so its timing is still visible.
void Box(const FigurePose& pose, std::vector<FigurePart>& out) {
  const size_t first = out.size();
  Add(out, FigurePart::kRoundedRect, {0, 0}, {0.9f, 0.9f}, pose.primary, "body").cornerRadius = 0.12f;
  if (!pose.label.empty()) AddText(out, {0, 0.08f}, 0.16f, std::string(pose.label), kInk, "label");
  if (!pose.animation.empty()) {
    AddText(out, {0, -0.16f}, 0.09f, std::string(pose.animation), Darker(kInk, 1.5f), "label");
    const float p = Progress(pose);
    // The centre moves half as fast as the width grows, which pins the left edge at -0.35: at p =
    // 0.5 the centre is -0.175 and the width 0.35, so the bar ends at 0.
    Add(out, FigurePart::kRect, {-0.35f + 0.35f * p, -0.34f}, {0.7f * p, 0.05f}, pose.accent, "bar", 0, 0);
  }
  const float s = 1 + 0.04f * Wave(pose);
  Place(out, first, {0, 0}, 0, {s, s});
}

}  // namespace

void BuildFigure(const FigurePose& pose, std::vector<FigurePart>& out) {
  const size_t first = out.size();
  const std::string_view f = pose.figure;
  if (f == "bird") {
    Bird(pose, out);
  } else if (f == "bomb") {
    Bomb(pose, out);
  } else if (f == "cage") {
    Cage(pose, out);
  } else if (f == "egg") {
    Egg(pose, out);
  } else if (f == "clock") {
    Clock(pose, out);
  } else if (f == "padlock") {
    Padlock(pose, out);
  } else if (f == "burst") {
    Burst(pose, out);
  } else if (f == "branch") {
    Branch(pose, out);
  } else {
    Box(pose, out);
  }
  // Starting at `first` leaves parts that were already in `out` unscaled.
  for (size_t i = first; i < out.size(); ++i) {
    FigurePart& p = out[i];
    p.center = {p.center.x * pose.size.x, p.center.y * pose.size.y};
    p.size = {p.size.x * pose.size.x, p.size.y * pose.size.y};
    // Widths and radii are single numbers, so they follow the shorter side: in a 200 by 100 figure
    // a radius of 0.12 becomes 12.
    const float k = std::min(pose.size.x, pose.size.y);
    p.outlineWidth *= k;
    p.cornerRadius *= k;
  }
}

// The lists are kept by hand and don't depend on the pose, so a slot added to a drawing function
// must be added here too.
std::vector<std::string_view> FigureSlots(std::string_view figure) {
  if (figure == "bird") {
    return {"wing_back", "tail", "feet", "body", "belly", "mark", "eye", "beak", "wing_front", "brow", "fx"};
  }
  if (figure == "bomb") return {"body", "shine", "cap", "fuse", "spark"};
  if (figure == "cage") return {"ring", "body", "bars"};
  if (figure == "egg") return {"body", "cap", "spots", "crack"};
  if (figure == "clock") return {"bell", "legs", "body", "face", "hands", "fx"};
  if (figure == "padlock") return {"shackle", "body", "keyhole"};
  if (figure == "burst") return {"rays", "body"};
  if (figure == "branch") return {"body", "leaf", "mark"};
  return {"body", "label", "bar"};
}

engine::Vec2 FigureBodyOffset(const FigurePose& pose) {
  if (pose.figure != "bird") return {};
  const engine::Vec2 o = BirdBodyOffset(pose);
  return {o.x * pose.size.x, o.y * pose.size.y};
}

}  // namespace anim
