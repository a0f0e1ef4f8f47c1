#pragma once

#include "platform/engine/core/component.h"

namespace shell {

// The back key on a screen with no popup: the first press shows the toast
// "s_tap_again_exit", a second one within 1.5 seconds of game time quits.
// Lives on the application root for the whole run. It reacts to the press,
// a frame before the popup stack reacts to the release, so a press that a
// popup will answer is seen while that popup is still stacked, and ignored.
class AppQuit : public engine::Component {
 public:
  static constexpr double kQuitWindow = 1.5;

  // Game time of the last press that reached the guard; no press yet counts
  // as long ago, so a single early press never quits.
  double lastEscapePressTime = -1e9;

  // What a press does now (the frame step calls it for a back-key press).
  void OnBackPressed();

 protected:
  void OnFrame() override;
};

}  // namespace shell
