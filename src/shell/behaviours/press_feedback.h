#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/math.h"

namespace shell {

// The common part of the press-feedback components: on pointer down the
// object scales to its press scale; on pointer up it springs to its release
// scale and settles back at its rest scale. Each step first stops the running
// ones, so quick presses start from where the object is and it always ends
// at rest. The rest scale is the object's local scale at its first frame.
// Runs on unscaled time, so buttons of a paused game still answer.
class PressFeedback : public engine::Component, public engine::PointerHandler {
 public:
  // The rest scale.
  engine::Vec3 originalScale{1, 1, 1};

  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;

 protected:
  struct Steps {
    engine::Vec3 press;  // factors of the rest scale, per axis
    float pressSeconds;
    engine::Vec3 release;
    float releaseSeconds;
    // 0: the release goes straight to the rest scale.
    float settleSeconds;
  };
  explicit PressFeedback(Steps steps) : steps_(steps) {}

  void OnCreated() override;
  void OnStarted() override { Record(); }
  // The two steps, for components that add to them.
  void PlayPress();
  void PlayRelease();

 private:
  void Record();
  engine::Vec3 Scaled(engine::Vec3 factors) const;
  Steps steps_;
  bool recorded_ = false;
};

}  // namespace shell
