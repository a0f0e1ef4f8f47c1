#pragma once

#include "platform/engine/core/component.h"

namespace shell {

// Base of a scene's main screen: it hears the back key when no popup is open
// (and no saved box reopens).
class BaseScene : public engine::Component {
 public:
  virtual void OnEscapeWhenStackBoxEmpty() = 0;
};

}  // namespace shell
