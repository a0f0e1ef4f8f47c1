// The credits' scrolling, one frame at a time.
#include "progression/settings/credit_box.h"

#include <gtest/gtest.h>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"

namespace progression {
namespace {

// Steps a headless engine frame by frame and checks the height of an object that carries a
// RunningCredit: it climbs 45 units a second and is moved by creditHeight once it has left the
// band between bottomPos and topPos. The parameterised test checks one timed frame from a chosen
// start under a chosen parent. The last test lets frames add up and checks that the component's
// transPosition still equals the object's local position.
struct WrapCase {
  const char* name;
  float parentY;
  float contentY;
  // Where the content is after one frame of 1/60 s.
  float expected;
};

class RunningCreditTest : public ::testing::TestWithParam<WrapCase> {};

// At 45 units a second, one frame of 1/60 s climbs 0.75.
constexpr float kClimb = 45.0f / 60.0f;

TEST_P(RunningCreditTest, TheContentClimbsAndWrapsByTheCreditHeight) {
  const WrapCase& c = GetParam();
  engine::HeadlessApp app;
  engine::Object* parent = app.engine().CreateObject("Scroll");
  parent->SetLocalPosition({0, c.parentY, 0});
  engine::Object* content = app.engine().CreateObject("Content", parent);
  content->SetLocalPosition({12, c.contentY, 3});
  content->AddComponentWith<RunningCredit>([](RunningCredit& r) {
    r.topPos = 500;
    r.bottomPos = -500;
    r.creditHeight = 1000;
  });
  app.Step();  // created and started; the first frame has no time yet
  // The object and the component's own transPosition both go back to the start, so the expected
  // value counts exactly one timed frame.
  content->SetLocalPosition({12, c.contentY, 3});
  content->GetComponent<RunningCredit>()->transPosition = {12, c.contentY, 3};
  app.Step();
  EXPECT_NEAR(content->localPosition().y, c.expected, 1e-3);
  EXPECT_EQ(content->localPosition().x, 12);
  EXPECT_EQ(content->localPosition().z, 3);
}

// The limits are compared before the climb, strictly, and with the parent's offset: 500 stays in
// and ends at 500.75, 500.5 wraps to -498.75, and 250 under a parent at 300 counts as 550 and
// wraps to -749.25.
INSTANTIATE_TEST_SUITE_P(
    Frames, RunningCreditTest,
    ::testing::Values(WrapCase{"Between", 0, 0, kClimb}, WrapCase{"AtTheTopLine", 0, 500, 500 + kClimb},
                      WrapCase{"PastTheTopLine", 0, 500.5f, 500.5f + kClimb - 1000},
                      WrapCase{"PastTheTopWithTheParent", 300, 250, 250 + kClimb - 1000},
                      WrapCase{"BelowTheBottomLine", 0, -600, -600 + kClimb + 1000},
                      WrapCase{"AtTheBottomLine", 0, -500, -500 + kClimb}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(RunningCredit, KeepsClimbingFrameAfterFrameAndComesRound) {
  engine::HeadlessApp app;
  engine::Object* content = app.engine().CreateObject("Content");
  auto* credit = content->AddComponentWith<RunningCredit>([](RunningCredit& r) {
    r.topPos = 100;
    r.bottomPos = -1000;
    r.creditHeight = 200;
  });
  app.Step();
  app.Advance(2);  // about 90 units up
  EXPECT_NEAR(content->localPosition().y, 90, 1);
  // Five seconds climb 225 in all; one wrap takes off 200, which leaves about 25.
  app.Advance(3);  // past 100: back down by 200
  EXPECT_LT(content->localPosition().y, 100);
  EXPECT_GT(content->localPosition().y, -100);
  EXPECT_EQ(credit->transPosition.y, content->localPosition().y);
}

}  // namespace
}  // namespace progression
