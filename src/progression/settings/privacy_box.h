#pragma once

#include <functional>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace ui {
class Button;
}

namespace progression {

// A yes/no privacy question: a popup of its own, not on the popup stack,
// made anew at every Setup and destroyed by its own close. The back key
// answers no. Nothing in the game asks it yet.
class PrivacyBox : public engine::Component {
 public:
  static constexpr int kSortingOrder = 400;

  // ---- designer values ----
  engine::Ref<ui::Button> yesBtn, noBtn;

  // A new popup from "UI/Popups/PrivacyBox", shown; nullptr without the
  // template. Each button closes the popup, then runs its action.
  static PrivacyBox* Setup(std::function<void()> actionYes, std::function<void()> actionNo);

  // The click sound, then the popup goes.
  void Close();

 protected:
  void OnFrame() override;

 private:
  // The no-action of this popup only: one that has gone never answers for
  // a later one.
  std::function<void()> actionNo_;
  bool closed_ = false;
};

}  // namespace progression
