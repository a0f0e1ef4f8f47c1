#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "puzzle/model/level_config.h"

namespace pvp {

enum class RankType { Egg = 0, Iron = 1, Bronze = 2, Silver = 3, Gold = 4, Sapphire = 5, Ruby = 6, Diamon = 7 };
enum class RankGrade { One = 1, Two = 2, Three = 3, Four = 4, Five = 5 };

// The name players see, and the duel level folder "LevelPvPs/<name>".
std::string_view RankTypeName(RankType type);
std::optional<RankType> RankTypeFromName(std::string_view name);

// One rung of the duel ladder.
struct RankData {
  RankType rankType = RankType::Egg;
  RankGrade grade = RankGrade::One;
  int minScore = 0;
  int maxScore = 0;
  int winScore = 0;
  // Zero or negative.
  int loseScore = 0;
  // Match length in seconds when this rung is the higher of the two players'.
  int toltalTime = 0;
  std::string frames;
  std::string statue;
  std::string aura;

  // rankType * 100 + grade: Egg One 1, Iron Three 103, Diamon Five 705.
  int Key() const { return static_cast<int>(rankType) * 100 + static_cast<int>(grade); }
  bool operator<(const RankData& other) const { return Key() < other.Key(); }
  bool operator>(const RankData& other) const { return Key() > other.Key(); }
};

// `limit` levels drawn from campaign levels [start, end).
struct StartEndLevel {
  int limit = 0;
  int start = 0;
  int end = 0;
};

struct LevelDataRank {
  RankType rankType = RankType::Egg;
  std::vector<StartEndLevel> lsStartEndlevel;
};

struct LevelRankLimit {
  RankType rankType = RankType::Egg;
  int maxLevel = 0;
};

// The ladder as the designers give it ("tables/RankDatabase").
struct RankDatabase {
  static constexpr std::string_view kResourceName = "tables/RankDatabase";
  // Campaign level files a range may name.
  static constexpr int kFirstLevel = 1;
  static constexpr int kLastLevel = 4400;

  std::vector<RankData> lsRanks;
  std::vector<LevelDataRank> lsDataRank;
  std::vector<LevelRankLimit> levelRankLimit;

  // Nothing (and why in `error`) when the text is no ladder: rungs not in
  // rising key order, score ranges with a gap or an overlap, a first rung
  // not starting at 0 or taking points on a loss, a rank type without level
  // ranges, a range outside the campaign's files.
  static std::optional<RankDatabase> Parse(std::string_view text, std::string* error);
};

// The duel ladder: a duel score's rung, the matchmaking window, the rank-up
// check and the draw of a match's levels. On the application root.
class RankController : public engine::Component {
 public:
  // The highest rank key reached this season; a plain preference.
  static constexpr std::string_view kMaxRankKey = "MAX_RANK";

  // The ladder: the shipped table, loaded when the controller is made.
  RankDatabase table;
  // The level files of the last draw and their level numbers, as text, in
  // the same order.
  std::vector<std::string> lsTextAsset;
  std::vector<std::string> lsName;

  // Shows the rank-up popup with the rung below and the new rung (set when
  // the controller is made). Unset: nothing is shown, the record still
  // moves.
  std::function<void(const RankData& previous, const RankData& reached)> showRankUp;

  static RankController* Instance();

  // The rung of a score; the top rung above the ladder, the bottom one
  // below it (a score the ladder never gives, kept from breaking a label).
  const RankData* GetRankData(int score) const;
  const RankData* GetRankData(RankType type, RankGrade grade) const;
  // The rung just below the score's rung; nullptr on the bottom rung or for
  // a score no rung holds.
  const RankData* GetLastRankData(int score) const;
  // The scores `span` rungs down and up from the score's rung, clipped at
  // the ends of the ladder.
  void GetFindRange(int score, int& min, int& max, int span) const;
  // Shows the rank-up popup when the score's rung is above the highest
  // reached, and records it.
  void CheckUpRank(int score);
  // Draws a match's levels for a rank type, in the ranges' order.
  std::vector<puzzle::LevelConfig> GetLevelConfigByRank(RankType type);
  const LevelDataRank* LevelDataRankOf(RankType type) const;
  const LevelRankLimit* LevelRankLimitOf(RankType type) const;

  // The lowest score the ladder holds; scores are kept at or above it.
  int LowestScore() const;
  // Whether `seconds` is one of the ladder's match lengths.
  bool IsMatchLength(int seconds) const;
  // Whether a level number lies in one of the type's ranges.
  bool InLevelRanges(RankType type, int level) const;

 protected:
  void OnCreated() override;
};

}  // namespace pvp
