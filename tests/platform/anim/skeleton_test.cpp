/*
 * Checks how a skeleton's look is put together: the colours in its data, a skin laid over them,
 * and tints on the slots. Skins come from the data by name or are built at run time by adding
 * others together. The last tests turn to the tables themselves, both how one skeleton extends
 * another and how bad text is turned away. All of it works on the data directly, with no engine or
 * frames.
 */
#include "platform/anim/skeleton.h"

#include <gtest/gtest.h>

#include "support/anim_fixtures.h"

namespace anim {
namespace {

using engine::Color;
using testing::TestData;

TEST(SkinTest, DataSkinSetByNameChangesTheLook) {
  Skeleton s(TestData());
  EXPECT_EQ(s.primary(), Color::Bytes(255, 0, 0)) << "setup colour without a skin";
  ASSERT_TRUE(s.SetSkin("skin-1"));
  EXPECT_EQ(s.skin()->name(), "skin-1");
  EXPECT_EQ(s.primary(), Color::Bytes(0x11, 0x22, 0x33));
  EXPECT_EQ(s.secondary(), Color::Bytes(0, 255, 0)) << "what the skin leaves out comes from the data";
  s.ClearSkin();
  EXPECT_EQ(s.primary(), Color::Bytes(255, 0, 0));
}

TEST(SkinTest, UnknownSkinIsRefusedAndTheOldLookStays) {
  Skeleton s(TestData());
  ASSERT_TRUE(s.SetSkin("skin-3"));
  // A refused name must leave the current skin in place, so one wrong name cannot strip the look.
  EXPECT_FALSE(s.SetSkin("skin-99"));
  EXPECT_EQ(s.skin()->name(), "skin-3");
  EXPECT_EQ(s.primary(), Color::Bytes(0x77, 0x88, 0x99));
  EXPECT_EQ(TestData()->FindSkin("skin-99"), nullptr);
}

TEST(SkinTest, RunTimeSkinCombinesDataSkinsLaterOnesWinning) {
  const SkeletonData& data = *TestData();
  Skin combined("new_skin");
  // Order decides: skin-1 and skin-3 both set a primary, and the one added last gives 0x778899.
  // Fields that a later skin leaves out keep the earlier value.
  combined.AddSkin(*data.FindSkin("skin-1"));
  combined.AddSkin(*data.FindSkin("skin-2"));
  combined.AddSkin(*data.FindSkin("skin-3"));
  Skeleton s(TestData());
  s.SetSkin(combined);
  s.SetSlotsToSetupPose();
  EXPECT_EQ(s.skin()->name(), "new_skin");
  EXPECT_EQ(s.skin()->sources(), (std::vector<std::string>{"skin-1", "skin-2", "skin-3"}));
  EXPECT_EQ(s.primary(), Color::Bytes(0x77, 0x88, 0x99)) << "skin-3 over skin-1";
  EXPECT_EQ(s.secondary(), Color::Bytes(0x44, 0x55, 0x66)) << "only skin-2 has one";
  EXPECT_EQ(s.accent(), Color::Bytes(0xAA, 0xBB, 0xCC));
  EXPECT_EQ(s.mark(), "stripes");
}

TEST(SkeletonTest, SlotTintsByPrefixAndSetupPoseResetsThem) {
  Skeleton s(TestData());
  const Color grey(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(s.SetSlotsColor("wing", grey), 2) << "wing_back and wing_front";
  EXPECT_EQ(s.SlotColor("wing_front"), grey);
  EXPECT_EQ(s.SlotColor("body"), Color::White());
  EXPECT_EQ(s.SetSlotsColor("nothing", grey), 0);
  s.color = Color::Black();
  s.SetPose("fly", 0.1f, 0.5f);
  s.SetToSetupPose();
  EXPECT_EQ(s.SlotColor("wing_front"), Color::White());
  EXPECT_EQ(s.poseAnimation(), "");
  EXPECT_EQ(s.color, Color::Black()) << "the whole-skeleton tint is not part of the pose";
}

TEST(SkeletonDataTest, ExtendsInheritsAndOverrides) {
  auto u = TestData("u");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->primary, Color::White());
  EXPECT_EQ(u->secondary, Color::Bytes(0, 255, 0));
  EXPECT_NE(u->FindAnimation("loop"), nullptr);
  EXPECT_NE(u->FindAnimation("extra"), nullptr);
  // Inheritance must not write back into the parent: u has the extra animation, t does not.
  EXPECT_EQ(TestData("t")->FindAnimation("extra"), nullptr);
  EXPECT_NE(u->FindSkin("skin-2"), nullptr);
  EXPECT_EQ(u->FindPoint("head"), engine::Vec2(0.2f, 0.3f));
}

TEST(SkeletonDataTest, MalformedTablesAreRefusedWithAReason) {
  // Each text breaks one rule, in order: a negative duration, an event at 2 s in a 1 s animation,
  // a skeleton extending itself, a missing parent, a colour that is not hex, a point with one
  // coordinate, a list in place of the table, and cut-off JSON.
  const char* cases[] = {
      R"({"skeletons": {"a": {"animations": {"x": {"duration": -1}}}}})",
      R"({"skeletons": {"a": {"animations": {"x": {"duration": 1, "events": [{"name": "e", "time": 2}]}}}}})",
      R"({"skeletons": {"a": {"extends": "a"}}})",
      R"({"skeletons": {"a": {"extends": "missing"}}})",
      R"({"skeletons": {"a": {"colors": {"primary": "red"}}}})",
      R"({"skeletons": {"a": {"points": {"p": [1]}}}})",
      R"({"skeletons": [1, 2]})",
      R"({"skeletons": )",
  };
  for (const char* text : cases) {
    std::string error;
    EXPECT_EQ(SkeletonDataSet::Parse(text, &error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace anim
