#pragma once

#include "shell/behaviours/press_feedback.h"

namespace shell {

// Press feedback whose steps are virtual, for variants. The squash (1.05 x 0.95, a spring to 0.92 x 1.1); the release
// handler calls HandlePointerUp right after it starts the release.
class ScaleAnimationBehaviour2 : public PressFeedback {
 public:
  ScaleAnimationBehaviour2() : PressFeedback({{1.05f, 0.95f, 1}, 0.25f, {0.92f, 1.1f, 1}, 0.15f, 0.2f}) {}

  void OnPointerDown(const engine::PointerEvent& e) override { PressFeedback::OnPointerDown(e); }
  void OnPointerUp(const engine::PointerEvent& e) override {
    PressFeedback::OnPointerUp(e);
    HandlePointerUp();
  }
  virtual void HandlePointerUp() {}
};

}  // namespace shell
