/*
 * Drives a score component on a headless app by letting time pass between steps. A step inside the
 * window of the one before climbs a combo row; a later one starts from the first row again. Each
 * step's points join a list whose first entry is the base, and undo, replay and passing a wave
 * work from that list. In a duel, steps and undone points also go to a global hook, which the
 * fixture records.
 */
#include "pvp/match/score_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "puzzle/support/gameplay_harness.h"
#include "shell/startup/game_controller.h"

namespace pvp {
namespace {

using ::testing::ElementsAre;

std::vector<ComboData> ThreeRows() {
  return {{TypeCombo::Cool, 10, 3, ""}, {TypeCombo::Great, 20, 3, ""}, {TypeCombo::Excellent, 30, 3, ""}};
}

// A combo score on its own object, with the duel's total recorded.
class ScoreControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is global and this lambda holds the fixture, so TearDown has to clear it.
    DuelSyncScore() = [this](int value) { sent.push_back(value); };
    engine::Object* o = app.engine().CreateObject("Score");
    score = o->AddComponentWith<ScoreController>([](ScoreController& s) { s.comboData = ThreeRows(); });
    score->Init();
    app.Step();
  }
  void TearDown() override { DuelSyncScore() = nullptr; }

  // The application root of a duel.
  void PlayDuel() {
    // Steps are sent only in this mode; a test without this root behaves as a campaign.
    engine::Object* root = app.engine().CreateObject("GameController");
    root->AddComponent<shell::GameController>()->modeGame = shell::ModeGame::PvP1;
  }

  // Steps are taken at these seconds from now; returns each step's points.
  std::vector<int> ScoreAt(const std::vector<double>& times) {
    // Times count from the call: {0, 2, 4, 9} advances by 0, 2, 2 and 5 s. The score field holds
    // the latest step's points, not a sum, so it is read after each AddScore.
    std::vector<int> points;
    double now = 0;
    for (double t : times) {
      app.Advance(t - now);
      now = t;
      score->AddScore();
      points.push_back(score->score);
    }
    return points;
  }

  engine::HeadlessApp app;
  ScoreController* score = nullptr;
  std::vector<int> sent;
};

struct ComboCase {
  std::vector<double> times;
  std::vector<int> points;
};

class ComboClimb : public ScoreControllerTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ComboClimb, CompletionsWithinTheWindowClimbTheRows) {
  const ComboCase& c = GetParam();
  EXPECT_EQ(ScoreAt(c.times), c.points);
  // Every step is remembered after the base entry.
  std::vector<int> remembered = {0};
  remembered.insert(remembered.end(), c.points.begin(), c.points.end());
  EXPECT_EQ(score->scoreRemeber, remembered);
  EXPECT_EQ(score->dataScore.size(), c.points.size());
}

// The first case falls back to 10 after a gap of 5 s, the second stays on the last row at 30, and
// the third's gap of 3.5 s misses the 3 s window.
INSTANTIATE_TEST_SUITE_P(Table, ComboClimb,
                         ::testing::Values(ComboCase{{0, 2, 4, 9}, {10, 20, 30, 10}},
                                           ComboCase{{0, 1, 2, 2.5}, {10, 20, 30, 30}},
                                           ComboCase{{0, 3.5}, {10, 10}}));

TEST_F(ScoreControllerTest, TheComboEndsWhenItsWindowRunsOut) {
  ScoreAt({0});
  EXPECT_TRUE(score->isCombo);
  app.Advance(3.05);
  EXPECT_FALSE(score->isCombo);
  EXPECT_EQ(score->currentIndexCombo, -1);
  EXPECT_EQ(score->score, 0);
}

TEST_F(ScoreControllerTest, InACampaignStepsAreNotSentAndUndoTakesNothingBack) {
  ScoreAt({0, 1});
  score->ReturnScore(true);
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(score->isCombo);
}

// Undo ends the combo, so the step taken 2 s later earns 10 from the first row instead of climbing
// on.
TEST_F(ScoreControllerTest, InADuelStepsAreSentAndUndoOfACompletionTakesTheLastBack) {
  PlayDuel();
  ScoreAt({0, 1});
  EXPECT_THAT(sent, ElementsAre(10, 20));
  score->ReturnScore(true);
  EXPECT_THAT(sent, ElementsAre(10, 20, -20));
  EXPECT_FALSE(score->isCombo);
  EXPECT_EQ(score->score, 0);
  // An ordinary move's undo ends the combo and lowers nothing.
  ScoreAt({2});
  score->ReturnScore(false);
  EXPECT_THAT(sent, ElementsAre(10, 20, -20, 10));
}

// The list holds 0 and 10: the first undo removes the 10, and the second finds only the base and
// sends nothing.
TEST_F(ScoreControllerTest, TheBaseEntryIsNeverTakenBack) {
  PlayDuel();
  ScoreAt({0});
  score->ReturnScore(true);
  score->ReturnScore(true);
  EXPECT_THAT(sent, ElementsAre(10, -10));
  EXPECT_THAT(score->scoreRemeber, ElementsAre(0));
}

// Passing the first wave returns its last entry, 20, not the sum of 30, and makes it the base. Two
// more steps give 20, 10, 20, so the replay returns the 30 after the base and drops those entries.
TEST_F(ScoreControllerTest, WavesMoveTheBaseAndAReplayTakesItsWaveOff) {
  EXPECT_EQ(score->InitStateScoreReplayWave(), 0);
  ScoreAt({0, 1});
  EXPECT_EQ(score->InitStateScorePassWave(), 20);
  EXPECT_THAT(score->scoreRemeber, ElementsAre(20));
  ScoreAt({5, 6});
  EXPECT_EQ(score->InitStateScoreReplayWave(), 10 + 20);
  EXPECT_THAT(score->scoreRemeber, ElementsAre(20));
  // A wave passed right after a replay keeps the earlier base.
  EXPECT_EQ(score->InitStateScorePassWave(), 0);
  EXPECT_THAT(score->scoreRemeber, ElementsAre(20));
}

// 1.5 and 3.25 are exact in binary, so text and equality need no tolerance. An object without the
// data key reads as no records.
TEST(ScoreRecords, TheLevelTimelinesRoundTripThroughJson) {
  DataScoreLevelJson records;
  records.data.push_back({12, {{1.5f, 10}, {3.25f, 20}}});
  records.data.push_back({13, {}});
  const engine::Json j = records;
  EXPECT_EQ(j.dump(), R"({"data":[{"level":12,"scores":[{"score":10,"timeAdd":1.5},{"score":20,"timeAdd":3.25}]},)"
                      R"({"level":13,"scores":[]}]})");
  EXPECT_EQ(j.get<DataScoreLevelJson>(), records);
  EXPECT_EQ(engine::Json::parse("{}").get<DataScoreLevelJson>(), DataScoreLevelJson{});
}

// Here the score is a sum over the level, unlike the single step's points held by the component
// above.
TEST(ScoreInGameplay, ACompletedBranchAddsItsStepToTheLevelIQScore) {
  puzzle::testing::GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, puzzle::testing::MakeLevel({{{0, 0, 0}}, {{0}}, {{1, 1, 1}}, {{1}}})));
  game.Move(1, 0);
  ASSERT_TRUE(game.WaitCalm());
  game.Move(3, 2);
  ASSERT_TRUE(game.app().StepUntil([&] { return game.root().state == puzzle::StateGame::Win; }, 10));
  // Both completions fell within the first row's window.
  const std::vector<ComboData> rows = DefaultComboRows();
  EXPECT_EQ(game.root().iqScoreController->score, rows[0].score + rows[1].score);
}

}  // namespace
}  // namespace pvp
