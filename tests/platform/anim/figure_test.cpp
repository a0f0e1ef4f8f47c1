/*
 * Builds the drawable parts of figures for a given animation and moment and checks what can be
 * seen: states that look different, loops without a jump, colours, slots and scaling. Nothing is
 * rendered or kept between calls; each test fills a pose, gets a list of parts and compares lists
 * or looks parts up by slot.
 */
#include "platform/anim/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace anim {
namespace {

using engine::Color;

// Leaves the size at its default and fixes the primary colour, which the body colour test relies
// on.
std::vector<FigurePart> Build(std::string_view figure, std::string_view animation, float time, float duration) {
  FigurePose pose;
  pose.figure = figure;
  pose.animation = animation;
  pose.time = time;
  pose.duration = duration;
  pose.primary = Color::Bytes(200, 50, 50);
  std::vector<FigurePart> parts;
  BuildFigure(pose, parts);
  return parts;
}

// Returns the first part in the slot, as several may share one, or null. The pointer goes into the
// given list, so that list must be kept in a variable while it is used.
const FigurePart* FindSlot(const std::vector<FigurePart>& parts, std::string_view slot) {
  for (const auto& p : parts) {
    if (p.slot == slot) return &p;
  }
  return nullptr;
}

// Compares kind, place, size and rotation pair by pair in list order, with small tolerances.
// Colour, slot and text are left out, so figures that differ only in those count as the same.
bool SamePlaces(const std::vector<FigurePart>& a, const std::vector<FigurePart>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto& p = a[i];
    const auto& q = b[i];
    if (p.kind != q.kind || (p.center - q.center).Length() > 1e-4f || (p.size - q.size).Length() > 1e-4f ||
        std::abs(p.rotation - q.rotation) > 1e-3f) {
      return false;
    }
  }
  return true;
}

TEST(FigureTest, BirdStatesLookDifferent) {
  struct Case {
    const char* animation;
    float time;
    float duration;
  };
  // Fly appears twice, at 1/8 and 3/8 of its duration, so the wings must move within one animation
  // as well.
  const Case cases[] = {{"", 0, 0},          {"idle", 0.4f, 1.6f},    {"fly", 0.0625f, 0.5f},
                        {"fly", 0.1875f, 0.5f}, {"grounding", 0.2f, 0.4f}, {"pre_sleep", 0.6f, 0.8f},
                        {"sleep", 0.5f, 2.0f}, {"wakeup", 0.3f, 0.6f}};
  std::vector<std::vector<FigurePart>> looks;
  for (const Case& c : cases) looks.push_back(Build("bird", c.animation, c.time, c.duration));
  // Every look is compared with each later one: 8 looks make 28 pairs.
  for (size_t i = 0; i < looks.size(); ++i) {
    for (size_t j = i + 1; j < looks.size(); ++j) {
      EXPECT_FALSE(SamePlaces(looks[i], looks[j]))
          << cases[i].animation << "@" << cases[i].time << " vs " << cases[j].animation << "@" << cases[j].time;
    }
  }
}

TEST(FigureTest, BirdBodyIsInTheSkinColourAndFacesRight) {
  const auto parts = Build("bird", "idle", 0, 1.6f);
  const FigurePart* body = FindSlot(parts, "body");
  const FigurePart* beak = FindSlot(parts, "beak");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(beak, nullptr);
  EXPECT_EQ(body->kind, FigurePart::kCircle);
  EXPECT_EQ(body->fill, Color::Bytes(200, 50, 50));
  EXPECT_GT(beak->center.x, body->center.x);
  EXPECT_NE(FindSlot(parts, "eye"), nullptr);
}

TEST(FigureTest, SleepingBirdHasClosedEyesAndAFloatingZ) {
  const auto awake = Build("bird", "idle", 0.2f, 1.6f);
  const auto asleep = Build("bird", "sleep", 0.5f, 2.0f);
  const auto eyeParts = [](const std::vector<FigurePart>& parts) {
    return std::count_if(parts.begin(), parts.end(), [](const FigurePart& p) { return p.slot == "eye"; });
  };
  EXPECT_GT(eyeParts(awake), 1) << "white, pupil and shine";
  EXPECT_EQ(eyeParts(asleep), 1) << "one closed line";
  EXPECT_TRUE(std::any_of(asleep.begin(), asleep.end(),
                          [](const FigurePart& p) { return p.kind == FigurePart::kText && p.text == "z"; }));
}

TEST(FigureTest, LoopedBirdPosesMeetAtTheLoopSeam) {
  for (const char* animation : {"idle", "fly", "sleep"}) {
    // Time 0 and time equal to the duration must give the same picture, or the loop would jump at
    // its seam.
    EXPECT_TRUE(SamePlaces(Build("bird", animation, 0, 1), Build("bird", animation, 1, 1))) << animation;
  }
}

TEST(FigureTest, EveryFigureDrawsABodyAndItsStatesDiffer) {
  struct Case {
    const char* figure;
    const char* a;
    const char* b;
  };
  const Case cases[] = {{"bomb", "start", "fall"},          {"cage", "lock", "lock3"},
                        {"egg", "2-idle", "3-break"},       {"clock", "2-idle", "3-alarm"},
                        {"padlock", "start", "unlock"},     {"burst", "", "animation"},
                        {"branch", "animGrounded_1", "animGrounded_1_1"}, {"box", "", "anything"}};
  for (const Case& c : cases) {
    const auto a = Build(c.figure, c.a, 0.3f, 0.8f);
    const auto b = Build(c.figure, c.b, 0.3f, 0.8f);
    EXPECT_NE(FindSlot(a, "body"), nullptr) << c.figure;
    EXPECT_FALSE(SamePlaces(a, b)) << c.figure << ": " << c.a << " vs " << c.b;
    // Every part of the first state must use a slot that FigureSlots lists for the figure, so the
    // two cannot drift apart unnoticed.
    for (const auto& p : a) {
      const auto slots = FigureSlots(c.figure);
      EXPECT_NE(std::find(slots.begin(), slots.end(), p.slot), slots.end()) << c.figure << " slot " << p.slot;
    }
  }
}

// The number of cracks rises and then drops to none: 0 at the start, more at 0.4 than at 0.1, and
// 0 again at 0.9 when the shell is open.
TEST(FigureTest, EggCracksGrowAsItBreaks) {
  const auto crackCount = [](float t) {
    const auto parts = Build("egg", "3-break", t, 1.0f);
    return std::count_if(parts.begin(), parts.end(), [](const FigurePart& p) { return p.slot == "crack"; });
  };
  EXPECT_EQ(crackCount(0), 0);
  EXPECT_LT(crackCount(0.1f), crackCount(0.4f));
  EXPECT_EQ(crackCount(0.9f), 0) << "broken open: shell halves instead";
}

TEST(FigureTest, PartsScaleWithTheFigureSize) {
  FigurePose pose;
  pose.figure = "bird";
  std::vector<FigurePart> unit;
  BuildFigure(pose, unit);
  pose.size = {2, 2};
  std::vector<FigurePart> twice;
  BuildFigure(pose, twice);
  // Both lists are read with one index below, so a differing count has to stop the test here.
  ASSERT_EQ(unit.size(), twice.size());
  for (size_t i = 0; i < unit.size(); ++i) {
    EXPECT_NEAR(twice[i].center.x, unit[i].center.x * 2, 1e-5f);
    EXPECT_NEAR(twice[i].size.y, unit[i].size.y * 2, 1e-5f);
  }
}

}  // namespace
}  // namespace anim
