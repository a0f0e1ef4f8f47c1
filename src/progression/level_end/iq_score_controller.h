#pragma once

#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "puzzle/play/gameplay_parts.h"

namespace ui {
class Text;
}

namespace progression {

// A player ranked near this one on the IQ leaderboard.
struct IQPlayerBadgeData {
  std::string playerName;
  std::string linkAvatar;
  std::string linkFlag;
  int score = 0;
};

// The IQ score gathered in the current level, shown during play. The win
// and rate popups book it into the profile.
class IQScoreController : public puzzle::IQScoreControllerBase {
 public:
  // ---- designer values ----
  engine::ObjectRef iqScoreBar;
  engine::Ref<ui::Text> iqScoreText;

  // ---- run time ----
  std::vector<IQPlayerBadgeData> aroundPlayers;  // at most 3, in leaderboard order

  void Init() override;
  void ShowText(int add) override;
  // Asks the leaderboard for the players around this one. Only a logged-in
  // player online gets an answer; there is no backend login yet, so it
  // returns at once.
  void GetPlayersAround();
};

}  // namespace progression
