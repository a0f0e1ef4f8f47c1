/*
 * Loads the checkpoint table and works out how far the player has come towards the next skin.
 * Parse keeps only rows in ascending order; Checkpoints then lays the remote levels over them and
 * yields the list that the queries work from. That list is rebuilt on each call, so changes to
 * remote values or the profile's level take effect at once. The percentage functions take plain
 * numbers and depend on no stored state.
 */
#include "economy/rewards/accumulation_reward_database.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>

#include "economy/data/table_json.h"
#include "platform/engine/logging/log.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/remote_config_controller.h"

namespace economy {
namespace {

using shell::Json;

GiftType ReadKind(const Json& row, const char* field) {
  if (!row.contains(field)) return GiftType::None;
  return table_json::ReadName(row, field, &GiftTypeFromName);
}

// (part) x 100 / (span), truncated; 0 for a span of 0 or less, and kept
// within 0..100. Wide enough for any remote level.
int Share(int64_t part, int64_t span) {
  // Guards the division and also covers a start level beyond the first checkpoint, which makes the
  // span negative.
  if (span <= 0) return 0;
  return static_cast<int>(std::clamp<int64_t>(part * 100 / span, 0, 100));
}

// The first checkpoint at or above `level`, or -1.
int FirstAtOrAbove(const std::vector<int>& checkpoints, int level) {
  for (size_t i = 0; i < checkpoints.size(); ++i) {
    if (checkpoints[i] >= level) return static_cast<int>(i);
  }
  return -1;
}

int CurrentLevel() { return shell::UseProfile::Current().CurrentLevel(); }

}  // namespace

std::string AccumulationRewardData::RemoteKey() const {
  // A row with id 3 reads "accumulation_reward_end_level_3".
  return std::string(AccumulationRewardDatabase::kEndLevelPrefix) + std::to_string(id);
}

int AccumulationRewardData::checkpointLevel() const {
  return shell::RemoteConfigController::GetIntConfig(RemoteKey(), _checkpointLevel);
}

bool AccumulationRewardData::Names(GiftType type) const {
  // Without the None test, asking for None would match any row that leaves one of its three sorts
  // blank.
  return type != GiftType::None && (birdType == type || branchType == type || themeType == type);
}

std::optional<AccumulationRewardDatabase> AccumulationRewardDatabase::Parse(std::string_view text,
                                                                            std::string* error) {
  auto rows = table_json::ReadRows<AccumulationRewardData>(
      kResourceName, text, "listAccumulationReward",
      [](const Json& row) {
        AccumulationRewardData data;
        data.id = row.at("id").get<int>();
        data.birdType = ReadKind(row, "birdType");
        data.branchType = ReadKind(row, "branchType");
        data.themeType = ReadKind(row, "themeType");
        data._checkpointLevel = row.at("_checkpointLevel").get<int>();
        if (data._checkpointLevel < 1) throw std::invalid_argument("a checkpoint below level 1");
        return data;
      },
      error);
  if (!rows) return std::nullopt;
  AccumulationRewardDatabase table;
  try {
    // ReadRows returns only the rows, so the text is parsed a second time for this flag. A failure
    // here leaves it false and keeps the rows.
    table.startFromOne = Json::parse(text).value("startFromOne", false);
  } catch (const std::exception&) {
  }
  std::set<int> ids;
  for (size_t i = 0; i < rows->size(); ++i) {
    const AccumulationRewardData& row = (*rows)[i];
    const char* problem = nullptr;
    // The id is recorded even if the row is then refused for its checkpoint, so a later row with
    // that id is refused as well.
    if (!ids.insert(row.id).second) {
      problem = "repeats its id";
    } else if (!table.listAccumulationReward.empty() &&
               row._checkpointLevel <= table.listAccumulationReward.back()._checkpointLevel) {
      problem = "its checkpoint is not above the one before";
    }
    if (problem) {
      engine::Log::Error(engine::Log::Line(kResourceName, ": row of id ", row.id, " left out (", problem, ")"));
      continue;
    }
    table.listAccumulationReward.push_back(row);
  }
  return table;
}

std::vector<AccumulationRewardDatabase::Checkpoint> AccumulationRewardDatabase::Checkpoints() const {
  std::vector<Checkpoint> out;
  int previous = 0;
  for (const AccumulationRewardData& row : listAccumulationReward) {
    const int remote = row.checkpointLevel();
    int level = remote;
    // With table levels 10, 20, 30 and remote levels 25, 15, 30, the second row fails: 15 is not
    // above 25, and neither is its table level 20, so the result is 25, 30. Had the first remote
    // been 10, the 20 would have stood.
    if (remote <= previous) {
      const bool tableStands = row._checkpointLevel > previous;
      if (reported_.insert(row.RemoteKey()).second) {
        engine::Log::Warning(engine::Log::Line("Remote \"", row.RemoteKey(), "\" = ", remote, " is not above the checkpoint before (",
                                               previous, "): ",
                                               tableStands ? "the table's level stands" : "the checkpoint is left out"));
      }
      if (!tableStands) continue;
      level = row._checkpointLevel;
    }
    // The row pointer refers into listAccumulationReward, so it is valid only while that vector is
    // unchanged.
    out.push_back({&row, level});
    previous = level;
  }
  return out;
}

std::vector<int> AccumulationRewardDatabase::Levels() const {
  std::vector<int> levels;
  for (const Checkpoint& checkpoint : Checkpoints()) levels.push_back(checkpoint.level);
  return levels;
}

int AccumulationRewardDatabase::LevelStart() {
  return shell::RemoteConfigController::GetIntConfig(kLevelStartKey, kLevelStartDefault);
}

// With start 6 and checkpoints 10 and 20, level 8 gives 2 x 100 / 5 = 40, level 11 gives 100, and
// level 12 gives 1 x 100 / 10 = 10. Past the last checkpoint, or with none, the result is 0.
int AccumulationRewardDatabase::CurrentPercent(int currentLevel, int levelStart, const std::vector<int>& checkpoints) {
  const int64_t won = static_cast<int64_t>(currentLevel) - 1;
  const int i = FirstAtOrAbove(checkpoints, currentLevel - 1);
  if (i < 0) return 0;
  if (i > 0) return Share(won - checkpoints[i - 1], static_cast<int64_t>(checkpoints[i]) - checkpoints[i - 1]);
  return Share(static_cast<int64_t>(currentLevel) - levelStart, static_cast<int64_t>(checkpoints[0]) + 1 - levelStart);
}

int AccumulationRewardDatabase::PrevPercent(int currentLevel, int levelStart, const std::vector<int>& checkpoints) {
  // Level 2 has only one win behind it, so the bar starts empty whatever the start level; a start
  // below 1 could otherwise give a share above 0.
  if (currentLevel == 2) return 0;
  const int64_t before = static_cast<int64_t>(currentLevel) - 2;
  const int i = FirstAtOrAbove(checkpoints, currentLevel - 2);
  if (i < 0) return 0;
  int share = 0;
  if (i > 0) {
    share = Share(before - checkpoints[i - 1], static_cast<int64_t>(checkpoints[i]) - checkpoints[i - 1]);
  } else {
    // With start 6 and checkpoints 10 and 20, level 8 gives 1 x 100 / 5 = 20, and level 12 gives
    // 100, which becomes 0 below.
    share = Share(static_cast<int64_t>(currentLevel) - 1 - levelStart,
                  static_cast<int64_t>(checkpoints[0]) + 1 - levelStart);
  }
  // The win before completed a checkpoint: the new span starts empty.
  return share == 100 ? 0 : share;
}

int AccumulationRewardDatabase::GetMaxCheckpoint() const {
  const std::vector<int> levels = Levels();
  return levels.empty() ? 0 : levels.back();
}

const AccumulationRewardData* AccumulationRewardDatabase::GetNextReward() const {
  const int won = CurrentLevel() - 1;
  for (const Checkpoint& checkpoint : Checkpoints()) {
    // At or above, so the row just completed is still returned right after its win: for
    // checkpoints 10 and 20, level 11 gives the first row and level 12 the second.
    if (checkpoint.level >= won) return checkpoint.row;
  }
  return nullptr;
}

int AccumulationRewardDatabase::GetCurrentAccumulationPercent() const {
  return CurrentPercent(CurrentLevel(), LevelStart(), Levels());
}

int AccumulationRewardDatabase::GetPrevAccumulationPercent() const {
  return PrevPercent(CurrentLevel(), LevelStart(), Levels());
}

bool AccumulationRewardDatabase::CanRewardClaim(GiftType type) const {
  for (const Checkpoint& checkpoint : Checkpoints()) {
    // A checkpoint at 10 becomes claimable from current level 11.
    if (checkpoint.row->Names(type)) return checkpoint.level < CurrentLevel();
  }
  return false;
}

int AccumulationRewardDatabase::GetCheckpointLevel(GiftType type) const {
  int level = 0;
  for (const Checkpoint& checkpoint : Checkpoints()) {
    if (checkpoint.row->Names(type)) level = checkpoint.level;
  }
  return level;
}

// Positions count the checkpoints in force, so a row left out by Checkpoints shifts the later ones
// down.
int AccumulationRewardDatabase::GetCheckPointReward(int index) const {
  const std::vector<int> levels = Levels();
  if (index < 0 || index >= static_cast<int>(levels.size())) return 0;
  return levels[static_cast<size_t>(index)];
}

const AccumulationRewardData* AccumulationRewardDatabase::GetReward() const {
  const int current = CurrentLevel();
  const AccumulationRewardData* found = nullptr;
  for (const Checkpoint& checkpoint : Checkpoints()) {
    // Widened before adding 1, since a remote level may be the largest int.
    if (static_cast<int64_t>(checkpoint.level) + 1 == current) found = checkpoint.row;
  }
  return found;
}

}  // namespace economy
