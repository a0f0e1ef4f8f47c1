#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "economy/rewards/gift_type.h"
#include "economy/skins/skin_catalogue_base.h"

namespace economy {

// One checkpoint of the accumulated skin reward: the level that completes
// it and up to three skins of the video kind it gives (None: no skin of
// that sort).
struct AccumulationRewardData {
  int id = 0;
  GiftType birdType = GiftType::None;
  GiftType branchType = GiftType::None;
  GiftType themeType = GiftType::None;
  // The designers' level; the remote "accumulation_reward_end_level_{id}"
  // may move it.
  int _checkpointLevel = 0;

  std::string RemoteKey() const;
  // The remote level, the designers' one by default, read at every call.
  // The table's own checks (AccumulationRewardDatabase::Checkpoints) decide
  // whether it is honoured.
  int checkpointLevel() const;
  // The row gives this skin (as its bird, branch or theme).
  bool Names(GiftType type) const;
};

// The checkpoints of the accumulated skin reward, the table
// "tables/AccumulationRewardDatabase": {"startFromOne", "listAccumulationReward":
// [{"id", "birdType", "branchType", "themeType", "_checkpointLevel"}]}, skin
// kinds by name. Rows come in ascending checkpoint order; a row that is not
// above the one before it, repeats an id or has a checkpoint below 1 is left
// out with one line naming the table and the row.
//
// Winning levels fills the bar from one checkpoint to the next. With L the
// profile's CurrentLevel (L - 1 is the level just won), S the remote start
// level and c0, c1, ... the checkpoints, the share of the span reached is
// (L - 1 - c(i-1)) x 100 / (ci - c(i-1)) for the span ending at the first
// checkpoint ci >= L - 1, and (L - S) x 100 / (c0 + 1 - S) for the first one,
// which starts as if a checkpoint stood at S - 1. Divisions truncate; a zero
// divisor gives 0; every share is kept within 0..100.
//
// The remote values cannot break that order: a remote checkpoint that is not
// above the checkpoint before it is ignored (with one log line) and the
// designers' level stands, and a row whose level cannot stand either is left
// out of the bar. Main thread only.
class AccumulationRewardDatabase : public skin_catalogue::Catalogue<AccumulationRewardDatabase> {
 public:
  static constexpr std::string_view kResourceName = "tables/AccumulationRewardDatabase";
  // Remote values and their defaults.
  static constexpr std::string_view kOnOffKey = "on_off_accumulation_reward_level_start";
  static constexpr bool kOnOffDefault = true;
  static constexpr std::string_view kLevelStartKey = "accumulation_reward_level_start";
  static constexpr int kLevelStartDefault = 6;
  static constexpr std::string_view kEndLevelRandomKey = "accumulation_reward_end_level_random";
  static constexpr int kEndLevelRandomDefault = 10;
  static constexpr std::string_view kMaxTurnRandomKey = "max_turn_accumulation_reward_end_level_random";
  static constexpr int kMaxTurnRandomDefault = 10;
  static constexpr std::string_view kEndLevelPrefix = "accumulation_reward_end_level_";

  // Not read.
  bool startFromOne = false;
  std::vector<AccumulationRewardData> listAccumulationReward;

  static std::optional<AccumulationRewardDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // A checkpoint in force: its row and its level, strictly ascending.
  struct Checkpoint {
    const AccumulationRewardData* row = nullptr;
    int level = 0;
  };
  std::vector<Checkpoint> Checkpoints() const;
  // The remote start level S.
  static int LevelStart();

  // The last checkpoint; 0 without one.
  int GetMaxCheckpoint() const;
  // The first checkpoint at or above the level just won, or nullptr.
  const AccumulationRewardData* GetNextReward() const;
  // The bar after this win and before it.
  int GetCurrentAccumulationPercent() const;
  int GetPrevAccumulationPercent() const;
  // The first row naming the skin decides: its checkpoint level has been
  // won. False when no row names it.
  bool CanRewardClaim(GiftType type) const;
  // The checkpoint of the last row naming the skin; 0 when none does.
  int GetCheckpointLevel(GiftType type) const;
  // The checkpoint at that position; 0 outside the list.
  int GetCheckPointReward(int index) const;
  // The last row whose checkpoint + 1 is the current level, or nullptr.
  const AccumulationRewardData* GetReward() const;

  // The percentage arithmetic, for a current level, a start level and the
  // checkpoints in force.
  static int CurrentPercent(int currentLevel, int levelStart, const std::vector<int>& checkpoints);
  static int PrevPercent(int currentLevel, int levelStart, const std::vector<int>& checkpoints);

 private:
  std::vector<int> Levels() const;
  // Remote keys already reported as ignored (one line each per run).
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace economy
