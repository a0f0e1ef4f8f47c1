#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/object.h"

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
