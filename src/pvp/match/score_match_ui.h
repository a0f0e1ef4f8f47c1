#pragma once

#include <utility>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace engine {
class Object;
}
namespace ui {
class Image;
class Text;
}  // namespace ui

namespace pvp {

class UIAvatarPlayer;

// The duel screen's two players side by side and the tug-of-war bar between
// them: each change of a total fires its text's "AddScore" and redraws the
// bar, whose halves fill towards the leader in half a second.
class ScoreMatchUI : public engine::Component {
 public:
  static constexpr float kFillSeconds = 0.5f;
  static constexpr const char* kAddScoreTrigger = "AddScore";

  // ---- designer values ----
  // Each with a clip player holding "AddScore".
  engine::Ref<ui::Text> scoreMeTxt;
  engine::Ref<ui::Text> scoreEnemyTxt;
  // Filled images, 0 to 1.
  engine::Ref<ui::Image> scoreMeBar;
  engine::Ref<ui::Image> scoreEnemyBar;
  engine::Ref<UIAvatarPlayer> uIAvatarPlayer;
  engine::Ref<UIAvatarPlayer> uIAvatarOtherPlayer;

  // ---- run time ----
  int scoreMe = 0;
  int scoreEnemy = 0;
  // Changes shown so far, own and opponent (the "AddScore" triggers).
  int addScoreMe = 0;
  int addScoreEnemy = 0;

  // The share of the bar the leader gains over the middle for a difference
  // of totals: steep at first, flatter past 200, nearly flat past 800.
  static float BarShare(int difference);
  // The fill of the own and the opponent half for these totals, each within
  // 0 and 1.
  static std::pair<float, float> BarFills(int myTotal, int oppTotal);

  // Both players' views: the player from his profile, the opponent from the
  // record the matchmaking took; totals back to 0.
  void InitState();
  void AddScoreMe(int myTotal, int oppTotal);
  void AddScoreEnemy(int oppTotal, int myTotal);
  void UpdateScoreBar(bool unused, int myTotal, int oppTotal);

 private:
  void ShowTotals();
};

// Adds the view to `holder` (the duel controller's object) with its look
// under `parent`: the two players at the top corners, their totals and the
// bar between them.
ScoreMatchUI* AddScoreMatchUI(engine::Object& holder, engine::Object& parent);

}  // namespace pvp
