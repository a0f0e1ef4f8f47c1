/*
 * Draws the bird in two steps: LookFor turns the animation's name and progress into a BirdLook,
 * and Bird turns that look into parts. The parts are appended from back to front in setup-pose
 * coordinates, then moved, tilted and squashed together by one Place call. BirdBodyOffset reads
 * its answer from the same LookFor, so attachment points follow the offset that is drawn.
 */
#include <cmath>

#include "platform/anim/figure_kit.h"

namespace anim::kit {
namespace {

// How the bird holds itself at one moment.
struct BirdLook {
  Vec2 offset;
  float tilt = 0;         // degrees, whole bird
  Vec2 squash{1, 1};
  float wingLift = -15;   // degrees above folded-back; -15 rests against the body
  bool backWing = false;  // the far wing shows while flying
  float eyes = 1;         // 1 open, 0 closed
  bool happyEyes = false;
  bool feet = true;
  bool brows = false;
  float zzz = -1;         // phase of the floating "z", <0: none
  Color tint = Color::Clear();  // mixed into the body colour by its alpha
};

// Matches on substrings and the first hit wins, so the order of the tests matters: "pre_sleep"
// also contains "sleep" and has to be tested before it. The setup pose has an empty word and keeps
// the defaults.
BirdLook LookFor(const FigurePose& pose) {
  BirdLook look;
  const std::string word = PoseWord(pose.animation);
  const float p = Progress(pose);
  if (word.empty()) return look;
  if (Has(word, "fly")) {
    // A whole number of flaps, near 0.3 seconds each, lets a loop end where it began: a 1 second
    // animation gives 3.33, rounded to 3. Very short or zero durations still get one.
    const float flaps = std::max(1.0f, std::round(pose.duration / 0.3f));
    look.wingLift = 20 + 50 * Wave(pose, flaps);
    look.backWing = true;
    look.feet = false;
    look.tilt = 8;
    look.offset.y = 0.03f * Wave(pose, flaps);
  } else if (Has(word, "ground")) {
    const float h = Hump(pose);
    look.squash = {1 + 0.15f * h, 1 - 0.15f * h};
    look.offset.y = -0.06f * h;
    // The wing sinks from 60 degrees to -15, the resting lift, so landing runs into the folded
    // pose without a jump.
    look.wingLift = 60 - 75 * p;
    look.backWing = p < 0.5f;
  } else if (Has(word, "pre_sleep")) {
    look.eyes = 1 - 0.7f * p;
    // Ends at the -6 degrees that the "sleep" branch holds, so the tilt carries on from one to the
    // other.
    look.tilt = -6 * p;
    look.offset.y = -0.02f * p;
  } else if (Has(word, "sleep")) {
    const float w = Wave(pose);
    look.eyes = 0;
    look.squash = {1 + 0.03f * w, 1 - 0.03f * w};
    look.tilt = -6;
    look.zzz = p;
  } else if (Has(word, "wake")) {
    look.eyes = std::min(1.0f, p * 2);
    look.offset.y = 0.08f * Hump(pose);
    look.wingLift = -15 + 50 * Hump(pose);
  } else if (Has(word, "attack") || Has(word, "punch")) {
    look.offset.x = 0.12f * Hump(pose);
    look.tilt = -12 * Hump(pose);
    look.brows = true;
  } else if (Has(word, "dance") || Has(word, "win") || Has(word, "jump") || Has(word, "gym")) {
    // Taking the absolute value of two waves gives four hops, while the signed wave below leans
    // the bird to the other side on each hop.
    look.offset.y = 0.08f * std::fabs(Wave(pose, 2));
    look.tilt = 10 * Wave(pose, 2);
    look.wingLift = 20 * std::fabs(Wave(pose, 2));
    look.happyEyes = !Has(word, "gym");
  } else if (Has(word, "walk")) {
    look.offset.y = 0.03f * std::fabs(Wave(pose, 2));
    look.tilt = 4 * Wave(pose, 2);
  } else if (Has(word, "eat")) {
    look.tilt = -20 * std::fabs(Wave(pose, 2));
  } else if (Has(word, "shak") || Has(word, "brush")) {
    look.tilt = 8 * Wave(pose, 6);
  } else if (Has(word, "angry")) {
    look.brows = true;
    look.tilt = 3 * Wave(pose, 4);
    // The alpha here is a mixing weight, not transparency: the body colour moves 30% of the way to
    // red.
    look.tint = Color(0.9f, 0.2f, 0.15f, 0.3f);
  } else if (Has(word, "sick")) {
    look.eyes = 0.5f;
    look.tint = Color(0.45f, 0.7f, 0.3f, 0.4f);
  } else if (Has(word, "hungry")) {
    look.eyes = 0.7f;
    look.tilt = -5;
  } else if (Has(word, "massage") || Has(word, "healthy") || Has(word, "full") || Has(word, "clear")) {
    look.happyEyes = true;
    look.offset.y = 0.02f * Wave(pose);
  } else {  // "idle" and any other: a gentle bob with a blink near the loop end
    look.offset.y = 0.02f * Wave(pose);
    // The blink lasts 8% of the loop, so in a 2 second loop the eyes are shut from about 1.76 to
    // 1.92 seconds.
    if (p > 0.88f && p < 0.96f) look.eyes = 0;
  }
  return look;
}

void AddWing(std::vector<FigurePart>& out, Vec2 shoulder, float lift, Color fill, std::string_view slot) {
  const float a = -lift * engine::kDeg2Rad;  // positive lift swings the tip up
  const Vec2 tip{-std::cos(a) * 0.19f, -std::sin(a) * 0.19f};
  Add(out, FigurePart::kEllipse, shoulder + tip, {0.42f, 0.22f}, fill, slot, -lift);
}

void AddEye(std::vector<FigurePart>& out, const BirdLook& look, Color lid) {
  const Vec2 eye{0.16f, 0.13f};
  if (look.happyEyes) {
    AddLine(out, eye + Vec2{-0.07f, -0.02f}, eye + Vec2{0, 0.04f}, 0.03f, kInk, "eye");
    AddLine(out, eye + Vec2{0, 0.04f}, eye + Vec2{0.07f, -0.02f}, 0.03f, kInk, "eye");
    return;
  }
  // Nearly shut eyes become a single stroke, which also ends the function before the eyeball and
  // lid are drawn.
  if (look.eyes <= 0.05f) {
    AddLine(out, eye + Vec2{-0.08f, 0.01f}, eye + Vec2{0.08f, -0.01f}, 0.03f, kInk, "eye");
    return;
  }
  Add(out, FigurePart::kCircle, eye, {0.2f, 0.2f}, kWhite, "eye");
  Add(out, FigurePart::kCircle, eye + Vec2{0.03f, 0}, {0.1f, 0.1f}, kInk, "eye", 0, 0);
  Add(out, FigurePart::kCircle, eye + Vec2{0.05f, 0.03f}, {0.03f, 0.03f}, kWhite, "eye", 0, 0);
  if (look.eyes < 0.95f) {  // the lid comes down over the top of the eye
    // With eyes at 0.5, h is 0.11 and the lid spans from 0.11 above the eye's centre to 0.02 below
    // it, covering the upper half.
    const float h = 0.22f * (1 - look.eyes);
    Add(out, FigurePart::kEllipse, eye + Vec2{0, 0.1f - h * 0.5f}, {0.23f, h + 0.02f}, lid, "eye", 0, 0);
  }
}

// Marks use setup-pose coordinates, because Bird's later Place call moves them along with the
// body. An unknown name adds nothing.
void AddMark(std::vector<FigurePart>& out, std::string_view mark, const FigurePose& pose) {
  if (mark.empty()) return;
  if (mark == "stripes") {
    for (int i = 0; i < 3; ++i) {
      const float x = -0.2f + 0.1f * static_cast<float>(i);
      AddLine(out, {x, 0.32f}, {x - 0.08f, 0.12f}, 0.035f, Darker(pose.primary, 0.7f), "mark");
    }
  } else if (mark == "spots") {
    Add(out, FigurePart::kCircle, {-0.2f, 0.15f}, {0.09f, 0.09f}, pose.secondary, "mark", 0, 0);
    Add(out, FigurePart::kCircle, {-0.08f, 0.27f}, {0.07f, 0.07f}, pose.secondary, "mark", 0, 0);
    Add(out, FigurePart::kCircle, {-0.25f, -0.02f}, {0.06f, 0.06f}, pose.secondary, "mark", 0, 0);
  } else if (mark == "crest") {
    for (int i = 0; i < 3; ++i) {
      const float x = -0.02f + 0.08f * static_cast<float>(i);
      // A triangle's apex lies along its local x axis, so 90 degrees points it up; the three
      // spikes fan out at 105, 90 and 75 degrees.
      Add(out, FigurePart::kTriangle, {x, 0.44f}, {0.16f, 0.08f}, pose.accent, "mark", 90 - 15.0f * (i - 1));
    }
  } else if (mark == "crown") {
    const Color gold = Color::Bytes(242, 201, 76);
    Add(out, FigurePart::kRect, {0.05f, 0.4f}, {0.24f, 0.07f}, gold, "mark");
    for (int i = 0; i < 3; ++i) {
      Add(out, FigurePart::kTriangle, {-0.05f + 0.1f * static_cast<float>(i), 0.47f}, {0.1f, 0.08f}, gold, "mark", 90);
    }
  } else if (mark == "bow") {
    Add(out, FigurePart::kTriangle, {-0.06f, 0.4f}, {0.14f, 0.12f}, pose.accent, "mark", 0);
    Add(out, FigurePart::kTriangle, {-0.2f, 0.4f}, {0.14f, 0.12f}, pose.accent, "mark", 180);
    Add(out, FigurePart::kCircle, {-0.13f, 0.4f}, {0.06f, 0.06f}, Darker(pose.accent), "mark");
  } else if (mark == "glasses") {
    FigurePart& ring = Add(out, FigurePart::kCircle, {0.16f, 0.13f}, {0.26f, 0.26f}, Color::Clear(), "mark");
    // Add derives the outline from the fill, which is clear here, so the visible rim must be set
    // by hand. This has to happen before the next append, which may reallocate the vector and
    // leave `ring` dangling.
    ring.outline = kInk;
    ring.outlineWidth = 0.03f;
    AddLine(out, {0.03f, 0.15f}, {-0.1f, 0.2f}, 0.025f, kInk, "mark");
  } else if (mark == "scarf") {
    Add(out, FigurePart::kRoundedRect, {0.1f, -0.06f}, {0.5f, 0.1f}, pose.accent, "mark", -15).cornerRadius = 0.04f;
  }
}

}  // namespace

Vec2 BirdBodyOffset(const FigurePose& pose) { return LookFor(pose).offset; }

void Bird(const FigurePose& pose, std::vector<FigurePart>& out) {
  const BirdLook look = LookFor(pose);
  // The tint's alpha goes in as the mix factor, and the wings, tail and eyelid then take their
  // shades from the mixed colour.
  const Color body = look.tint.a > 0 ? Mix(pose.primary, {look.tint.r, look.tint.g, look.tint.b}, look.tint.a)
                                     : pose.primary;
  const size_t first = out.size();
  if (look.backWing) AddWing(out, {0.0f, 0.07f}, look.wingLift + 10, Darker(body, 0.7f), "wing_back");
  Add(out, FigurePart::kTriangle, {-0.42f, 0.03f}, {0.2f, 0.22f}, Darker(body, 0.8f), "tail", 180);
  if (look.feet) {
    AddLine(out, {-0.04f, -0.36f}, {-0.06f, -0.47f}, 0.035f, pose.accent, "feet");
    AddLine(out, {0.08f, -0.36f}, {0.1f, -0.47f}, 0.035f, pose.accent, "feet");
  }
  Add(out, FigurePart::kCircle, {0, 0}, {0.8f, 0.8f}, body, "body");
  Add(out, FigurePart::kEllipse, {0.08f, -0.15f}, {0.5f, 0.38f}, pose.secondary, "belly", 0, 0);
  // Drawn before the eye, beak and front wing, so those cover the decoration where they overlap.
  AddMark(out, pose.mark, pose);
  AddEye(out, look, Darker(body, 0.9f));
  Add(out, FigurePart::kTriangle, {0.44f, 0.03f}, {0.17f, 0.15f}, pose.accent, "beak");
  AddWing(out, {0.04f, 0.02f}, look.wingLift, Darker(body, 0.85f), "wing_front");
  if (look.brows) {
    AddLine(out, {0.08f, 0.27f}, {0.24f, 0.22f}, 0.035f, kInk, "brow");
  }
  // Runs before the z's are added, so they float upright and undistorted while the bird tilts and
  // breathes.
  Place(out, first, look.offset, look.tilt, look.squash);
  if (look.zzz >= 0) {
    // Two z's rise half a loop apart and fade at both ends, so loops join up.
    for (float lag : {0.0f, 0.5f}) {
      // At phase 0.75 the two z's are at 0.75 and 0.25. Each has zero alpha when it wraps from 1
      // back to 0, which hides its jump to the start.
      const float q = std::fmod(look.zzz + lag, 1.0f);
      Color ink = kInk;
      ink.a = std::sin(engine::kPi * q);
      AddText(out, {0.28f + 0.14f * q, 0.4f + 0.25f * q}, 0.08f + 0.06f * q, "z", ink, "fx");
    }
  }
}

}  // namespace anim::kit
