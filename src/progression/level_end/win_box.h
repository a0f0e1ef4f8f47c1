#pragma once

#include <functional>

#include "platform/engine/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Text;
}  // namespace ui

namespace progression {

// The popup that closes a won level: the level's IQ score goes into the
// profile, and its next button leads on to the next level.
class WinBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> nextLevelBtn;
  engine::ObjectRef winIcon;
  engine::ObjectRef accumulationReward;
  engine::ObjectRef completeContent;
  engine::ObjectRef levelRewardContent;
  engine::Ref<ui::Text> iqScoreText;

  // The live popup of the scene, or nullptr.
  static WinBox* instance();
  // Made from "UI/Popups/WinBox" once per scene (then Init); every call
  // refreshes its contents. Both arguments are accepted and not used. The
  // caller shows it.
  static WinBox* Setup(bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  void Init();
  void InitState();
  void DisableContent();
  void MoveUpCompleteContent();
  // The next button and the back key: on to the next level.
  void Close() override;
  void OnClickNextLevel() { Close(); }
  void LoadView() {}

 private:
  void UpdateIQScore();
};

}  // namespace progression
