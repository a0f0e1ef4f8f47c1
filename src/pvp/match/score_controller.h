#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/data/json.h"
#include "puzzle/play/gameplay_parts.h"

namespace engine {
class Engine;
}

namespace pvp {

enum class TypeCombo : int { Cool = 0, Great = 1, Excellent = 2, Perfect = 3, Fantastic = 4, Lengendary = 5 };

// One combo row (designer data): the points of a step at this row, and the
// seconds within which the next completion must follow to climb on.
struct ComboData {
  TypeCombo typeCombo = TypeCombo::Cool;
  int score = 0;
  float timeSpace = 0;
  std::string iconCombo;
};

// One scored step: when (seconds since the score start) and how much.
struct DataScore {
  float timeAdd = 0;
  int score = 0;
  bool operator==(const DataScore&) const = default;
};
// One level's timeline of steps.
struct DataScoreLevelJsonModel {
  int level = 0;
  std::vector<DataScore> scores;
  bool operator==(const DataScoreLevelJsonModel&) const = default;
};
struct DataScoreLevelJson {
  std::vector<DataScoreLevelJsonModel> data;
  bool operator==(const DataScoreLevelJson&) const = default;
};
void to_json(engine::Json& j, const DataScore& value);
void from_json(const engine::Json& j, DataScore& value);
void to_json(engine::Json& j, const DataScoreLevelJsonModel& value);
void from_json(const engine::Json& j, DataScoreLevelJsonModel& value);
void to_json(engine::Json& j, const DataScoreLevelJson& value);
void from_json(const engine::Json& j, DataScoreLevelJson& value);

// The duel's own total: the session adds a step (or takes one back, negative)
// and mirrors it to the opponent. The duel session sets it; until then duel
// steps only count locally. One per engine.
using DuelScoreSync = std::function<void(int value)>;
DuelScoreSync& DuelSyncScore();

// The game's combo rows: six steps of rising worth, each needing the next
// completion a little sooner.
std::vector<ComboData> DefaultComboRows();

// The combo score of a gameplay scene (campaign and duel). Completed branches
// that follow one another within a row's window climb the rows; a longer
// pause starts the climb again. Each step is added to the level's IQ score
// and, in a duel, to the match total; the steps are remembered so that undo
// and a wave replay can take points back.
class ScoreController : public puzzle::ScoreControllerBase {
 public:
  // ---- designer values ----
  std::vector<ComboData> comboData;

  // ---- run time ----
  int score = 0;
  std::vector<DataScore> dataScore;
  // A base entry, then the points of every step since the base.
  std::vector<int> scoreRemeber;
  int currentIndexCombo = -1;
  bool isCombo = false;
  float timerScore = 0;
  float timmerCombo = 0;

  void Init() override;
  void AddScore() override;
  void ReturnScore(bool isDownScore) override;
  void ResetCombo();
  // A duel wave was passed: the last entry becomes the new base (returned), or
  // nothing changes and 0 comes back.
  int InitStateScorePassWave();
  // The points of the current duel wave, taken off the remembered steps.
  int InitStateScoreReplayWave();
  void ShowCombo(TypeCombo) {}

 protected:
  void OnFrame() override;
};

// Plugs the combo score into every "GamePlay" scene.
void PlugScorePart();

}  // namespace pvp
