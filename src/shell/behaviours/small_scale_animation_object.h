#pragma once

#include "shell/behaviours/press_feedback.h"

namespace shell {

// Press feedback. A light press: 0.9 of the rest scale, a spring to 1.05.
class SmallScaleAnimationObject : public PressFeedback {
 public:
  SmallScaleAnimationObject() : PressFeedback({{0.9f, 0.9f, 0.9f}, 0.25f, {1.05f, 1.05f, 1.05f}, 0.15f, 0.2f}) {}
};

}  // namespace shell
