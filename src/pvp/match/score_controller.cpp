/*
 * Turns completed branches into combo points and keeps the records that let them be taken back.
 * AddScore climbs one row per call, and OnFrame counts that row's window down and ends the climb
 * through ResetCombo when it runs out. Points go on the dataScore timeline and on the scoreRemeber
 * stack, which ReturnScore and the two InitState methods unwind. Init has to run first, since it
 * puts the base entry at the bottom of that stack. In PvP1 mode added and undone steps also go out
 * through DuelSyncScore.
 */
#include "pvp/match/score_controller.h"

#include <algorithm>
#include <numeric>

#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"

namespace pvp {

void to_json(engine::Json& j, const DataScore& value) { j = {{"timeAdd", value.timeAdd}, {"score", value.score}}; }
// A missing key reads as 0 rather than failing the whole load.
void from_json(const engine::Json& j, DataScore& value) {
  value.timeAdd = j.value("timeAdd", 0.0f);
  value.score = j.value("score", 0);
}
void to_json(engine::Json& j, const DataScoreLevelJsonModel& value) {
  j = {{"level", value.level}, {"scores", value.scores}};
}
void from_json(const engine::Json& j, DataScoreLevelJsonModel& value) {
  value.level = j.value("level", 0);
  value.scores = j.value("scores", std::vector<DataScore>{});
}
void to_json(engine::Json& j, const DataScoreLevelJson& value) { j = {{"data", value.data}}; }
void from_json(const engine::Json& j, DataScoreLevelJson& value) {
  value.data = j.value("data", std::vector<DataScoreLevelJsonModel>{});
}

DuelScoreSync& DuelSyncScore() {
  struct Sync {
    DuelScoreSync sync;
  };
  // The local type Sync is the key of the engine's extension, and the returned reference lets the
  // duel session assign the function in place.
  return engine::Engine::Current().Extension<Sync>().sync;
}

std::vector<ComboData> DefaultComboRows() {
  return {
      {TypeCombo::Cool, 10, 6.0f, "combo_cool"},           {TypeCombo::Great, 15, 5.5f, "combo_great"},
      {TypeCombo::Excellent, 20, 5.0f, "combo_excellent"}, {TypeCombo::Perfect, 25, 4.5f, "combo_perfect"},
      {TypeCombo::Fantastic, 30, 4.0f, "combo_fantastic"}, {TypeCombo::Lengendary, 40, 3.5f, "combo_legendary"},
  };
}

void ScoreController::Init() {
  score = 0;
  isCombo = false;
  currentIndexCombo = -1;
  dataScore.clear();
  scoreRemeber = {0};
}

void ScoreController::ResetCombo() {
  score = 0;
  currentIndexCombo = -1;
  isCombo = false;
}

void ScoreController::OnFrame() {
  const float dt = time().deltaTime();
  timerScore += dt;
  if (!isCombo) return;
  timmerCombo -= dt;
  if (timmerCombo <= 0) ResetCombo();
}

// The first call goes from index -1 to row 0, which with the default rows gives 10 points and 6
// seconds. A seventh call in an unbroken run stays on the last row, at 40 points and 3.5 seconds.
void ScoreController::AddScore() {
  if (comboData.empty()) return;
  isCombo = true;
  currentIndexCombo = std::min(currentIndexCombo + 1, static_cast<int>(comboData.size()) - 1);
  const ComboData& row = comboData[static_cast<size_t>(currentIndexCombo)];
  timmerCombo = row.timeSpace;
  score = row.score;
  if (puzzle::GamePlayController* root = puzzle::GamePlayController::Instance()) {
    if (puzzle::IQScoreControllerBase* iq = root->iqScoreController.get()) iq->ShowText(score);
  }
  dataScore.push_back({timerScore, score});
  scoreRemeber.push_back(score);
  if (puzzle::CurrentModeGame() == puzzle::ModeGame::PvP1) {
    if (const DuelScoreSync& sync = DuelSyncScore()) sync(score);
  }
}

// A step is taken back only while more than the base entry is left; the combo ends either way.
void ScoreController::ReturnScore(bool isDownScore) {
  if (isDownScore && scoreRemeber.size() > 1) {
    score = scoreRemeber.back();
    scoreRemeber.pop_back();
    dataScore.push_back({timerScore, score});
    if (puzzle::CurrentModeGame() == puzzle::ModeGame::PvP1) {
      if (const DuelScoreSync& sync = DuelSyncScore()) sync(-score);
    }
  }
  ResetCombo();
}

// With {0, 10, 15} this returns 15 and leaves {15}, so undo cannot reach back into the passed
// wave.
int ScoreController::InitStateScorePassWave() {
  if (scoreRemeber.size() < 2) return 0;
  const int base = scoreRemeber.back();
  scoreRemeber.erase(scoreRemeber.begin(), scoreRemeber.end() - 1);
  return base;
}

// With {15, 10, 20} this returns 30 and leaves {15}, because the base is not part of the current
// wave.
int ScoreController::InitStateScoreReplayWave() {
  if (scoreRemeber.size() < 2) return 0;
  const int sum = std::accumulate(scoreRemeber.begin() + 1, scoreRemeber.end(), 0);
  scoreRemeber.erase(scoreRemeber.begin() + 1, scoreRemeber.end());
  engine::Log::Info(engine::Log::Line("Score of the replayed wave: ", sum));
  return sum;
}

void PlugScorePart() {
  puzzle::AddGamePlayPart("pvp.score", [](engine::Engine&, puzzle::GamePlaySceneParts& parts) {
    auto* score = parts.root->AddComponentWith<ScoreController>(
        [](ScoreController& s) { s.comboData = DefaultComboRows(); });
    parts.scoreController = score->RefAs<puzzle::ScoreControllerBase>();
  });
}

}  // namespace pvp
