#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
}
namespace ui {
class Button;
}

namespace pvp {

class LablePopupWin;

// The popup over the duel scene after a lost match: the player's card with
// his loss, and a mark when the connection went. Back and fight again as on
// the win popup.
class LosePvPBox : public shell::BaseBox {
 public:
  static constexpr std::string_view kBackPlacement = "Video_LosePvpBack";
  static constexpr float kLostConnectSeconds = 0.5f;

  // ---- designer values ----
  engine::Ref<LablePopupWin> infoPlayer;
  engine::Ref<ui::Button> btnBack;
  engine::Ref<ui::Button> btnFight;
  std::string loseSprite = "cell_bg_alt";
  engine::ObjectRef _lostConnect;

  static LosePvPBox* instance();
  // Made from "UI/Popups/LosePvPBox" once per scene; the caller shows it.
  static LosePvPBox* Setup(int scoreBefore, bool isSaveBox, std::function<void()> reopen, bool isLostConnect);

  void Close() override;
  void HandleFight();
  void HandleBtnBack() {}

 private:
  bool leaving_ = false;
};

void RegisterLosePvPBox(engine::Engine& engine);

}  // namespace pvp
