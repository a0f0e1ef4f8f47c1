#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pvp/match/score_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/session/pvp1vs1_response_data.h"

namespace engine {
class Engine;
class Resources;
}  // namespace engine

namespace pvp {

// The waves a player gets once the match data's are used up: the first
// levels of the duel folder of a rank type. Needs only the resources, so a
// scripted opponent can ask for the same waves without a scene.
class FindLevel {
 public:
  // Characters of an asset name before its level number ("Level_12" is 12).
  static constexpr size_t kNumberOffset = 6;

  explicit FindLevel(engine::Resources& resources) : resources_(resources) {}
  // The running engine's; made on first use.
  static FindLevel& Of(engine::Engine& engine);

  // The assets of the last folder read, by name, in load order.
  std::vector<std::string> lsTextAssetLevel;
  // The extra waves of the last call, in folder order.
  std::vector<LevelConfigWithID> lsLevelLimit;
  // Their level numbers as text.
  std::vector<std::string> lsName;

  // "LevelPvPs/<rank type>": the first `quantity` assets in load order. An
  // asset whose name carries no level number, or that is no level, is left
  // out (and logged), so every wave plays.
  void FindMoreLevel(RankType rankType, int quantity);
  // "LevelFake/<rank type>/LevelFake"; nothing (logged) when missing or no
  // such table.
  std::optional<DataScoreLevelJson> lsFakeDataScore(RankType rankType);

  static std::string FolderOf(RankType rankType);
  static std::string FakeDataScoreName(RankType rankType);

 private:
  engine::Resources& resources_;
};

}  // namespace pvp
