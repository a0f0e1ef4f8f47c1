#pragma once

#include "shell/behaviours/press_feedback.h"

namespace shell {

// Press feedback. The usual press: 0.85 of the rest scale, a spring to 1.1.
class ScaleAnimationObject : public PressFeedback {
 public:
  ScaleAnimationObject() : PressFeedback({{0.85f, 0.85f, 0.85f}, 0.25f, {1.1f, 1.1f, 1.1f}, 0.15f, 0.2f}) {}
};

}  // namespace shell
