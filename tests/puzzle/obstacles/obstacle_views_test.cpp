// What a player sees of the obstacles, read from what the board draws: each
// introduction level played out by taps, and the moments between its moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/text.h"
#include "puzzle/obstacles/boom_extral.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/support/drawn_boxes.h"
#include "puzzle/support/extral_harness.h"
#include "puzzle/support/solver_play.h"

namespace puzzle {
namespace {

using testing::DrawnBox;
using testing::DrawnBoxes;
using testing::UnionOf;

// Nothing an obstacle draws comes near the size of the board: a quarter of
// the screen's width is already more than three birds.
constexpr float kMostOfAnObstacle = 270;

class ObstacleViewsTest : public testing::ExtralTest {
 protected:
  template <typename T>
  T* First() {
    for (const auto& ref : Extrals()->extralInGame) {
      if (auto* obstacle = dynamic_cast<T*>(ref.get())) return obstacle;
    }
    return nullptr;
  }
  std::vector<DrawnBox> Drawn(engine::Object& o) { return DrawnBoxes(game.engine(), o); }

  // The count is written on the ball, readable, and the bomb stays a bomb's size.
  void ExpectBombLooksRight(BoomExtral& bomb, const std::string& count) {
    const std::vector<DrawnBox> boxes = Drawn(bomb.object());
    ASSERT_FALSE(boxes.empty());
    for (const DrawnBox& b : boxes) {
      EXPECT_LT(std::max(b.box.width, b.box.height), kMostOfAnObstacle) << b.object << " is drawn too large";
    }
    const ui::Rect all = UnionOf(boxes);
    EXPECT_LT(std::max(all.width, all.height), kMostOfAnObstacle);
    std::vector<DrawnBox> ball, label;
    for (const DrawnBox& b : boxes) {
      if (b.object == "Ball") ball.push_back(b);
      if (!b.text.empty()) label.push_back(b);
    }
    ASSERT_FALSE(ball.empty());
    ASSERT_EQ(label.size(), 1u) << "the count is drawn once";
    EXPECT_EQ(label[0].text, count);
    EXPECT_GE(label[0].textSize, 28) << "the count is too small to read";
    EXPECT_LE(label[0].textSize, 90);
    const ui::Rect onBall = UnionOf(ball);
    EXPECT_TRUE(onBall.Contains(label[0].box.center())) << "the count is not on the bomb";
  }
};

TEST_F(ObstacleViewsTest, TheBombIntroductionCountsDownOnTheBombByTaps) {
  game.Boot(11);
  ASSERT_TRUE(game.WaitPlaying());
  ASSERT_EQ(game.level().levelName, LevelResourceName(true, 11));
  ASSERT_TRUE(WaitReady());
  BoomExtral* bomb = First<BoomExtral>();
  ASSERT_NE(bomb, nullptr);
  const float start = bomb->startCoolDown();
  ASSERT_GT(start, BoomExtral::kWarnAt) << "the introduction starts calm";
  ASSERT_NE(bomb->coolDownObj.get(), nullptr);
  EXPECT_FLOAT_EQ(bomb->coolDownObj->localScale().x, 1);
  ASSERT_NO_FATAL_FAILURE(ExpectBombLooksRight(*bomb, BoomExtral::CountText(start)));

  ASSERT_NO_FATAL_FAILURE(testing::PlayOutBySolver(game, [&](size_t move) {
    if (bomb->state != StateExtral::Life) return;
    SCOPED_TRACE("after move " + std::to_string(move));
    const float left = start - static_cast<float>(move + 1);
    EXPECT_FLOAT_EQ(bomb->timeCoolDown, left);
    EXPECT_FLOAT_EQ(bomb->coolDownObj->localScale().x, 1);
    ExpectBombLooksRight(*bomb, BoomExtral::CountText(left));
  }));
  EXPECT_EQ(bomb->state, StateExtral::Success);
}

TEST_F(ObstacleViewsTest, AWarningBombPulsesItsCountWithoutCoveringTheBoard) {
  // 0:[0,1] 1:[1,0] 2:[] 3:[], the bomb on the 1 on top of branch 0.
  Start(testing::WithExtrals({{{0, 1}}, {{1, 0}}, {{}}, {{}}},
                             {testing::OnBird(ExtralPlayType::Boom, 0, 0, {4})}));
  BoomExtral& bomb = ExtralAt<BoomExtral>(0);
  float largest = 0;
  for (int frame = 0; frame < 40; ++frame) {
    game.app().Step();
    largest = std::max(largest, bomb.coolDownObj->localScale().x);
    ASSERT_NO_FATAL_FAILURE(ExpectBombLooksRight(bomb, "4"));
  }
  EXPECT_GT(largest, 1.15f) << "the warning pulse never ran";
  EXPECT_LE(largest, 1.2f + 1e-4f);

  // Moves down to the explosion: the board is never covered, not even then.
  const std::pair<size_t, size_t> moves[] = {{0, 2}, {2, 3}, {3, 2}, {2, 3}};
  for (const auto& [from, to] : moves) {
    Move(from, to);
    for (int frame = 0; frame < 30; ++frame) {
      game.app().Step();
      for (const DrawnBox& b : Drawn(bomb.object())) {
        ASSERT_LT(std::max(b.box.width, b.box.height), kMostOfAnObstacle) << b.object;
      }
    }
    if (bomb.state == StateExtral::Life) Calm();
  }
  EXPECT_EQ(bomb.state, StateExtral::Fail);
}

}  // namespace
}  // namespace puzzle
