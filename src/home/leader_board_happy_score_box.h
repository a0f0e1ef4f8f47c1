#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
}
namespace online {
class LaybelLeaderBoard;
class LaybelInfoPlayer;
}  // namespace online
namespace ui {
class Button;
}

namespace home {

// The home's world ranking of the happy score ("HappyScore"): the board's
// first page and the player's own row under it. One per scene, reused:
// every opening starts the board from the top and asks for the own standing
// again. The board's rows take their medals from here.
class LeaderBoardHappyScoreBox : public shell::BaseBox {
 public:
  static constexpr const char* kBoardName = "HappyScore";

  // ---- designer values ----
  engine::Ref<online::LaybelLeaderBoard> laybelLeaderBoardHappyScore;
  engine::Ref<online::LaybelInfoPlayer> laybelInfoPlayerHappyScore;
  engine::Ref<ui::Button> closeBtn;
  std::string goldMedal = "medal_gold";
  std::string sliverMedal = "medal_silver";

  static LeaderBoardHappyScoreBox* instance();
  // Made from "UI/Popups/LeaderBoardHappyScoreBox" once per scene (then
  // Init); every call runs InitState. The arguments are not used; the
  // caller shows it.
  static LeaderBoardHappyScoreBox* Setup(bool isSaveBox = false, std::function<void()> reopen = {});

  void Init();
  void InitState();
  // Off the stack, then the click sound.
  void OnClose();
};

// Registers "UI/Popups/LeaderBoardHappyScoreBox".
void RegisterLeaderBoardHappyScoreBox(engine::Engine& engine);

}  // namespace home
