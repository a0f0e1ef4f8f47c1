#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/object.h"

namespace shell {

// The red badge of a button that has something new.
class NotificationUI : public engine::Component {
 public:
  engine::ObjectRef warning;

  void OnWarning() {
    if (engine::Object* badge = warning.get()) badge->SetActive(true);
  }
  void OffWarning() {
    if (engine::Object* badge = warning.get()) badge->SetActive(false);
  }
};

}  // namespace shell
