// Moves, completion, fly-off, win and undo, driven through taps on the
// "GamePlay" scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/core/headless_app.h"
#include "platform/ui/selectable.h"
#include "progression/level_end/win_box.h"
#include "puzzle/support/gameplay_harness.h"
#include "shell/popups/box_controller.h"

namespace puzzle {
namespace {

using ::testing::ElementsAre;
using testing::GameplayHarness;
using testing::MakeLevel;

using Colours = std::vector<std::vector<int>>;

constexpr double kFrame = 1.0 / engine::HeadlessApp::kStepsPerSecond;

std::vector<uint64_t> IdsOf(const StandingBase& stand) {
  std::vector<uint64_t> ids;
  for (const auto& bird : stand.birdsOn) ids.push_back(bird->object().id());
  return ids;
}

class GameplayMovesTest : public ::testing::Test {
 protected:
  GameplayHarness game;
};

TEST_F(GameplayMovesTest, AMoveChangesTheDataAtTheTapAndFliesTheBirdsAfter) {
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 2, 1, 1}}, {{1}}, {{2}}})));
  BirdBase* top = game.stand(0).birdsOn[3].get();
  BirdBase* second = game.stand(0).birdsOn[2].get();

  game.Tap(0);
  game.Tap(1);

  // The data moved in the tap's frame, before any bird arrived.
  EXPECT_EQ(game.Colours(), (Colours{{0, 2}, {1, 1, 1}, {2}}));
  EXPECT_EQ(game.stand(1).birdsOn[1].get(), top);
  EXPECT_EQ(game.stand(1).birdsOn[2].get(), second);
  ASSERT_EQ(game.undo().stackReturn.size(), 1u);
  const DataReturn& record = game.undo().stackReturn.back();
  ASSERT_EQ(record.data.size(), 2u);
  EXPECT_EQ(record.data[0].bird.get(), top);
  EXPECT_EQ(record.data[0].idOldSlot, 3);
  EXPECT_EQ(record.data[1].idOldSlot, 2);
  EXPECT_EQ(record.data[0].oldStand.get(), &game.stand(0));
  EXPECT_EQ(record.data[0].newStand.get(), &game.stand(1));
  EXPECT_EQ(game.undo().lockCount(), 1);
  EXPECT_TRUE(game.stand(1).isLockStand);
  EXPECT_EQ(game.level().standChosing(), nullptr);
  EXPECT_TRUE(top->isFlying);
  EXPECT_TRUE(game.level().isBirdFlying);

  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.Colours(), (Colours{{0, 2}, {1, 1, 1}, {2}}));
  EXPECT_FALSE(game.stand(1).isLockStand);
  EXPECT_EQ(game.undo().lockCount(), 0);
  // Each bird perched on the branch's next free slot.
  const StandingBase& target = game.stand(1);
  for (size_t i = 0; i < 3; ++i) {
    const engine::Vec3 perch = target.slots[i].posTrans->position();
    const engine::Vec3 at = target.birdsOn[i]->object().position();
    EXPECT_NEAR(at.x, perch.x, 1e-3);
    EXPECT_NEAR(at.y, perch.y, 1e-3);
    EXPECT_TRUE(target.birdsOn[i]->object().IsChildOf(target.parentBird.get()));
  }
}

TEST_F(GameplayMovesTest, TheBirdsOfAMoveTakeOffTheGapApartAndPerchAfterTheirApproach) {
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{1, 1, 1}}, {{}}, {{2}}})));
  std::vector<BirdBase*> birds;
  for (auto it = game.stand(0).birdsOn.rbegin(); it != game.stand(0).birdsOn.rend(); ++it) birds.push_back(it->get());

  game.Tap(0);
  game.Tap(1);
  engine::HeadlessApp& app = game.app();
  const double tapTime = app.engine().time().time() - kFrame;  // the pointer went down a frame ago
  std::vector<double> takeOff(3, -1), approach(3, -1), perch(3, -1);
  // The first bird left in the tap's frame.
  takeOff[0] = tapTime;
  for (int frame = 0; frame < 240; ++frame) {
    const double now = app.engine().time().time();
    for (size_t i = 0; i < birds.size(); ++i) {
      if (takeOff[i] < 0 && birds[i]->isFlying) takeOff[i] = now;
      if (takeOff[i] >= 0 && approach[i] < 0 && !birds[i]->isFlying) approach[i] = now;
      if (approach[i] >= 0 && perch[i] < 0 && birds[i]->onGround) perch[i] = now;
    }
    app.Step();
  }
  for (size_t i = 1; i < 3; ++i) {
    // Wait(0.08) resumes on the first frame at or past it.
    EXPECT_NEAR(takeOff[i] - takeOff[i - 1], 0.08, kFrame + 1e-9) << "bird " << i;
  }
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_GE(perch[i], 0) << "bird " << i;
    EXPECT_NEAR(perch[i] - approach[i], BirdBase::kPerchSeconds, 2 * kFrame) << "bird " << i;
  }
}

TEST_F(GameplayMovesTest, ACompletedBranchClearsAfterTheDelayAndItsBirdsFlyOff) {
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0, 0}}, {{0}}, {{1, 1}}})));
  std::vector<BirdBase*> birds;
  for (const auto& bird : game.stand(0).birdsOn) birds.push_back(bird.get());
  BirdBase* mover = game.stand(1).birdsOn[0].get();
  birds.push_back(mover);
  game.sounds().Clear();

  game.Move(1, 0);
  // The move's record also holds the three birds of the branch it completed.
  ASSERT_EQ(game.undo().stackReturn.size(), 1u);
  const DataReturn& record = game.undo().stackReturn.back();
  ASSERT_EQ(record.data.size(), 4u);
  EXPECT_EQ(record.data[0].bird.get(), mover);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(record.data[i].newStand.get(), nullptr);
    EXPECT_EQ(record.data[i].oldStand.get(), &game.stand(0));
    EXPECT_EQ(record.data[i].bird.get(), birds[3 - i]);  // from the top down
  }
  EXPECT_TRUE(game.stand(0).isLockStand);

  engine::HeadlessApp& app = game.app();
  ASSERT_TRUE(app.StepUntil([&] { return !mover->isFlying; }));
  const double arrived = app.engine().time().time();
  // Still full just before the delay ends, cleared when it does.
  app.StepUntil([&] { return app.engine().time().time() >= arrived + StandingBase::kCompleteDelay - 1.5 * kFrame; });
  EXPECT_EQ(game.stand(0).birdCount(), 4) << "at " << app.engine().time().time() - arrived;
  ASSERT_TRUE(app.StepUntil([&] { return game.stand(0).birdsOn.empty(); }, 1));
  EXPECT_NEAR(app.engine().time().time() - arrived, StandingBase::kCompleteDelay, kFrame + 1e-9);
  EXPECT_EQ(game.undo().lockCount(), 1);  // the move's count; the completion's came and went
  EXPECT_TRUE(game.stand(0).isLockStand);

  // Every bird has perched already, so they leave from the next frame on.
  ASSERT_TRUE(app.StepUntil([&] { return birds[0]->isFlyOut || birds[1]->isFlyOut || birds[2]->isFlyOut ||
                                         mover->isFlyOut; },
                            3 * kFrame));
  ASSERT_TRUE(app.StepUntil([&] { return !game.stand(0).isLockStand; }, 1));
  for (BirdBase* bird : birds) EXPECT_TRUE(bird->isFlyOut);
  EXPECT_EQ(game.undo().lockCount(), 0);
  EXPECT_FALSE(game.sounds().EventsOf(engine::AudioEvent::kOneShot, "completeStand").empty());
  EXPECT_EQ(game.sounds().EventsOf(engine::AudioEvent::kOneShot, "flyOut").size(), 1u);

  // The completion scored the first combo row into the level's IQ score.
  EXPECT_EQ(game.root().iqScoreController->score, pvp::DefaultComboRows()[0].score);
  ASSERT_TRUE(game.WaitCalm());
  app.Advance(2.1);  // a fly-off lasts two seconds
  for (BirdBase* bird : birds) EXPECT_GT(bird->object().position().Length(), 6.0f) << "off the screen";
  EXPECT_EQ(game.root().state, StateGame::Playing);
  EXPECT_FALSE(game.level().IsWin());
}

TEST_F(GameplayMovesTest, ClearingTheLastBirdWinsRaisesTheLevelAndShowsTheWinPopup) {
  ASSERT_TRUE(game.BootPlaying(3, MakeLevel({{{0, 0, 0}}, {{0}}, {{}}})));
  game.SetLevel(4, MakeLevel({{{1, 1}}, {{1, 1}}}));
  game.Move(1, 0);
  engine::HeadlessApp& app = game.app();
  ASSERT_TRUE(app.StepUntil([&] { return game.root().state == StateGame::Win; }, 5));
  // The win check comes a second after the last bird left.
  EXPECT_TRUE(game.level().IsWin());
  EXPECT_EQ(game.profile().CurrentLevel(), 4);
  EXPECT_EQ(game.profile().CurrentLevelPlay(), 4);
  // A winning move keeps the undo lock: its own count and the completion's.
  EXPECT_EQ(game.undo().lockCount(), 2);
  EXPECT_EQ(progression::WinBox::instance(), nullptr);

  app.Advance(Level::kWinPopupDelay);
  progression::WinBox* box = progression::WinBox::instance();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(shell::BoxController::Instance().Top(), box);
  EXPECT_FALSE(game.sounds().EventsOf(engine::AudioEvent::kOneShot, "win").empty());

  app.Advance(0.6);  // the panel scales in
  app.Tap(&box->nextLevelBtn->object());
  app.Step();
  ASSERT_TRUE(game.WaitPlaying());
  EXPECT_EQ(game.level().levelName, "LevelsTest/Level_4");
  EXPECT_EQ(game.Colours(), (Colours{{1, 1}, {1, 1}}));
}

TEST_F(GameplayMovesTest, UndoPutsAPlainMoveBackBirdForBird) {
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 2, 1, 1}}, {{1}}, {{2}}})));
  const std::vector<uint64_t> source = IdsOf(game.stand(0));
  const std::vector<uint64_t> target = IdsOf(game.stand(1));
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());

  ASSERT_TRUE(game.undo().Return());
  // The data is back at once; the birds fly back after.
  EXPECT_EQ(IdsOf(game.stand(0)), source);
  EXPECT_EQ(IdsOf(game.stand(1)), target);
  EXPECT_TRUE(game.undo().stackReturn.empty());
  EXPECT_TRUE(game.undo().IsLockReturn());
  ASSERT_TRUE(game.WaitCalm());
  // Undo flights raise the level's flying flag and nothing of theirs lowers
  // it; the next move's last arrival does.
  EXPECT_TRUE(game.level().isBirdFlying);
  const StandingBase& back = game.stand(0);
  for (size_t i = 0; i < back.birdsOn.size(); ++i) {
    EXPECT_NEAR(back.birdsOn[i]->object().position().x, back.slots[i].posTrans->position().x, 1e-3);
  }
  // Nothing left to undo changes nothing.
  EXPECT_FALSE(game.undo().Return());
  EXPECT_EQ(IdsOf(game.stand(0)), source);
}

TEST_F(GameplayMovesTest, UndoOfACompletingMoveRebuildsTheCompletedBranch) {
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0, 0}}, {{0}}, {{1}}})));
  const uint64_t mover = game.stand(1).birdsOn[0]->object().id();
  const std::vector<uint64_t> completed = IdsOf(game.stand(0));
  game.Move(1, 0);
  ASSERT_TRUE(game.WaitCalm());
  ASSERT_TRUE(game.stand(0).birdsOn.empty());

  ASSERT_TRUE(game.undo().Return());
  EXPECT_THAT(IdsOf(game.stand(1)), ElementsAre(mover));
  // Pushed in record order, top first, so the rebuilt branch stands reversed.
  EXPECT_THAT(IdsOf(game.stand(0)), ElementsAre(completed[2], completed[1], completed[0]));
  ASSERT_TRUE(game.WaitCalm());
  for (const auto& bird : game.stand(0).birdsOn) {
    EXPECT_FALSE(bird->isFlyOut);
    EXPECT_TRUE(bird->onGround);
  }
}

TEST_F(GameplayMovesTest, TwoUndosInARowUndoTheLastTwoMoves) {
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 1}}, {{1}}, {{0}}, {{}}})));
  const Colours start = game.Colours();
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  const Colours afterFirst = game.Colours();
  game.Move(0, 2);
  ASSERT_TRUE(game.WaitCalm());

  ASSERT_TRUE(game.undo().Return());
  EXPECT_EQ(game.Colours(), afterFirst);
  // The lock comes off when the first bird of the undo arrives.
  ASSERT_TRUE(game.app().StepUntil([&] { return !game.undo().IsLockReturn(); }, 3));
  ASSERT_TRUE(game.undo().Return());
  EXPECT_EQ(game.Colours(), start);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.Colours(), start);
}

}  // namespace
}  // namespace puzzle
