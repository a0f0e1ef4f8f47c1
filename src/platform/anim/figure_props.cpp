/*
 * Draws the props: bomb, cage, egg, clock, padlock, burst and branch. Each function appends parts
 * from back to front, then animates them according to the animation's last path segment and
 * progress, mostly through Place. Place acts on everything from an index to the end of the list,
 * so the moment it is called decides what moves: parts added later stay still. Saved indices such
 * as `bars`, `cap` and `star` let one group move apart from the rest.
 */
#include <cmath>
#include <iterator>

#include "platform/anim/figure_kit.h"

namespace anim::kit {
namespace {

// Grows to a little over full size and settles (a pop-in).
float PopScale(float p) { return p < 0.7f ? 1.15f * p / 0.7f : 1.15f - 0.15f * (p - 0.7f) / 0.3f; }

// An ellipse with only a rim. Add would derive a rim colour from the clear fill, so the outline is
// set here afterwards; `width` scales later with the figure's shorter side.
FigurePart& Ring(std::vector<FigurePart>& out, Vec2 center, Vec2 size, Color color, float width,
                 std::string_view slot) {
  FigurePart& p = Add(out, FigurePart::kEllipse, center, size, Color::Clear(), slot, 0, 0);
  p.outline = color;
  p.outlineWidth = width;
  return p;
}

}  // namespace

void Bomb(const FigurePose& pose, std::vector<FigurePart>& out) {
  const std::string word = PoseWord(pose.animation);
  const float p = Progress(pose);
  const size_t first = out.size();
  Add(out, FigurePart::kCircle, {0, -0.05f}, {0.7f, 0.7f}, pose.primary, "body");
  Add(out, FigurePart::kCircle, {-0.13f, 0.08f}, {0.14f, 0.14f}, Color(1, 1, 1, 0.35f), "shine", 0, 0);
  Add(out, FigurePart::kRect, {0.19f, 0.26f}, {0.16f, 0.1f}, Color::Bytes(120, 120, 130), "cap", 45);
  AddLine(out, {0.24f, 0.31f}, {0.34f, 0.44f}, 0.035f, pose.secondary, "fuse");
  // The spark is missing in the setup pose; otherwise its diameter flickers between 0.1 and 0.15,
  // eight times per animation.
  const float spark = word.empty() ? 0 : 0.1f + 0.05f * std::fabs(Wave(pose, 4));
  if (spark > 0) Add(out, FigurePart::kCircle, {0.36f, 0.46f}, {spark, spark}, pose.accent, "spark", 0, 0);
  if (word == "start") {
    // The scale starts at 0, reaches 1.15 at 70% of the animation and settles at exactly 1, so the
    // next pose takes over at normal size.
    Place(out, first, {0, 0}, 0, Vec2{1, 1} * PopScale(p));
  } else if (word == "fall") {
    // Squaring p makes the fall speed up: halfway through, the bomb has dropped only 0.1 of its
    // 0.4.
    Place(out, first, {0, -0.4f * p * p}, 30 * p);
  } else if (!word.empty()) {
    const float s = 1 + 0.04f * Wave(pose, 2);
    Place(out, first, {0, 0}, 0, {s, s});
  }
}

void Cage(const FigurePose& pose, std::vector<FigurePart>& out) {
  const std::string word = PoseWord(pose.animation);
  const float p = Progress(pose);
  const size_t first = out.size();
  Ring(out, {0, 0.48f}, {0.1f, 0.1f}, pose.primary, 0.03f, "ring");
  Add(out, FigurePart::kEllipse, {0, 0.33f}, {0.82f, 0.26f}, pose.primary, "body");
  // Remembers where the bars start, so that "lock" can drop them without moving the ring and top.
  const size_t bars = out.size();
  for (int i = 0; i < 5; ++i) {
    const float x = -0.34f + 0.17f * static_cast<float>(i);
    AddLine(out, {x, -0.4f}, {x, 0.33f}, 0.035f, pose.secondary, "bars");
  }
  // Before "lock" finishes the bars drop in from above.
  if (word == "lock") Place(out, bars, {0, 0.5f * (1 - p) * (1 - p)}, 0);
  // Added after the bars were placed, so the base stays still during "lock" and covers their lower
  // ends.
  Add(out, FigurePart::kRoundedRect, {0, -0.42f}, {0.86f, 0.09f}, pose.primary, "body").cornerRadius = 0.03f;
  // Moves from `first`, base included, so the whole cage rattles sideways six times.
  if (word == "lock3") Place(out, first, {0.03f * Wave(pose, 6), 0}, 0);
}

void Egg(const FigurePose& pose, std::vector<FigurePart>& out) {
  const std::string word = PoseWord(pose.animation);
  const float p = Progress(pose);
  const size_t first = out.size();
  const bool breaking = word == "3-break";
  // The second half of the break swaps the whole shell for two separate pieces; the first half
  // uses the normal egg with a crack over it.
  if (breaking && p > 0.5f) {
    const float q = (p - 0.5f) * 2;
    Color shell = pose.primary;
    // Opaque until 80% of the animation, then fading to nothing: at p = 0.9 the alpha is 0.5.
    shell.a = 1 - std::max(0.0f, (p - 0.8f) / 0.2f);
    // Jagged edges where the shell split: teeth up on the cup, down on the cap.
    Add(out, FigurePart::kEllipse, {0, -0.16f}, {0.66f, 0.56f}, shell, "body");
    for (int i = 0; i < 4; ++i) {
      const float x = -0.21f + 0.14f * static_cast<float>(i);
      // The teeth have no outline, so no line shows where they join the shell of the same colour.
      Add(out, FigurePart::kTriangle, {x, 0.14f}, {0.12f, 0.15f}, shell, "body", 90, 0);
    }
    const size_t cap = out.size();
    Add(out, FigurePart::kEllipse, {0, 0.2f}, {0.56f, 0.42f}, shell, "cap");
    for (int i = 0; i < 3; ++i) {
      const float x = -0.14f + 0.14f * static_cast<float>(i);
      Add(out, FigurePart::kTriangle, {x, 0.0f}, {0.12f, 0.15f}, shell, "cap", -90, 0);
    }
    // Only the cap's parts move: by the end it has risen 0.3, drifted 0.05 to the right and turned
    // 25 degrees, while the cup stays put.
    Place(out, cap, {0.05f * q, 0.3f * q}, 25 * q);
    return;
  }
  Add(out, FigurePart::kEllipse, {0, -0.02f}, {0.66f, 0.86f}, pose.primary, "body");
  Add(out, FigurePart::kCircle, {-0.12f, 0.18f}, {0.1f, 0.1f}, pose.secondary, "spots", 0, 0);
  Add(out, FigurePart::kCircle, {0.14f, 0.02f}, {0.13f, 0.13f}, pose.secondary, "spots", 0, 0);
  Add(out, FigurePart::kCircle, {-0.05f, -0.22f}, {0.08f, 0.08f}, pose.secondary, "spots", 0, 0);
  if (breaking) {  // the crack runs across the shell over the first half
    const Vec2 zig[] = {{-0.31f, 0.04f}, {-0.15f, -0.04f}, {0, 0.06f}, {0.15f, -0.03f}, {0.31f, 0.04f}};
    // Four segments are spread over the first half, so p = 0.3 gives 2.4, rounded up to 3. The
    // bound of 4 in the loop keeps zig[i + 1] inside the five points.
    const int segments = static_cast<int>(std::ceil(p * 2 * 4));
    for (int i = 0; i < segments && i < 4; ++i) AddLine(out, zig[i], zig[i + 1], 0.025f, kInk, "crack");
  }
  if (word == "1-fall") {
    // The squash takes up only the last 15% of the fall. It peaks at p = 0.925, with the egg 10%
    // wider and 10% shorter, and is gone again at p = 1.
    const float land = p > 0.85f ? std::sin(engine::kPi * (p - 0.85f) / 0.15f) : 0;
    Place(out, first, {0, 0.6f * (1 - p) * (1 - p)}, 0, {1 + 0.1f * land, 1 - 0.1f * land});
  } else if (word == "2-idle") {
    Place(out, first, {0, 0}, 6 * Wave(pose));
  }
}

void Clock(const FigurePose& pose, std::vector<FigurePart>& out) {
  const std::string word = PoseWord(pose.animation);
  const float p = Progress(pose);
  const bool alarm = word == "3-alarm";
  const size_t first = out.size();
  // The absolute value keeps the bells hopping upwards from their resting place, never below it.
  const float ring = alarm ? 0.03f * std::fabs(Wave(pose, 8)) : 0;
  Add(out, FigurePart::kCircle, {-0.24f, 0.37f + ring}, {0.2f, 0.2f}, pose.accent, "bell");
  Add(out, FigurePart::kCircle, {0.24f, 0.37f + ring}, {0.2f, 0.2f}, pose.accent, "bell");
  AddLine(out, {-0.2f, -0.3f}, {-0.27f, -0.45f}, 0.04f, Darker(pose.primary), "legs");
  AddLine(out, {0.2f, -0.3f}, {0.27f, -0.45f}, 0.04f, Darker(pose.primary), "legs");
  Add(out, FigurePart::kCircle, {0, 0}, {0.74f, 0.74f}, pose.primary, "body");
  Add(out, FigurePart::kCircle, {0, 0}, {0.6f, 0.6f}, pose.secondary, "face");
  for (int i = 0; i < 4; ++i) {
    // The marks sit a quarter turn apart, and each is rotated by its own angle so that its long
    // side points at the centre.
    const float a = engine::kPi * 0.5f * static_cast<float>(i);
    Add(out, FigurePart::kRect, {0.25f * std::cos(a), 0.25f * std::sin(a)}, {0.05f, 0.02f}, kInk, "face",
        a / engine::kDeg2Rad, 0);
  }
  // Angles run counter-clockwise from the right, so 90 is twelve o'clock and subtracting turns a
  // hand clockwise. The hands rest at four o'clock; during "2-idle" the minute hand makes a full
  // turn while the hour hand moves 30 degrees, one hour. At p = 0.5 they show half past four.
  const float minute = 90 - (word == "2-idle" ? 360 * p : 0);
  const float hour = 90 - 120 - (word == "2-idle" ? 30 * p : 0);
  const auto hand = [&](float deg, float length, float width) {
    const float a = deg * engine::kDeg2Rad;
    AddLine(out, {0, 0}, {length * std::cos(a), length * std::sin(a)}, width, kInk, "hands");
  };
  hand(hour, 0.16f, 0.04f);
  hand(minute, 0.24f, 0.03f);
  Add(out, FigurePart::kCircle, {0, 0}, {0.05f, 0.05f}, pose.accent, "hands", 0, 0);
  if (alarm) {
    // Rocks the clock before the two strokes beside the bells are added, so those stay still while
    // it shakes.
    Place(out, first, {0, 0}, 10 * Wave(pose, 8));
    AddLine(out, {-0.5f, 0.42f}, {-0.42f, 0.36f}, 0.025f, kInk, "fx");
    AddLine(out, {0.5f, 0.42f}, {0.42f, 0.36f}, 0.025f, kInk, "fx");
  } else if (word == "2-idle") {
    Place(out, first, {0, 0}, 2 * Wave(pose));
  }
}

void Padlock(const FigurePose& pose, std::vector<FigurePart>& out) {
  const std::string word = PoseWord(pose.animation);
  const float p = Progress(pose);
  const size_t first = out.size();
  const size_t shackle = out.size();
  Ring(out, {0, 0.17f}, {0.42f, 0.5f}, pose.secondary, 0.08f, "shackle");
  // Must run before the body is added, so that only the shackle lifts and turns. The lift is
  // complete at p = 0.5, while the turn and sideways drift go on to the end.
  if (word == "unlock") Place(out, shackle, {0.04f * p, 0.16f * std::min(1.0f, p * 2)}, 20 * p);
  Add(out, FigurePart::kRoundedRect, {0, -0.14f}, {0.64f, 0.5f}, pose.primary, "body").cornerRadius = 0.08f;
  Add(out, FigurePart::kCircle, {0, -0.1f}, {0.12f, 0.12f}, kInk, "keyhole", 0, 0);
  Add(out, FigurePart::kTriangle, {0, -0.2f}, {0.14f, 0.1f}, kInk, "keyhole", -90, 0);
  if (word == "start") {
    Place(out, first, {0, 0}, 0, Vec2{1, 1} * PopScale(p));
  } else if (word == "unlock" && p > 0.7f) {
    // Fades over the last 30%: at p = 0.85 the factor is 0.5. Fill and outline both need it, or
    // the rims would remain visible; multiplying keeps parts that were already clear, such as the
    // shackle's fill, clear.
    const float fade = 1 - (p - 0.7f) / 0.3f;
    for (size_t i = first; i < out.size(); ++i) {
      out[i].fill.a *= fade;
      out[i].outline.a *= fade;
    }
  }
}

void Burst(const FigurePose& pose, std::vector<FigurePart>& out) {
  const float p = Progress(pose);
  // Twelve rays: turning 30 degrees a loop looks seamless.
  for (int i = 0; i < 12; ++i) {
    const float a = (30.0f * static_cast<float>(i) + 30 * p) * engine::kDeg2Rad;
    const Vec2 dir{std::cos(a), std::sin(a)};
    Color ray = pose.secondary;
    ray.a = 0.6f;
    AddLine(out, dir * 0.2f, dir * 0.48f, 0.05f, ray, "rays");
  }
  // The pulse at the end starts from this index, so the star grows and shrinks while the rays keep
  // their length.
  const size_t star = out.size();
  Add(out, FigurePart::kCircle, {0, 0}, {0.36f, 0.36f}, pose.primary, "body");
  for (int i = 0; i < 5; ++i) {
    const float a = 90 + 72.0f * static_cast<float>(i);
    const Vec2 dir{std::cos(a * engine::kDeg2Rad), std::sin(a * engine::kDeg2Rad)};
    // Each point is turned by its own angle to face outwards. Its base lies 0.16 from the centre,
    // inside the disc of radius 0.18, so disc and points merge into one star.
    Add(out, FigurePart::kTriangle, dir * 0.24f, {0.16f, 0.16f}, pose.primary, "body", a, 0);
  }
  const float s = 1 + 0.06f * Wave(pose);
  Place(out, star, {0, 0}, 0, {s, s});
}

// A set's decorations along a branch: `across` is how much narrower a unit
// across the branch is drawn than a unit along it, so that round things stay
// round on a long branch.
void BranchMark(const FigurePose& pose, float across, std::vector<FigurePart>& out) {
  const std::string_view mark = pose.mark;
  if (mark.empty()) return;
  // For a 300 by 100 branch `across` is 1/3, so a side of 0.12 becomes 0.04 by 0.12 here and 12 by
  // 12 once BuildFigure has scaled it.
  const auto square = [across](float side) { return Vec2{side * across, side}; };
  const float places[] = {-0.28f, 0.02f, 0.3f};
  const Color accent = pose.accent;
  if (mark == "flowers") {
    for (float x : places) {
      Add(out, FigurePart::kCircle, {x, 0.11f}, square(0.13f), accent, "mark");
      Add(out, FigurePart::kCircle, {x, 0.11f}, square(0.05f), Color::Bytes(255, 245, 157), "mark", 0, 0);
    }
  } else if (mark == "snow") {
    Add(out, FigurePart::kRoundedRect, {0.02f, 0.075f}, {0.86f, 0.05f}, kWhite, "mark").cornerRadius = 0.025f;
    for (float x : places) Add(out, FigurePart::kCircle, {x + 0.06f, 0.12f}, square(0.06f), kWhite, "mark", 0, 0);
  } else if (mark == "lanterns") {
    for (float x : places) {
      AddLine(out, {x, -0.06f}, {x, -0.15f}, 0.012f, Darker(accent), "mark");
      Add(out, FigurePart::kEllipse, {x, -0.21f}, square(0.12f), accent, "mark");
    }
  } else if (mark == "stars") {
    for (size_t i = 0; i < std::size(places); ++i) {
      AddText(out, {places[i], i % 2 ? 0.17f : 0.23f}, 0.16f, "\u2605", accent, "mark");
    }
  } else if (mark == "bolts") {
    for (float x : places) {
      AddLine(out, {x - 0.02f, 0.24f}, {x + 0.01f, 0.15f}, 0.03f, accent, "mark");
      AddLine(out, {x + 0.01f, 0.15f}, {x - 0.01f, 0.08f}, 0.03f, accent, "mark");
    }
  } else if (mark == "bubbles") {
    for (size_t i = 0; i < std::size(places); ++i) {
      FigurePart& bubble =
          Add(out, FigurePart::kCircle, {places[i], 0.16f + 0.05f * static_cast<float>(i % 2)}, square(0.1f), Color::Clear(), "mark");
      // The fill is clear, so the rim needs its colour set here, before another append can
      // invalidate the reference.
      bubble.outline = accent;
      bubble.outlineWidth = 0.015f;
    }
  } else if (mark == "gems") {
    // BuildFigure scales sizes but leaves rotation alone, so the square is still square after
    // scaling and the 45 degrees make an even diamond.
    for (float x : places) Add(out, FigurePart::kRect, {x, 0.12f}, square(0.08f), accent, "mark", 45);
  } else if (mark == "spikes") {
    for (float x : places) Add(out, FigurePart::kTriangle, {x, 0.12f}, square(0.11f), accent, "mark", 90);
  }
}

void Branch(const FigurePose& pose, std::vector<FigurePart>& out) {
  const std::string word = PoseWord(pose.animation);
  const size_t first = out.size();
  // The leaves keep their shape on a branch of any length (the figure is
  // stretched to its size afterwards).
  const float across = pose.size.x > 0 ? 3.0f * pose.size.y / pose.size.x : 1.0f;
  Add(out, FigurePart::kRoundedRect, {0, 0}, {1.0f, 0.14f}, pose.primary, "body").cornerRadius = 0.07f;
  // On a 300 by 100 branch `across` is 1 and this leaf comes out 60 long; at 600 by 100 it is 0.5
  // and the leaf is still 60 long.
  Add(out, FigurePart::kEllipse, {-0.42f, 0.1f}, {0.2f * across, 0.1f}, pose.secondary, "leaf", 30);
  Add(out, FigurePart::kEllipse, {0.44f, 0.09f}, {0.18f * across, 0.09f}, pose.secondary, "leaf", -25);
  Add(out, FigurePart::kEllipse, {0.3f, -0.1f}, {0.16f * across, 0.08f}, pose.secondary, "leaf", 20);
  // Marks get the plain height to width ratio, without the leaves' factor of 3, because they must
  // come out round. A width of zero falls back to 1 to avoid dividing by it.
  BranchMark(pose, pose.size.x > 0 ? pose.size.y / pose.size.x : 1.0f, out);
  if (word.empty()) return;
  // A landing bends the branch once; the follow-up loops sway it.
  const bool settle = word.size() > 2 && word.compare(word.size() - 2, 2, "_1") == 0 &&
                      std::count(word.begin(), word.end(), '_') >= 2;
  // The name must end in "_1" and hold at least two underscores: "a_b_1" sways, while "a_1" bends.
  // The length test comes first because size() - 2 would wrap around on shorter words.
  if (settle) {
    Place(out, first, {0, 0}, 1.5f * Wave(pose));
  } else {
    // The dip and the clockwise tilt peak halfway, at 0.03 and 4 degrees, and both return to zero,
    // so the branch ends level.
    Place(out, first, {0, -0.03f * Hump(pose)}, -4 * Hump(pose));
  }
}

}  // namespace anim::kit
