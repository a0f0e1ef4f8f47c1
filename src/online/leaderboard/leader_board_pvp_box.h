#pragma once

#include <string>

#include "online/leaderboard/laybel_leader_board.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace engine {
class Object;
}
namespace ui {
class Text;
}

namespace online {

// The duel lobby's leaderboard panel: the "PvPScore" board, the player's
// own row under it and the player's duel score. Its board's rows take their
// medals from here. Filled once when the lobby starts.
class LeaderBoardPvPBox : public engine::Component {
 public:
  static constexpr const char* kBoardName = "PvPScore";

  // ---- designer values ----
  engine::Ref<LaybelLeaderBoard> laybelLeaderBoard;
  engine::Ref<LaybelInfoPlayer> laybelMe;
  std::string goldMedal = "medal_gold";
  std::string sliverMedal = "medal_silver";
  std::string goldMedalIcon = "medal_gold";
  std::string sliverMedalIcon = "medal_silver";
  engine::Ref<ui::Text> tvScorePvP;

  void Init();
  void InitState();
};

// The panel with its board, own row and score text under `parent`.
LeaderBoardPvPBox* BuildLeaderBoardPvPBox(engine::Object& parent);

}  // namespace online
