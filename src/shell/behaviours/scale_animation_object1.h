#pragma once

#include "shell/behaviours/press_feedback.h"

namespace shell {

// Press feedback. A squash: wider and lower on press, narrower and taller on release.
class ScaleAnimationObject1 : public PressFeedback {
 public:
  ScaleAnimationObject1() : PressFeedback({{1.05f, 0.95f, 1}, 0.25f, {0.92f, 1.1f, 1}, 0.15f, 0.2f}) {}
};

}  // namespace shell
