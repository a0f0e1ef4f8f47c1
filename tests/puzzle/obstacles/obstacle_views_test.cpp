// What a player sees of the obstacles, read from what the board draws: each
// introduction level played out by taps, and the moments between its moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"
#include "puzzle/obstacles/boom_extral.h"
#include "puzzle/obstacles/egg_lock_bird_extral.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/obstacles/extral_token.h"
#include "puzzle/obstacles/lock_bird_extral.h"
#include "puzzle/obstacles/lock_stand_extral.h"
#include "puzzle/obstacles/prison_lock_stand.h"
#include "puzzle/obstacles/sleep_bird_extral.h"
#include "puzzle/play/bird_base.h"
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

// Measures the obstacles by the boxes the board draws on screen. The helpers turn objects into
// boxes, and the Expect methods hold the looks that several levels share, so they can be repeated
// after each move.
class ObstacleViewsTest : public testing::ExtralTest {
 protected:
  // Gives the first obstacle of the kind T in the level's list, or null if there is none, so
  // callers assert on the result before using it.
  template <typename T>
  T* First() {
    for (const auto& ref : Extrals()->extralInGame) {
      if (auto* obstacle = dynamic_cast<T*>(ref.get())) return obstacle;
    }
    return nullptr;
  }
  std::vector<DrawnBox> Drawn(engine::Object& o) { return DrawnBoxes(game.engine(), o); }
  // Takes the body object alone, so the measure of a bird does not grow with a token hanging on
  // it.
  ui::Rect BodyBox(BirdBase& bird) { return UnionOf(Drawn(bird.body->object())); }
  engine::Vec2 MarkCentre(BirdBase& bird) {
    return testing::ScreenBoxOf(game.engine(), bird.mark->object(), {0, 0}, bird.mark->worldSize()).center();
  }

  // No part drawn over the marks covers the middle of a bird's mark.
  void ExpectNoMarkHidden(const std::vector<DrawnBox>& parts, const std::string& what) {
    // Looks at the birds of the whole board, not just the obstacle's own, since a part may reach
    // over a neighbour. Birds that have flown out or show no mark are skipped: they have nothing
    // to hide.
    for (BirdBase* bird : game.engine().FindObjectsOfType<BirdBase>()) {
      if (bird->isFlyOut || !bird->mark || !bird->mark->isActiveAndEnabled()) continue;
      const engine::Vec2 centre = MarkCentre(*bird);
      for (const DrawnBox& part : parts) {
        // A part with the same or a lower sorting order is not counted as covering the mark,
        // wherever it lies.
        if (part.order <= bird->mark->sortingOrder) continue;
        EXPECT_FALSE(part.box.Contains(centre)) << what << " (" << part.object << ") hides the mark of "
                                                << bird->object().Path();
      }
    }
  }

  // A key or a hammer in its opener's colour, with its mark, on or beside it.
  void ExpectTokenWithItsBird(engine::Object* token, BirdBase* bird, const std::string& what) {
    ASSERT_NE(token, nullptr);
    ASSERT_NE(bird, nullptr);
    SCOPED_TRACE(what);
    const ExtralToken* dress = token->GetComponent<ExtralToken>();
    ASSERT_NE(dress, nullptr);
    // The token is compared with the colour the bird is drawn in, not with its colour number, so a
    // wrong tint on either side shows up.
    const engine::Color colour = DrawnColourOf(*bird);
    EXPECT_NEAR(dress->shape->color.r, colour.r, 1e-4);
    EXPECT_NEAR(dress->shape->color.g, colour.g, 1e-4);
    EXPECT_NEAR(dress->shape->color.b, colour.b, 1e-4);
    EXPECT_EQ(dress->mark->sprite, bird->mark->sprite);
    EXPECT_TRUE(token->activeInHierarchy());
    const std::vector<DrawnBox> parts = Drawn(*token);
    const ui::Rect body = BodyBox(*bird);
    const ui::Rect drawn = UnionOf(parts);
    // Both limits scale with the body's width. For a body 100 wide, the centres must be less than
    // 100 apart and the token's longer side must stay under 120.
    EXPECT_LT((drawn.center() - body.center()).Length(), body.width) << "it floats away from its bird";
    EXPECT_LT(std::max(drawn.width, drawn.height), body.width * 1.2f);
    ExpectNoMarkHidden(parts, what);
  }

  // The asserts return from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well. The level name is checked so that a test cannot run on an ordinary level by
  // mistake.
  void BootIntroduction(int level) {
    game.Boot(level);
    ASSERT_TRUE(game.WaitPlaying());
    ASSERT_EQ(game.level().levelName, LevelResourceName(true, level));
    ASSERT_TRUE(WaitReady());
  }

  // The count is written on the ball, readable, and the bomb stays a bomb's size.
  void ExpectBombLooksRight(BoomExtral& bomb, const std::string& count) {
    const std::vector<DrawnBox> boxes = Drawn(bomb.object());
    ASSERT_FALSE(boxes.empty());
    for (const DrawnBox& b : boxes) {
      EXPECT_LT(std::max(b.box.width, b.box.height), kMostOfAnObstacle) << b.object << " is drawn too large";
    }
    // Small parts can still be spread far apart, so the box around all of them has to meet the
    // same limit as each one alone.
    const ui::Rect all = UnionOf(boxes);
    EXPECT_LT(std::max(all.width, all.height), kMostOfAnObstacle);
    std::vector<DrawnBox> ball, label;
    for (const DrawnBox& b : boxes) {
      // The ball is found by its object name and the label by having text. Renaming the \"Ball\"
      // object would fail the assert below instead of passing unnoticed.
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
  // Above the warning threshold the count does not pulse, which is why its scale is expected to be
  // exactly 1 here.
  ASSERT_GT(start, BoomExtral::kWarnAt) << "the introduction starts calm";
  ASSERT_NE(bomb->coolDownObj.get(), nullptr);
  EXPECT_FLOAT_EQ(bomb->coolDownObj->localScale().x, 1);
  ASSERT_NO_FATAL_FAILURE(ExpectBombLooksRight(*bomb, BoomExtral::CountText(start)));

  ASSERT_NO_FATAL_FAILURE(testing::PlayOutBySolver(game, [&](size_t move) {
    // Once the bomb is no longer alive its count stops being meaningful, so later moves of the
    // solution are not checked.
    if (bomb->state != StateExtral::Life) return;
    SCOPED_TRACE("after move " + std::to_string(move));
    // Moves are numbered from 0 and each costs one count: with a start of 9, the call after move 0
    // expects 8.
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
  // Samples every frame and keeps the largest scale, as a single look could fall between two
  // beats. At 60 frames a second, 40 frames are about two thirds of a second.
  for (int frame = 0; frame < 40; ++frame) {
    game.app().Step();
    largest = std::max(largest, bomb.coolDownObj->localScale().x);
    ASSERT_NO_FATAL_FAILURE(ExpectBombLooksRight(bomb, "4"));
  }
  // The peak must come close to 1.2 to prove that the pulse ran, and may pass it only by rounding.
  EXPECT_GT(largest, 1.15f) << "the warning pulse never ran";
  EXPECT_LE(largest, 1.2f + 1e-4f);

  // Moves down to the explosion: the board is never covered, not even then.
  const std::pair<size_t, size_t> moves[] = {{0, 2}, {2, 3}, {3, 2}, {2, 3}};
  // The 1 with the bomb is carried back and forth between the two empty branches. No branch gets
  // completed, so the count runs from 4 to 0 in four moves and the bomb goes off.
  for (const auto& [from, to] : moves) {
    Move(from, to);
    // Half a second of frames is watched after each move, so the growth of the explosion is
    // measured as well as its end.
    for (int frame = 0; frame < 30; ++frame) {
      game.app().Step();
      for (const DrawnBox& b : Drawn(bomb.object())) {
        ASSERT_LT(std::max(b.box.width, b.box.height), kMostOfAnObstacle) << b.object;
      }
    }
    // Waiting for calm is done only while the bomb is alive; after the explosion the loop is over
    // anyway.
    if (bomb.state == StateExtral::Life) Calm();
  }
  EXPECT_EQ(bomb.state, StateExtral::Fail);
}

TEST_F(ObstacleViewsTest, TheCageIntroductionsKeyHangsOnItsBirdInItsColour) {
  ASSERT_NO_FATAL_FAILURE(BootIntroduction(20));
  LockBirdExtral* cage = First<LockBirdExtral>();
  ASSERT_NE(cage, nullptr);
  ExpectTokenWithItsBird(cage->key.get(), cage->birdHasKey.get(), "the key");
  ASSERT_NO_FATAL_FAILURE(testing::PlayOutBySolver(game, [&](size_t move) {
    // After the cage has succeeded the key is on its way to the lock, so it no longer has to hang
    // on its bird.
    if (cage->state != StateExtral::Life) return;
    ExpectTokenWithItsBird(cage->key.get(), cage->birdHasKey.get(), "the key after move " + std::to_string(move));
  }));
}

TEST_F(ObstacleViewsTest, TheEggIntroductionsHammerHangsOnItsBirdInItsColour) {
  ASSERT_NO_FATAL_FAILURE(BootIntroduction(40));
  EggLockBirdExtral* egg = First<EggLockBirdExtral>();
  ASSERT_NE(egg, nullptr);
  ExpectTokenWithItsBird(egg->hammer.get(), egg->birdHasKey.get(), "the hammer");
  // The hidden bird shows no mark of its own colour under the egg.
  EXPECT_FALSE(egg->birdParent->mark->object().activeInHierarchy());
  ASSERT_NO_FATAL_FAILURE(testing::PlayOutBySolver(game, [&](size_t move) {
    // The hammer is held to its bird only while the egg is whole; afterwards it flies off to break
    // it.
    if (egg->state != StateExtral::Life) return;
    ExpectTokenWithItsBird(egg->hammer.get(), egg->birdHasKey.get(), "the hammer after move " + std::to_string(move));
  }));
}

TEST_F(ObstacleViewsTest, TheSleepIntroductionsClockLeavesItsBirdInSight) {
  ASSERT_NO_FATAL_FAILURE(BootIntroduction(30));
  SleepBirdExtral* sleep = First<SleepBirdExtral>();
  ASSERT_NE(sleep, nullptr);
  // The bird is read anew on each call, so the check follows whichever bird holds the clock at
  // that moment.
  const auto expectInSight = [&](const std::string& when) {
    SCOPED_TRACE(when);
    BirdBase* bird = sleep->birdHasClock.get();
    ASSERT_NE(bird, nullptr);
    const std::vector<DrawnBox> clock = Drawn(*sleep->clock);
    ASSERT_FALSE(clock.empty());
    const ui::Rect body = BodyBox(*bird);
    const ui::Rect face = UnionOf(clock);
    // Measures the overlap of the two boxes as an area. For a body of 80 by 100, which is 8000,
    // the clock must cover less than 2000.
    const ui::Rect covered = body.Intersect(face);
    EXPECT_LT(covered.width * covered.height, 0.25f * body.width * body.height) << "the clock hides its bird";
    ExpectNoMarkHidden(clock, "the clock");
    for (const engine::ObjectRef& z : sleep->ZsleepLst) {
      // Entries of the list may be empty, so each one is tested before its boxes are taken.
      if (z) ExpectNoMarkHidden(Drawn(*z), "a sleep mark");
    }
  };
  expectInSight("shown");
  ASSERT_NO_FATAL_FAILURE(testing::PlayOutBySolver(game, [&](size_t move) {
    if (sleep->state == StateExtral::Life) expectInSight("after move " + std::to_string(move));
  }));
}

TEST_F(ObstacleViewsTest, ThePrisonIntroductionShowsItsBranchKindsViewWithPadlocksInTheKeysColours) {
  ASSERT_NO_FATAL_FAILURE(BootIntroduction(50));
  LockStandExtral* prison = First<LockStandExtral>();
  ASSERT_NE(prison, nullptr);
  ASSERT_EQ(game.level().typeStandInLevel, TypeStand::Slot_5);
  // The level's branches have five slots, so the view in use must be prison_5, and the other two
  // must be inactive or several prisons would be drawn at once.
  ASSERT_EQ(prison->currentPrison.get(), prison->prison_5.get());
  EXPECT_TRUE(prison->prison_5->object().activeInHierarchy());
  EXPECT_FALSE(prison->prison_4->object().activeInHierarchy());
  EXPECT_FALSE(prison->prison_6->object().activeInHierarchy());
  ASSERT_EQ(prison->keyElements.size(), 2u);
  for (size_t j = 0; j < prison->keyElements.size(); ++j) {
    const KeyElement& key = prison->keyElements[j];
    ExpectTokenWithItsBird(key.key.get(), key.birdHasKey.get(), "key " + std::to_string(j + 1));
    const auto* padlock = key.lockObj->GetComponentInChildren<anim::SkeletonAnimation>();
    ASSERT_NE(padlock, nullptr);
    // The padlock is compared with the key's own colour, already matched to its bird just above,
    // so bird, key and padlock agree as a chain.
    const engine::Color keyColour = key.key->GetComponent<ExtralToken>()->shape->color;
    const engine::Color lockColour = padlock->skeleton().primary();
    EXPECT_NEAR(lockColour.r, keyColour.r, 1e-4) << "padlock " << j + 1;
    EXPECT_NEAR(lockColour.g, keyColour.g, 1e-4) << "padlock " << j + 1;
    EXPECT_NEAR(lockColour.b, keyColour.b, 1e-4) << "padlock " << j + 1;
  }
  // The bars stand between the perches: every prisoner's mark shows.
  ExpectNoMarkHidden(Drawn(prison->currentPrison->object()), "the prison");
}

// The prison's views by the level's branch kind, and their fades.
class PrisonViewTest : public ObstacleViewsTest, public ::testing::WithParamInterface<TypeStand> {};

// Counts frames to time the fades, so the order matters: the view is caught as it turns active,
// and WaitReady comes only after the fade-in has been measured.
TEST_P(PrisonViewTest, ItsViewFitsItsBranchAndFadesInAndOut) {
  const TypeStand kind = GetParam();
  // The prison on branch 0; its key under the top 1 of branch 1.
  const std::vector<testing::StandSpec> board = {{{0, 0}, kind}, {{1, 1}, kind}, {{0, 0}, kind}, {{1, 1}, kind}};
  // The level has to be set before Boot, which loads it.
  game.SetLevel(1, testing::WithExtrals(board, {testing::Extral(ExtralPlayType::LockStand, ExtralPlayPosition::InStand,
                                                                0, 0, {0, 1})}));
  game.Boot(1);
  ASSERT_TRUE(game.WaitPlaying());
  LockStandExtral* prison = First<LockStandExtral>();
  ASSERT_NE(prison, nullptr);
  PrisonLockStand* view = prison->currentPrison.get();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, prison->PrisonFor(kind));
  EXPECT_EQ(view->object().name(), "prison_" + std::to_string(SlotCountOf(kind)));
  // As wide as its branch's tap area, and no wider.
  ASSERT_TRUE(game.app().StepUntil([&] { return view->object().activeInHierarchy(); }, 3));
  const engine::HitArea* area = game.stand(0).object().GetComponent<engine::HitArea>();
  const ui::Rect branch = testing::ScreenBoxOf(game.engine(), game.stand(0).object(), area->offset, area->size);
  const ui::Rect bars = UnionOf(Drawn(*view->body));
  EXPECT_NEAR(bars.width, branch.width, branch.width * 0.05f);

  // The front fades in over 0.2 s before the door drops.
  SpriteFadeGroup* front = view->canvasGruop.get();
  ASSERT_NE(front, nullptr);
  int frames = 0;
  // The cap of 60 frames ends the loop if the fade never finishes, and the time check below then
  // fails with a full second.
  while (front->alpha() < 1 && frames < 60) {
    game.app().Step();
    ++frames;
  }
  // A fade of 0.2 s is 12 frames, and with two frames of tolerance 10 to 14 pass.
  EXPECT_NEAR(frames / 60.0, LockStandExtral::kFadeInSeconds, 2.0 / 60);
  ASSERT_TRUE(WaitReady());
  ExpectNoMarkHidden(Drawn(view->object()), "the prison");

  // The remover lifts the door, then the front and the back fade out in 0.15 s.
  Extrals()->DestroyExtral(ExtralPlayType::LockStand);
  ASSERT_TRUE(game.app().StepUntil([&] { return front->alpha() < 1; }, 5));
  // Starts at 1 because the frame that first took the alpha below 1 already belongs to the fade.
  // At 0.15 s about 9 frames are expected.
  frames = 1;
  while (front->alpha() > 0 && frames < 60) {
    game.app().Step();
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0, LockStandExtral::kFadeOutSeconds, 2.0 / 60);
  // The back has its own fade group, so it is checked apart; it must be gone by the time the front
  // is.
  const auto* back = view->behideObj->GetComponent<SpriteFadeGroup>();
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(back->alpha(), 0);
  // The birds are released when the prison reports itself open, so their locks are read only after
  // this wait.
  ASSERT_TRUE(game.app().StepUntil([&] { return prison->isOpened; }, 2));
  for (const auto& bird : game.stand(0).birdsOn) EXPECT_FALSE(bird->isLockMove());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrisonViewTest,
                         ::testing::Values(TypeStand::Slot_4, TypeStand::Slot_5, TypeStand::Slot_6),
                         [](const ::testing::TestParamInfo<TypeStand>& info) {
                           // Names each case by its slot count, so a failure tells which branch
                           // kind broke.
                           return "Slot_" + std::to_string(SlotCountOf(info.param));
                         });

}  // namespace
}  // namespace puzzle
