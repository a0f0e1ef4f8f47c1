#pragma once

#include "shell/behaviours/press_feedback.h"

namespace shell {

// Press feedback whose steps are virtual, for variants. The usual press (0.85, a spring to 1.1); the release
// handler calls HandlePointerUp right after it starts the release.
class ScaleAnimationBehaviour : public PressFeedback {
 public:
  // Designer values kept with the component; the steps above do not read them.
  float scaleDown = 0.85f;
  float scaleUp1 = 1.1f;
  float scaleUp2 = 1.0f;

  ScaleAnimationBehaviour() : PressFeedback({{0.85f, 0.85f, 0.85f}, 0.25f, {1.1f, 1.1f, 1.1f}, 0.15f, 0.2f}) {}

  void OnPointerDown(const engine::PointerEvent& e) override { PressFeedback::OnPointerDown(e); }
  void OnPointerUp(const engine::PointerEvent& e) override {
    PressFeedback::OnPointerUp(e);
    HandlePointerUp();
  }
  virtual void HandlePointerUp() {}
};

}  // namespace shell
