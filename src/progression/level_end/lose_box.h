#pragma once

#include <functional>

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
}

namespace progression {

// The popup of a lost level: replay shows an interstitial
// ("Video_ReplayWhenLose") and plays the same level again. The back key
// replays too: a lost board has every bird flown off, so closing the popup
// would leave nothing to play.
class LoseBox : public shell::BaseBox {
 public:
  engine::Ref<ui::Button> replayBtn;

  static LoseBox* instance();
  // Made from "UI/Popups/LoseBox" once per scene and kept; both arguments are
  // ignored. The caller shows it.
  static LoseBox* Setup(bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  void Init();
  void OnClickReplay();
  void Close() override;

 private:
  bool replaying_ = false;
};

}  // namespace progression
