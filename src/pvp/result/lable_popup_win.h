#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"

namespace engine {
class Object;
}
namespace ui {
class Image;
class Text;
}  // namespace ui

namespace pvp {

class UIAvatarPlayer;

// A player's card on the duel result popups: avatar in the rung's frame,
// name, match total, the outcome word, the winner's crown and the change of
// the duel score.
class LablePopupWin : public engine::Component {
 public:
  // ---- designer values ----
  engine::Ref<UIAvatarPlayer> avatar;
  engine::Ref<ui::Image> lable;
  engine::Ref<ui::Text> tvScore;
  engine::Ref<ui::Text> tvState;
  engine::ObjectRef kingHat;
  engine::Ref<ui::Text> tvScoreRank;
  engine::ObjectRef contentScore;
  engine::Color winColor = engine::Color::Bytes(255, 214, 64);
  engine::Color loseColor = engine::Color::Bytes(235, 90, 80);

  void HandleShow(const std::string& background, const std::string& state, bool crown, const std::string& scoreChange);
  // The player: his total of the match and the frame of his new score.
  void HandleDataForPlayer();
  // The opponent from the record the matchmaking took. After a loss his
  // frame is the one of his score less his rung's loss; a draw moves no
  // score, so it keeps the frame of his score.
  void HandleDataForOtherPlayer(bool opponentLost);
  // The score block shown and the change in the winner's colour.
  void ResetLayble(bool unused = false);
  void SetDraw();
};

LablePopupWin* BuildLablePopupWin(engine::Object& parent, const std::string& name, engine::Vec2 position);

}  // namespace pvp
