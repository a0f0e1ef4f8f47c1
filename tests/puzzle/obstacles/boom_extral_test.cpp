// The bomb and the obstacle manager, played through taps on the "GamePlay"
// scene. Every tap first waits for the obstacles to be ready: a show that
// never ends is a failure here, not a frozen level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text.h"
#include "progression/level_end/lose_box.h"
#include "puzzle/obstacles/boom_extral.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/support/extral_harness.h"

namespace puzzle {
namespace {

using testing::GameplayHarness;
using testing::Logged;
using testing::MakeLevel;
using testing::StandSpec;

// A bomb on the bird `fromTop` of branch `stand`, exploding after `moves`.
ExtralPlayData Bomb(int stand, int fromTop, float moves) {
  return testing::OnBird(ExtralPlayType::Boom, stand, fromTop, {moves});
}
LevelConfig WithBombs(const std::vector<StandSpec>& stands, std::vector<ExtralPlayData> bombs) {
  return testing::WithExtrals(stands, std::move(bombs));
}

class BoomExtralTest : public testing::ExtralTest {
 protected:
  BoomExtral& BombAt(size_t index) { return ExtralAt<BoomExtral>(index); }
};

TEST_F(BoomExtralTest, ALevelWithoutObstaclesIsReadyAtOnce) {
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0, 0}}, {{0}}})));
  ExtralPlayController* extrals = Extrals();
  ASSERT_NE(extrals, nullptr);
  EXPECT_TRUE(extrals->extralInGame.empty());
  EXPECT_TRUE(extrals->IsExtralsReady());
}

TEST_F(BoomExtralTest, TheBombSitsOnItsBirdAndTapsWaitForItsShow) {
  ASSERT_TRUE(game.BootPlaying(1, WithBombs({{{0, 1}}, {{1, 0}}, {{}}}, {Bomb(0, 0, 7)})));
  ExtralPlayController* extrals = Extrals();
  ASSERT_EQ(extrals->extralInGame.size(), 1u);
  BoomExtral& bomb = BombAt(0);
  EXPECT_EQ(bomb.state, StateExtral::Life);
  EXPECT_FALSE(bomb.isReady);
  // A tap during the show selects nothing.
  game.Tap(0);
  EXPECT_EQ(game.level().standChosing(), nullptr);
  ASSERT_TRUE(WaitReady());
  // On the top bird of the first branch (colour 1), child of that bird.
  EXPECT_EQ(bomb.birdParent.get(), game.stand(0).TopBird());
  EXPECT_EQ(bomb.object().parent(), &game.stand(0).TopBird()->object());
  ASSERT_NE(bomb.coolDownTxt.get(), nullptr);
  EXPECT_EQ(bomb.coolDownTxt->text, "7");
  game.Tap(0);
  EXPECT_EQ(game.level().standChosing(), &game.stand(0));
}

// Moves on 0:[0,1] 1:[1,0] 2:[] 3:[] with the bomb on the 1 on top of branch 0.
struct CountCase {
  const char* name;
  std::vector<std::pair<size_t, size_t>> moves;
  int undos;
  float start;
  float left;
  StateExtral state;
};

TEST_F(BoomExtralTest, MovesCountDownAndUndoGivesMovesBackUpToTheStart) {
  const CountCase cases[] = {
      {"one move", {{0, 2}}, 0, 6, 5, StateExtral::Life},
      {"a refused move costs nothing", {{0, 1}}, 0, 6, 6, StateExtral::Life},
      {"two moves, one undo", {{0, 2}, {2, 3}}, 1, 6, 5, StateExtral::Life},
      {"two moves, two undos", {{0, 2}, {2, 3}}, 2, 6, 6, StateExtral::Life},
      {"the last move explodes it", {{0, 2}, {2, 3}, {3, 2}}, 0, 3, 0, StateExtral::Fail},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameplayHarness run;
    ASSERT_TRUE(run.BootPlaying(1, WithBombs({{{0, 1}}, {{1, 0}}, {{}}, {{}}}, {Bomb(0, 0, c.start)})));
    ExtralPlayController* extrals = run.root().extralPlayController.get();
    auto ready = [&] { return run.app().StepUntil([&] { return extrals->IsExtralsReady(); }, 5); };
    for (auto [from, to] : c.moves) {
      ASSERT_TRUE(ready());
      run.Move(from, to);
      // A lost board never calms: its birds have flown off for good.
      ASSERT_TRUE(run.app().StepUntil([&] { return run.Calm() || run.root().state == StateGame::Lose; }, 20));
    }
    for (int i = 0; i < c.undos; ++i) {
      ASSERT_TRUE(run.undo().Return());
      ASSERT_TRUE(run.WaitCalm());
    }
    auto* bomb = static_cast<BoomExtral*>(extrals->extralInGame.at(0).get());
    EXPECT_EQ(bomb->timeCoolDown, c.left);
    EXPECT_EQ(bomb->coolDownTxt->text, BoomExtral::CountText(c.left));
    EXPECT_EQ(bomb->state, c.state);
  }
}

TEST_F(BoomExtralTest, TheExplosionLosesTheLevelScattersTheBirdsAndOpensTheLosePopup) {
  Start(WithBombs({{{0, 1}}, {{1, 0}}, {{}}, {{}}}, {Bomb(0, 0, 2)}));
  Move(0, 2);
  Calm();
  BirdBase* own = game.stand(2).TopBird();
  Move(2, 3);
  EXPECT_EQ(game.root().state, StateGame::Lose);
  EXPECT_EQ(BombAt(0).coolDownTxt->text, "0");
  EXPECT_TRUE(Logged(log, "============= Boom Lose"));
  EXPECT_EQ(progression::LoseBox::instance(), nullptr);
  // Taps are ignored from now on.
  const auto before = game.Colours();
  game.Tap(0);
  game.Tap(1);
  EXPECT_EQ(game.Colours(), before);

  game.app().Advance(BoomExtral::kLoseDelay + 0.1);
  EXPECT_NE(progression::LoseBox::instance(), nullptr);
  // Every other bird has left the board; the bomb's own stays.
  for (const BirdBase* bird : game.engine().FindObjectsOfType<BirdBase>()) {
    EXPECT_EQ(bird->isFlyOut, bird != own) << bird->object().name();
  }
}

TEST_F(BoomExtralTest, ABranchOfTheBombsColourDefusesItAndItsEndWaitsForItsOwnBird) {
  // The bomb sits on the lone 0 of branch 3; branch 0 completes first.
  Start(WithBombs({{{0, 0, 0}}, {{0}}, {{0, 0, 0}}, {{0}}}, {Bomb(3, 0, 9)}));
  Move(1, 0);
  BoomExtral& bomb = BombAt(0);
  EXPECT_EQ(bomb.state, StateExtral::Success);
  EXPECT_EQ(bomb.timeCoolDown, 9);
  Calm();
  EXPECT_FALSE(Logged(log, "=============== Boom Done "));
  Move(3, 2);
  // The winning move keeps the undo lock, so the board is not waited calm.
  EXPECT_TRUE(game.app().StepUntil([&] { return Logged(log, "=============== Boom Done "); }, 10));
  EXPECT_TRUE(game.app().StepUntil([&] { return game.root().state == StateGame::Win; }, 5));
}

TEST_F(BoomExtralTest, ABranchOfAnotherColourCostsAMove) {
  Start(WithBombs({{{1, 1, 1}}, {{1}}, {{0, 2}}, {{}}}, {Bomb(2, 0, 5)}));
  Move(1, 0);
  Calm();
  EXPECT_EQ(BombAt(0).timeCoolDown, 4);
  EXPECT_EQ(BombAt(0).state, StateExtral::Life);
}

TEST_F(BoomExtralTest, TheRemoverEndsEveryBombWithOneButtonEntry) {
  std::vector<ExtralPlayType> entries;
  std::vector<ExtralPlayType> completed;
  std::function<void()> remover;
  bool allDone = false;
  bool active = true;
  ASSERT_TRUE(game.BootPlaying(1, WithBombs({{{0, 1}}, {{1, 0}}, {{}}}, {Bomb(0, 0, 8), Bomb(1, 0, 8)})));
  ExtralPlayController* extrals = Extrals();
  extrals->screen.initExtral = [&](ExtralPlayType type, engine::ObjectRef, std::function<void()> action) {
    entries.push_back(type);
    remover = std::move(action);
  };
  extrals->screen.handleCompleteExtral = [&](ExtralPlayType type) { completed.push_back(type); };
  extrals->screen.extralSuccess = [&] { allDone = true; };
  extrals->screen.activeExtral = [&](bool on) { active = on; };
  ASSERT_TRUE(WaitReady());
  ASSERT_EQ(entries, std::vector<ExtralPlayType>{ExtralPlayType::Boom});
  EXPECT_EQ(extrals->extralsInited[ExtralPlayType::Boom].size(), 2u);
  ASSERT_TRUE(remover);
  remover();
  EXPECT_EQ(BombAt(0).state, StateExtral::Success);
  EXPECT_EQ(BombAt(1).state, StateExtral::Success);
  EXPECT_TRUE(allDone);
  EXPECT_FALSE(active);
  // The all-success check runs at each end: the finished kind is told for
  // every finished bomb once its kind is done.
  EXPECT_EQ(completed, std::vector<ExtralPlayType>(2, ExtralPlayType::Boom));
  EXPECT_TRUE(Logged(log, "=============== Boom Done "));
  // A removed bomb ignores later moves and undos.
  Move(0, 2);
  Calm();
  EXPECT_EQ(BombAt(0).timeCoolDown, 8);
  ASSERT_TRUE(game.undo().Return());
  Calm();
  EXPECT_EQ(BombAt(0).timeCoolDown, 8);
}

TEST_F(BoomExtralTest, AfterRemovingEveryObstacleANewSpawnWorks) {
  Start(WithBombs({{{0, 1}}, {{1, 0}}, {{}}}, {Bomb(0, 0, 8)}));
  ExtralPlayController* extrals = Extrals();
  extrals->DestroyAllExtral();
  EXPECT_TRUE(extrals->extralInGame.empty());
  EXPECT_FALSE(extrals->isSpawnedExtral);
  game.app().Step();
  extrals->SpawnExtrals(game.level().levelConfig->extralsConfig);
  ASSERT_EQ(extrals->extralInGame.size(), 1u);
  extrals->AppearExtral();
  ASSERT_TRUE(WaitReady());
  EXPECT_EQ(BombAt(0).state, StateExtral::Life);
}

}  // namespace
}  // namespace puzzle
