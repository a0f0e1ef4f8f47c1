#pragma once

#include "platform/engine/core/component.h"

namespace publisher_sdk {

// The SDK's demonstration of the A/B exchange: once this start's exchange
// has ended it logs the demonstration record's values, then stops looking.
// No scene of the game carries it. Main thread.
class VantrelAbConfig : public engine::Component {
 protected:
  void OnFrame() override;

 private:
  bool shown_ = false;
};

}  // namespace publisher_sdk
