/*
 * Holds the shipped skeleton table to what the game asks of it by name. The table is read from the
 * resources folder and parsed anew for each test, then searched for required animations and skins,
 * and for birds whose main colours differ. Renaming an entry in the table means changing the lists
 * here as well.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/anim/skeleton_data.h"

namespace anim {
namespace {

std::shared_ptr<const SkeletonDataSet> Shipped() {
  std::ifstream in(std::string(PERCHLINE_RESOURCES_DIR) + "/skeletons.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto set = SkeletonDataSet::Parse(text.str(), &error);
  // EXPECT is used because gtest's ASSERT macros need a function returning void. Callers therefore
  // check for null themselves before using the set.
  EXPECT_NE(set, nullptr) << error;
  return set;
}

// What the game's features play and dress; a name missing here would log and
// play nothing in the game.
TEST(SkeletonsTableTest, ShippedSkeletonsHaveTheAnimationsAndSkinsTheGameUses) {
  struct Case {
    const char* skeleton;
    std::vector<const char*> animations;
    std::vector<const char*> skins;
  };
  // Names are listed with their exact letter case, so attack and ATTACK are two entries. An empty
  // skin list asks nothing of that skeleton's skins.
  const std::vector<Case> cases = {
      {"bird", {"fly", "grounding", "idle", "pre_sleep", "sleep", "wakeup"},
       {"skin-1", "skin-2", "skin-3", "skin-4", "skin-5", "skin-6", "skin-7", "skin-8"}},
      {"bird_1", {"fly", "grounding", "idle", "pre_sleep", "sleep", "wakeup"}, {"skin-1", "skin-8"}},
      {"bird_12", {"fly", "idle"}, {"skin-8"}},
      {"duel_bird", {"fly", "fly_1", "attack", "IDLE", "ATTACK"}, {}},
      {"bomb", {"start", "idle", "fall"}, {}},
      {"cage", {"lock", "lock3"}, {}},
      {"egg", {"1-fall", "2-idle", "3-break"}, {"skin-1", "skin-2", "skin-8"}},
      {"clock", {"2-idle", "3-alarm"}, {}},
      {"padlock", {"start", "unlock"}, {"skin-1", "skin-6"}},
      {"congratulation", {"animation"}, {}},
      {"branch", {"animGrounded_1", "animGrounded_2", "animGrounded_3", "animGrounded_1_1"}, {}},
      {"cat", {"idle", "jumping", "grounding"}, {}},
      {"pet_bird",
       {"GAMEPLAY/idle", "GAMEPLAY/fly", "EATING/EATING", "MORE/sick", "MORE/hungry", "MORE/full",
        "MORE/healthy", "MORE/dance", "MORE/gym", "MORE/massage", "MORE/punch", "HOMEDECOR/idle",
        "HOMEDECOR/idle2", "HOMEDECOR/idle3", "HOMEDECOR/idle3_1", "HOMEDECOR/walk", "HOMEDECOR/jump",
        "HAIR/IDLE", "HAIR/SHAKING", "HAIR/CLEAR", "HAIR/BRUSHING", "SHOWER/IDLE", "SHOWER/SHAKING",
        "SHOWER/ANGRY", "SHOWER/CLEAR", "DANCE/IDLE", "DANCE/DANCE", "DANCE/WIN"},
       {}},
      {"pet_bird_8", {"GAMEPLAY/idle", "DANCE/WIN"}, {}},
  };
  auto set = Shipped();
  ASSERT_NE(set, nullptr);
  for (const Case& c : cases) {
    auto data = set->Find(c.skeleton);
    ASSERT_NE(data, nullptr) << c.skeleton;
    for (const char* a : c.animations) {
      const AnimationData* anim = data->FindAnimation(a);
      // Fatal, because the next line reads through the pointer; a missing skin is merely recorded,
      // so several can show up in one run.
      ASSERT_NE(anim, nullptr) << c.skeleton << " " << a;
      EXPECT_GT(anim->duration, 0) << c.skeleton << " " << a;
    }
    for (const char* s : c.skins) EXPECT_NE(data->FindSkin(s), nullptr) << c.skeleton << " " << s;
  }
}

TEST(SkeletonsTableTest, BirdColoursDifferSoPlayersCanSortThem) {
  auto set = Shipped();
  ASSERT_NE(set, nullptr);
  std::vector<engine::Color> seen;
  // Walks bird_1, bird_2 and so on until the first number that is absent, so a gap in the
  // numbering ends the count. The lower bound of 10 then keeps a short or empty walk from passing.
  for (int i = 1; set->Find("bird_" + std::to_string(i)); ++i) {
    const engine::Color c = set->Find("bird_" + std::to_string(i))->primary;
    for (const auto& other : seen) EXPECT_NE(c, other) << "bird_" << i;
    seen.push_back(c);
  }
  EXPECT_GE(seen.size(), 10u);
}

}  // namespace
}  // namespace anim
