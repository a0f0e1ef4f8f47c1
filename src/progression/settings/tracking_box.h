#pragma once

#include <functional>

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
}

namespace progression {

// The tracking permission question. Either answer marks it answered and
// stores the answer in the profile, neither moving the save version; then
// the close action runs and the box closes. Nothing in the game asks it yet,
// and nothing reads the answer.
class TrackingBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> yesTrackingBtn, noTrackingBtn;

  std::function<void()> actionCloseBox;

  static TrackingBox* instance();
  // Made from "UI/Popups/TrackingBox" once per scene, not shown; the
  // arguments are not used.
  static TrackingBox* Setup(bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  using BaseBox::Show;
  // Keeps the action for after the answer; showing is the base Show's.
  void Show(std::function<void()> actionClose) { actionCloseBox = std::move(actionClose); }

  void OnClickYesTracking() { Answer(true); }
  void OnClickNoTracking() { Answer(false); }

 private:
  void Answer(bool accepted);
};

}  // namespace progression
