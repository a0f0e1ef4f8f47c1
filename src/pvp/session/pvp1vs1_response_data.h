#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/model/level_config.h"
#include "pvp/match/score_controller.h"

namespace engine {
class Resources;
}

namespace pvp {

class RankController;
struct RankData;

// One wave of a duel: a campaign level file and its parsed record.
struct LevelConfigWithID {
  int level = 0;
  puzzle::LevelConfig levelConfig;

  // Reads "Levels/Level_{level}" into levelConfig; false (and logged) when
  // the file is missing or no level.
  bool InitLvConfig(engine::Resources& resources);
};

// The match data: the waves in playing order and the match length. The
// joiner builds it and sends it to the creator with every level record
// emptied; each side reads the levels from its own files.
struct PvP1vs1ResponseData {
  // The most waves a match carries: three draws of the longest level set.
  static constexpr size_t kMaxWaves = 64;

  DataScoreLevelJson enemyDataScores;
  std::vector<LevelConfigWithID> listLevelPvPs;
  float timeBattle = 0;

  // The wire form: the engine writer's compact JSON, level records emptied.
  std::string ToWireJson() const;
  // Nothing (and why in `error`) for a text that is not this record: not
  // JSON, a key missing or of another type, a level id that is not a whole
  // number, too many waves.
  static std::optional<PvP1vs1ResponseData> FromWireJson(std::string_view text, std::string* error);
  // Every wave's record read again from its level file; false when one
  // does not read.
  bool ReloadLevels(engine::Resources& resources);
};

// The joiner's match data for the higher of the two rungs: three level
// draws of its rank type and its match length, the levels read from file.
PvP1vs1ResponseData BuildMatchData(RankController& ranks, const RankData& matchRank);

}  // namespace pvp
