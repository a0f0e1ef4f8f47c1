#pragma once

#include "shell/behaviours/press_feedback.h"

namespace shell {

// Press feedback. Grows to 1.1 on press and goes straight back on release.
class ScaleOutAnimationObject : public PressFeedback {
 public:
  ScaleOutAnimationObject() : PressFeedback({{1.1f, 1.1f, 1.1f}, 0.25f, {1, 1, 1}, 0.25f, 0}) {}
};

}  // namespace shell
