/*
 * Checks the easing curves, which map progress from 0 to 1 onto an eased value. One table holds
 * values worked out from the formulas, and the loops over kEaseCount test what the curves have in
 * common: fixed ends, clamping and no jumps. In, out and in-out forms are also checked against one
 * another, so an error can show where the table has no point. Flash curves get a test of their
 * own, because the overshoot argument sets their number of legs and with it their end value.
 */
#include "platform/engine/timing/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace engine {
namespace {

// Relies on the Ease values running from 0 to kEaseCount - 1 without gaps.
Ease EaseAt(int i) { return static_cast<Ease>(i); }

struct Point {
  Ease ease;
  float t;
  float expected;
  // Has two meanings: for the back curves how far they swing past the ends, for the flash curves
  // how many legs they have.
  float overshoot = kDefaultOvershoot;
};

// Worked out by hand from the formulas (s = 1.70158 for back).
const Point kPoints[] = {
    {Ease::kLinear, 0.3f, 0.3f},
    {Ease::kInSine, 0.5f, 0.2928932f},      // 1 - cos(pi/4)
    {Ease::kOutSine, 0.5f, 0.7071068f},     // sin(pi/4)
    {Ease::kInOutSine, 0.25f, 0.1464466f},  // (1 - cos(pi/4)) / 2
    {Ease::kInQuad, 0.5f, 0.25f},
    {Ease::kOutQuad, 0.5f, 0.75f},
    {Ease::kInOutQuad, 0.25f, 0.125f},
    {Ease::kInOutQuad, 0.75f, 0.875f},
    {Ease::kInCubic, 0.5f, 0.125f},
    {Ease::kOutCubic, 0.5f, 0.875f},
    {Ease::kInOutCubic, 0.25f, 0.0625f},
    {Ease::kInQuart, 0.5f, 0.0625f},
    {Ease::kOutQuart, 0.5f, 0.9375f},
    {Ease::kInOutQuart, 0.25f, 0.03125f},
    {Ease::kInQuint, 0.5f, 0.03125f},
    {Ease::kOutQuint, 0.5f, 0.96875f},
    {Ease::kInOutQuint, 0.75f, 0.984375f},
    {Ease::kInExpo, 0.5f, 0.03125f},  // 2^-5
    {Ease::kOutExpo, 0.5f, 0.96875f},
    {Ease::kInOutExpo, 0.25f, 0.015625f},
    {Ease::kInCirc, 0.5f, 0.1339746f},   // 1 - sqrt(0.75)
    {Ease::kOutCirc, 0.5f, 0.8660254f},  // sqrt(0.75)
    {Ease::kInOutCirc, 0.25f, 0.0669873f},
    {Ease::kInBack, 0.5f, -0.0876975f},  // 2.70158/8 - 1.70158/4
    {Ease::kOutBack, 0.5f, 1.0876975f},
    {Ease::kInBack, 0.5f, 0.125f, 0.0f},  // no overshoot: a cubic
    {Ease::kOutBack, 0.5f, 1.25f, 3.0f},  // 1 - 4/8 + 3/4
    {Ease::kInElastic, 0.5f, -0.015625f},  // -2^-5 sin(-5.75 * 2pi/3)
    {Ease::kOutElastic, 0.5f, 1.015625f},
    {Ease::kOutBounce, 0.5f, 0.765625f},  // 7.5625 (0.5 - 1.5/2.75)^2 + 0.75
    {Ease::kOutBounce, 0.2f, 0.3025f},    // 7.5625 * 0.04
    {Ease::kInBounce, 0.5f, 0.234375f},
    {Ease::kInOutBounce, 0.25f, 0.1171875f},
    {Ease::kFlash, 0.25f, 0.5f, 2.0f},     // first leg, going out
    {Ease::kFlash, 0.75f, 0.5f, 2.0f},     // second leg, coming back
    {Ease::kFlash, 0.4f, 0.8f, 3.0f},      // second of three legs, a fifth in
    {Ease::kInFlash, 0.4f, 0.96f, 3.0f},   // 1 - 0.2^2
    {Ease::kOutFlash, 0.4f, 0.64f, 3.0f},  // 1 - (1 - 0.8^2)
    {Ease::kInOutFlash, 0.1f, 0.08f, 2.0f},  // in-out quad of 0.2
    {Ease::kFlash, 0.3f, 0.3f},  // the default overshoot reads as one leg
};

TEST(EaseTest, MatchesWorkedOutValues) {
  for (const Point& p : kPoints) {
    // The expected values are rounded to about seven decimals, so float results are allowed 2e-6
    // of difference.
    EXPECT_NEAR(Evaluate(p.ease, p.t, p.overshoot), p.expected, 2e-6f)
        << EaseName(p.ease) << " at " << p.t << " overshoot " << p.overshoot;
  }
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = EaseAt(i);
    EXPECT_EQ(Evaluate(e, 0), 0.0f) << EaseName(e);
    // Exact equality holds for flash too, because the default overshoot of 1.70158 counts as one
    // leg, and an odd number of legs ends at 1.
    EXPECT_EQ(Evaluate(e, 1), 1.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << EaseName(e) << " below 0 clamps";
    EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << EaseName(e) << " above 1 clamps";
    // Comparisons with NaN are false, so a clamp written with plain < and > would let it through;
    // it has to come out as 0.
    EXPECT_EQ(Evaluate(e, std::nanf("")), 0.0f) << EaseName(e);
  }
}

TEST(EaseTest, EveryCurveIsContinuous) {
  // A wrong breakpoint or a mismatched half of an in-out curve shows as a jump.
  // Circ is steep at its vertical ends (sqrt(2/1000) there); the others stay
  // well under 0.02 per thousandth.
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = EaseAt(i);
    const bool circ = e == Ease::kInCirc || e == Ease::kOutCirc || e == Ease::kInOutCirc;
    const float limit = circ ? 0.05f : 0.02f;
    float previous = Evaluate(e, 0);
    for (int step = 1; step <= 1000; ++step) {
      const float value = Evaluate(e, static_cast<float>(step) / 1000);
      EXPECT_LT(std::abs(value - previous), limit) << EaseName(e) << " jumps at " << step / 1000.0;
      previous = value;
    }
  }
}

struct Family {
  Ease in, out, inOut;
  // Back's in-out form widens the overshoot to 1.70158 * 1.525, about 2.595, so the plain halves
  // must be given that same value to match.
  float inOutOvershoot = kDefaultOvershoot;  // what the in-out halves use
};

// Elastic is left out: its in-out form has its own period.
const Family kFamilies[] = {
    {Ease::kInSine, Ease::kOutSine, Ease::kInOutSine},
    {Ease::kInQuad, Ease::kOutQuad, Ease::kInOutQuad},
    {Ease::kInCubic, Ease::kOutCubic, Ease::kInOutCubic},
    {Ease::kInQuart, Ease::kOutQuart, Ease::kInOutQuart},
    {Ease::kInQuint, Ease::kOutQuint, Ease::kInOutQuint},
    {Ease::kInExpo, Ease::kOutExpo, Ease::kInOutExpo},
    {Ease::kInCirc, Ease::kOutCirc, Ease::kInOutCirc},
    {Ease::kInBack, Ease::kOutBack, Ease::kInOutBack, kDefaultOvershoot * 1.525f},
    {Ease::kInBounce, Ease::kOutBounce, Ease::kInOutBounce},
};

TEST(EaseTest, OutMirrorsInAndInOutJoinsTheirHalves) {
  for (const Family& f : kFamilies) {
    for (int step = 1; step < 20; ++step) {
      const float t = static_cast<float>(step) / 20;
      // Out is in turned half round: for quad at 0.25, 1 - 0.75^2 = 0.4375.
      EXPECT_NEAR(Evaluate(f.out, t), 1 - Evaluate(f.in, 1 - t), 1e-5f) << EaseName(f.out) << " at " << t;
      // Each half runs at double speed and half height. For quad, t = 0.25 gives in(0.5) / 2 =
      // 0.125, and t = 0.75 gives 0.5 + out(0.5) / 2 = 0.875. The midpoint t = 0.5 belongs to the
      // second half.
      const float joined = t < 0.5f ? Evaluate(f.in, 2 * t, f.inOutOvershoot) / 2
                                    : 0.5f + Evaluate(f.out, 2 * t - 1, f.inOutOvershoot) / 2;
      EXPECT_NEAR(Evaluate(f.inOut, t), joined, 1e-5f) << EaseName(f.inOut) << " at " << t;
    }
  }
}

TEST(EaseTest, BackAndElasticOvershootWhileTheOthersStayInRange) {
  // Back dips to about -0.08 here and its mirror rises to about 1.08; elastic reaches about 1.35.
  EXPECT_LT(Evaluate(Ease::kInBack, 0.3f), 0.0f);
  EXPECT_GT(Evaluate(Ease::kOutBack, 0.7f), 1.0f);
  EXPECT_GT(Evaluate(Ease::kOutElastic, 0.15f), 1.0f);
  for (Ease e : {Ease::kLinear, Ease::kInOutSine, Ease::kOutQuad, Ease::kInOutCubic, Ease::kOutExpo, Ease::kInCirc,
                 Ease::kOutBounce}) {
    for (int step = 0; step <= 100; ++step) {
      const float v = Evaluate(e, static_cast<float>(step) / 100);
      EXPECT_GE(v, 0.0f) << EaseName(e);
      EXPECT_LE(v, 1.0f) << EaseName(e);
    }
  }
}

// Legs alternate between going out and coming back, so an odd count ends at 1 and an even one at
// 0. The fraction is dropped, so 4.9 counts as 4 and ends at 0, while 0.2 is raised to one leg and
// ends at 1.
TEST(EaseTest, FlashLegCountDecidesWhereItEnds) {
  struct Case {
    float legs;
    float end;
  } cases[] = {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {4.9f, 0}, {0.2f, 1}};
  for (const Case& c : cases) {
    for (Ease e : {Ease::kFlash, Ease::kInFlash, Ease::kOutFlash, Ease::kInOutFlash}) {
      EXPECT_EQ(Evaluate(e, 1, c.legs), c.end) << EaseName(e) << " with " << c.legs << " legs";
      EXPECT_EQ(Evaluate(e, 0, c.legs), 0.0f) << EaseName(e);
    }
  }
  // Each leg's turning point touches the far end.
  EXPECT_NEAR(Evaluate(Ease::kFlash, 0.25f, 4), 1.0f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::kFlash, 0.5f, 4), 0.0f, 1e-6f);
}

TEST(EaseTest, NamesAreDistinct) {
  std::set<std::string> names;
  for (int i = 0; i < kEaseCount; ++i) names.emplace(EaseName(EaseAt(i)));
  // Two equal names would merge in the set and leave it smaller than the enum.
  EXPECT_EQ(names.size(), static_cast<size_t>(kEaseCount));
  EXPECT_EQ(names.count("?"), 0u);
  EXPECT_EQ(EaseName(Ease::kOutBack), "OutBack");
}

}  // namespace
}  // namespace engine
