// The accumulated skin reward's checkpoints: the bar's percentages before and
// after a win, which checkpoint a skin belongs to, and remote checkpoints
// that would break the order the arithmetic relies on.
#include "economy/rewards/accumulation_reward_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/support/skin_fixture.h"
#include "platform/remote/remote_config.h"
#include "shell/remote_config/remote_config_controller.h"

namespace economy {
namespace {

struct PercentCase {
  int won;  // the level just won (CurrentLevel - 1)
  int before;
  int after;
};

class AccumulationPercentTest : public ::testing::TestWithParam<PercentCase> {};

// Start level 6, checkpoints 15 and 30.
TEST_P(AccumulationPercentTest, TheBarMovesFromTheWinBeforeToThisOne) {
  const PercentCase c = GetParam();
  const std::vector<int> checkpoints = {15, 30};
  EXPECT_EQ(AccumulationRewardDatabase::PrevPercent(c.won + 1, 6, checkpoints), c.before);
  EXPECT_EQ(AccumulationRewardDatabase::CurrentPercent(c.won + 1, 6, checkpoints), c.after);
}

INSTANTIATE_TEST_SUITE_P(Spans, AccumulationPercentTest,
                         ::testing::Values(PercentCase{1, 0, 0},     // L = 2 starts at 0
                                           PercentCase{5, 0, 0},     // the bar's first showing
                                           PercentCase{6, 0, 10},    // the first win of the first span
                                           PercentCase{10, 40, 50},  //
                                           PercentCase{15, 90, 100},  // the checkpoint itself
                                           PercentCase{16, 0, 6},    // a new span starts empty
                                           PercentCase{29, 86, 93},  //
                                           PercentCase{30, 93, 100},  //
                                           PercentCase{31, 0, 0},    // past the last checkpoint
                                           PercentCase{90, 0, 0}));

TEST(AccumulationPercent, ADegenerateSpanGivesZeroAndNothingLeavesZeroToHundred) {
  // A first checkpoint below the start level: the span has no length.
  EXPECT_EQ(AccumulationRewardDatabase::CurrentPercent(6, 10, {8, 20}), 0);
  EXPECT_EQ(AccumulationRewardDatabase::CurrentPercent(6, 10, {9, 20}), 0);
  // A start level past the player's level.
  EXPECT_EQ(AccumulationRewardDatabase::CurrentPercent(3, 10, {15}), 0);
  EXPECT_EQ(AccumulationRewardDatabase::PrevPercent(3, 10, {15}), 0);
  // Remote levels near the int range do not overflow the arithmetic.
  EXPECT_EQ(AccumulationRewardDatabase::CurrentPercent(2000000000, 6, {2147483000}), 93);
  EXPECT_EQ(AccumulationRewardDatabase::CurrentPercent(40, 6, {}), 0);
}

class AccumulationTableTest : public testing::SkinFixture {
 protected:
  const char* kTable = R"({"listAccumulationReward": [
      {"id": 1, "birdType": "BirdSkin_1_1", "branchType": "ParkBranch", "_checkpointLevel": 15},
      {"id": 2, "themeType": "ParkTheme", "_checkpointLevel": 30},
      {"id": 3, "birdType": "BirdSkin_2_1", "themeType": "ParkTheme", "_checkpointLevel": 40}]})";

  void Use(const char* text) {
    std::string error;
    std::optional<AccumulationRewardDatabase> parsed = AccumulationRewardDatabase::Parse(text, &error);
    ASSERT_TRUE(parsed) << error;
    AccumulationRewardDatabase::Install(app.engine(), std::move(*parsed));
  }
  const AccumulationRewardDatabase& table() { return AccumulationRewardDatabase::Of(app.engine()); }
  void SetRemote(const std::string& key, const std::string& value) {
    shell::RemoteConfigController::Values(app.engine())->Update([&](shell::RemoteValues& v) {
      auto config = std::make_shared<remote::ConfigSnapshot>(*v.config);
      config->values[key] = value;
      v.config = config;
      v.keys.insert(key);
    });
  }
  void Won(int level) { profile().SetCurrentLevel(level + 1); }
  std::vector<int> Levels() {
    std::vector<int> levels;
    for (const auto& checkpoint : table().Checkpoints()) levels.push_back(checkpoint.level);
    return levels;
  }
};

TEST_F(AccumulationTableTest, RowsOutOfOrderOrRepeatedAreLeftOutWithALineEach) {
  Use(R"({"listAccumulationReward": [
      {"id": 1, "birdType": "BirdSkin_1_1", "_checkpointLevel": 15},
      {"id": 2, "birdType": "BirdSkin_2_1", "_checkpointLevel": 12},
      {"id": 1, "birdType": "BirdSkin_3_1", "_checkpointLevel": 20},
      {"id": 4, "birdType": "NoSuchKind", "_checkpointLevel": 25},
      {"id": 5, "birdType": "BirdSkin_4_1", "_checkpointLevel": 0},
      {"id": 6, "branchType": "ParkBranch", "_checkpointLevel": 30}]})");
  EXPECT_EQ(Levels(), (std::vector<int>{15, 30}));
  EXPECT_EQ(logLines.size(), 4u);
}

TEST_F(AccumulationTableTest, SkinsUnlockOnceTheirCheckpointIsWon) {
  Use(kTable);
  Won(14);
  EXPECT_FALSE(table().CanRewardClaim(GiftType::BirdSkin_1_1));
  EXPECT_EQ(table().GetCheckpointLevel(GiftType::BirdSkin_1_1), 15);
  EXPECT_EQ(table().GetNextReward()->id, 1);
  Won(15);
  EXPECT_TRUE(table().CanRewardClaim(GiftType::BirdSkin_1_1));
  EXPECT_TRUE(table().CanRewardClaim(GiftType::ParkBranch));
  EXPECT_EQ(table().GetNextReward()->id, 1) << "the checkpoint just reached";
  EXPECT_EQ(table().GetReward()->id, 1);
  // The first row naming a skin decides whether it is claimable; the last
  // one gives its unlock level.
  EXPECT_FALSE(table().CanRewardClaim(GiftType::ParkTheme));
  EXPECT_EQ(table().GetCheckpointLevel(GiftType::ParkTheme), 40);
  Won(30);
  EXPECT_TRUE(table().CanRewardClaim(GiftType::ParkTheme));
  // A skin no row names is never claimable and unlocks at "level 0".
  EXPECT_FALSE(table().CanRewardClaim(GiftType::BirdSkinGhost));
  EXPECT_EQ(table().GetCheckpointLevel(GiftType::BirdSkinGhost), 0);
  EXPECT_FALSE(table().CanRewardClaim(GiftType::None));
  EXPECT_EQ(table().GetMaxCheckpoint(), 40);
  EXPECT_EQ(table().GetCheckPointReward(1), 30);
  EXPECT_EQ(table().GetCheckPointReward(3), 0);
  Won(41);
  EXPECT_EQ(table().GetNextReward(), nullptr);
}

TEST_F(AccumulationTableTest, ARemoteCheckpointMovesThePercentagesAndTheUnlockLevelTogether) {
  Use(kTable);
  SetRemote("accumulation_reward_end_level_1", "25");
  SetRemote("accumulation_reward_level_start", "5");
  EXPECT_EQ(Levels(), (std::vector<int>{25, 30, 40}));
  Won(15);
  EXPECT_EQ(table().GetCurrentAccumulationPercent(), 52);  // (16 - 5) x 100 / 21
  EXPECT_FALSE(table().CanRewardClaim(GiftType::BirdSkin_1_1));
  EXPECT_EQ(table().GetCheckpointLevel(GiftType::BirdSkin_1_1), 25);
  EXPECT_TRUE(logLines.empty());
}

TEST_F(AccumulationTableTest, RemoteCheckpointsThatBreakTheOrderAreIgnored) {
  Use(kTable);
  // Not above the checkpoint before: the table's level stands, and a
  // negative one cannot put a checkpoint below level 1.
  SetRemote("accumulation_reward_end_level_1", "-5");
  SetRemote("accumulation_reward_end_level_2", "10");
  EXPECT_EQ(Levels(), (std::vector<int>{15, 30, 40}));
  // Moved past the next one: the next one's own level cannot stand either
  // and that checkpoint leaves the bar.
  SetRemote("accumulation_reward_end_level_1", "35");
  SetRemote("accumulation_reward_end_level_2", "abc");
  EXPECT_EQ(Levels(), (std::vector<int>{35, 40}));
  Won(36);
  const int percent = table().GetCurrentAccumulationPercent();
  EXPECT_EQ(percent, 20);
  // Each ignored key is reported once, however often the bar reads it.
  const size_t lines = logLines.size();
  EXPECT_EQ(lines, 2u);
  table().Checkpoints();
  EXPECT_EQ(logLines.size(), lines);
}

}  // namespace
}  // namespace economy
