#pragma once

#include "platform/engine/core/component.h"

namespace engine {
class Engine;
}

namespace publisher_sdk {

// The SDK's hidden host: a component on the object "Vantrel", which
// survives scene loads. Each frame it runs one action queued for the main
// thread, and it passes the app's pause and quit to the SDK (VantrelHost).
// A second host removes itself. Main thread.
class VantrelHostUtils : public engine::Component {
 public:
  // The live host, found on "Vantrel" or made there.
  static VantrelHostUtils& Instance(engine::Engine& engine);

  static constexpr const char* kObjectName = "Vantrel";

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnRemoved() override;
  void OnAppPause(bool paused) override;
  void OnAppQuit() override;

 private:
  bool duplicate_ = false;
};

}  // namespace publisher_sdk
