/*
 * Runs the skeleton component and its SkeletonGraphic twin inside a headless engine, where Step
 * advances a given number of 1/60 s frames. The fixture puts a small test table into the engine's
 * resources, and Make attaches a component configured from it. A test then steps frames and reads
 * the animation state or asks for the figure's parts. Expected counts follow from the round
 * durations in that table, so the two must change together.
 */
#include "platform/anim/skeleton_animation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "support/anim_fixtures.h"
#include "support/log_capture.h"

namespace anim {
namespace {

using engine::HeadlessApp;
using engine::Object;

class SkeletonAnimationTest : public ::testing::Test {
 protected:
  // The table must be in the resources before a test calls Make, because components find their
  // data by name.
  SkeletonAnimationTest() : app(Options()) {
    app.engine().resources().SetText("skeletons", std::string(testing::kTestSkeletons));
    app.Step();  // the first frame has no delta
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions o;
    o.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return o;
  }

  // The callback sets the fields before the component initialises, which is why tests can read the
  // current entry straight after Make without stepping a frame.
  template <typename T = SkeletonAnimation>
  T* Make(std::string data = "t", std::string start = "", bool loop = false) {
    Object* o = app.engine().CreateObject("Skel");
    return o->AddComponentWith<T>([&](T& s) {
      s.skeletonDataName = data;
      s.startingAnimation = start;
      s.startingLoop = loop;
    });
  }

  HeadlessApp app;
};

TEST_F(SkeletonAnimationTest, StartsItsAnimationAndAdvancesWithTheFrame) {
  auto* s = Make("t", "loop", true);
  ASSERT_TRUE(s->valid());
  int completions = 0;
  s->state().GetCurrent(0)->OnComplete([&](TrackEntry&) { ++completions; });
  // The loop lasts 0.5 s, which is 30 frames: 29 reach about 0.483 s and complete nothing, and the
  // next one closes the first round.
  app.Step(29);  // it starts, and first moves, in the first of these frames
  EXPECT_EQ(completions, 0);
  app.Step(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(s->skeleton().poseAnimation(), "loop");
}

TEST_F(SkeletonAnimationTest, EngineTimeScaleAndUnscaledOption) {
  struct Case {
    float engineScale;
    bool unscaled;
    int expectedCompletions;  // of the 0.5 s loop in 61 frames
  };
  // 61 frames are about 1.017 s, just past two rounds; at scale 2 they are 2.033 s and four
  // rounds. The extra frame keeps the count off the exact boundary. At scale 0 only the unscaled
  // component moves.
  for (const Case c : {Case{1, false, 2}, Case{0, false, 0}, Case{2, false, 4}, Case{0, true, 2}}) {
    auto* s = Make("t", "loop", true);
    s->unscaledTime = c.unscaled;
    app.engine().time().SetTimeScale(c.engineScale);
    app.Step(61);
    EXPECT_EQ(s->state().GetCurrent(0)->completions(), c.expectedCompletions)
        << "scale " << c.engineScale << " unscaled " << c.unscaled;
    s->object().Destroy();
    app.engine().time().SetTimeScale(1);
    app.Step();
  }
}

TEST_F(SkeletonAnimationTest, GraphicTwinBehavesTheSameInPixels) {
  auto* world = Make<SkeletonAnimation>("t", "fly", true);
  auto* graphic = Make<SkeletonGraphic>("t", "fly", true);
  app.Step(7);
  EXPECT_FLOAT_EQ(world->state().GetCurrent(0)->trackTime(), graphic->state().GetCurrent(0)->trackTime());
  std::vector<FigurePart> a, b;
  world->DescribeFigure(a);
  graphic->DescribeFigure(b);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // The graphic describes the same pose multiplied by kPixelsPerUnit, so world values are scaled
    // up before comparing.
    EXPECT_NEAR(b[i].center.x, a[i].center.x * SkeletonGraphic::kPixelsPerUnit, 1e-3f);
    EXPECT_NEAR(b[i].size.y, a[i].size.y * SkeletonGraphic::kPixelsPerUnit, 1e-3f);
  }
}

TEST_F(SkeletonAnimationTest, FigureFollowsTheAnimationState) {
  auto* s = Make("t", "idle", true);
  app.Step(10);
  std::vector<FigurePart> idle, flying, frozen;
  s->DescribeFigure(idle);
  s->state().SetAnimation(0, "fly", true);
  app.Step(7);
  s->DescribeFigure(flying);
  EXPECT_NE(idle.size(), flying.size()) << "a flying bird shows its far wing and hides its feet";
  // A time scale of 0 on the entry holds its track time, so 20 more frames leave each part centre
  // exactly equal, not just near.
  s->state().GetCurrent(0)->timeScale = 0;  // the game's StopAnim
  app.Step(20);
  s->DescribeFigure(frozen);
  ASSERT_EQ(frozen.size(), flying.size());
  for (size_t i = 0; i < frozen.size(); ++i) EXPECT_EQ(frozen[i].center, flying[i].center);
}

TEST_F(SkeletonAnimationTest, TintAndMaterialReachTheParts) {
  auto* s = Make("t");
  s->skeleton().color = engine::Color(0.5f, 0.5f, 0.5f, 1);
  // The whole-skeleton tint multiplies the part colours: the red primary gives 1 * 0.5 = 0.5 on
  // the body, while a black slot tint brings the beak's red to 0.
  s->skeleton().SetSlotsColor("beak", engine::Color(0, 0, 0, 1));
  ASSERT_TRUE(s->SetMaterial("outline"));
  EXPECT_FALSE(s->SetMaterial("glow"));
  EXPECT_EQ(s->material(), FigureMaterial::kOutline);
  std::vector<FigurePart> parts;
  s->DescribeFigure(parts);
  for (const auto& p : parts) {
    if (p.slot == "body") {
      EXPECT_FLOAT_EQ(p.fill.r, 0.5f) << "red body at half grey";
      EXPECT_GT(p.outlineWidth, 0.05f);
      EXPECT_EQ(p.outline, engine::Color::Bytes(255, 236, 120));
    }
    if (p.slot == "beak") {
      EXPECT_EQ(p.fill.r, 0);
    }
  }
  s->SetMaterial(FigureMaterial::kNormal);
  parts.clear();
  s->DescribeFigure(parts);
  for (const auto& p : parts) {
    if (p.slot == "body") {
      EXPECT_LT(p.outlineWidth, 0.05f);
    }
  }
}

TEST_F(SkeletonAnimationTest, AttachmentPointsFollowTheObject) {
  auto* s = Make("t");
  s->object().SetLocalPosition({10, 20, 0});
  s->object().SetLocalScale(2);
  ASSERT_TRUE(s->AttachmentPoint("head").has_value());
  const auto world = s->AttachmentWorldPosition("head");
  ASSERT_TRUE(world.has_value());
  // The local point (0.2, 0.3) is doubled by the scale and then moved: 10 + 2 * 0.2 = 10.4 and 20
  // + 2 * 0.3 = 20.6.
  EXPECT_NEAR(world->x, 10.4f, 1e-4f);
  EXPECT_NEAR(world->y, 20.6f, 1e-4f);
  EXPECT_FALSE(s->AttachmentPoint("tail").has_value());
}

TEST_F(SkeletonAnimationTest, DataSetAtRunTimeByNameReinitialises) {
  auto* s = Make<SkeletonGraphic>("", "");
  EXPECT_FALSE(s->valid());
  test_support::LogCapture errors(engine::Log::Level::kError);
  EXPECT_FALSE(s->SetSkeletonData("missing"));
  EXPECT_EQ(errors.lines().size(), 1u);
  ASSERT_TRUE(s->SetSkeletonData("u"));
  EXPECT_TRUE(s->valid());
  EXPECT_NE(s->skeleton().data().FindAnimation("extra"), nullptr);
  s->state().SetAnimation(0, "extra", false);
  bool done = false;
  s->state().GetCurrent(0)->OnComplete([&](TrackEntry&) { done = true; });
  // The animation lasts 0.25 s, or 15 frames, so 16 are enough to finish it.
  app.Step(16);
  EXPECT_TRUE(done);
}

TEST_F(SkeletonAnimationTest, InitializeWithoutOverwriteKeepsTheState) {
  auto* s = Make("t", "loop", true);
  app.Step(5);
  auto entry = s->state().GetCurrent(0);
  s->Initialize(false);
  EXPECT_EQ(s->state().GetCurrent(0), entry);
  s->Initialize(true);
  EXPECT_NE(s->state().GetCurrent(0), entry);
  EXPECT_FLOAT_EQ(s->state().GetCurrent(0)->trackTime(), 0);
}

TEST_F(SkeletonAnimationTest, ListenerMayReinitialiseDuringTheUpdate) {
  auto* s = Make("t", "once", false);
  // The listener replaces the state while the old entry is still calling it. The animation ends
  // after 30 frames and restarts, so after 40 the new entry, which has no listener, stands near
  // 10/60 = 0.167 s.
  s->state().GetCurrent(0)->OnComplete([s](TrackEntry&) { s->Initialize(true); });
  app.Step(40);
  EXPECT_EQ(s->state().GetCurrent(0)->animationName(), "once");
  EXPECT_LT(s->state().GetCurrent(0)->trackTime(), 0.2f);
}

TEST_F(SkeletonAnimationTest, InitialSkinAppliesAndAMissingOneWarns) {
  test_support::LogCapture log;
  Object* o = app.engine().CreateObject("Skinned");
  auto* s = o->AddComponentWith<SkeletonAnimation>([](SkeletonAnimation& a) {
    a.skeletonDataName = "t";
    a.initialSkinName = "skin-2";
  });
  EXPECT_EQ(s->skeleton().mark(), "stripes");
  auto* bad = app.engine().CreateObject("Bad")->AddComponentWith<SkeletonAnimation>([](SkeletonAnimation& a) {
    a.skeletonDataName = "t";
    a.initialSkinName = "skin-404";
  });
  // A missing skin leaves the component without one. The capture covers both components, so the
  // single warning also shows that the known skin logged none.
  EXPECT_EQ(bad->skeleton().skin(), nullptr);
  EXPECT_EQ(log.lines(engine::Log::Level::kWarning).size(), 1u);
}

}  // namespace
}  // namespace anim
