#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "services/publisher_sdk/core/vantrel_host_utils.h"
#include "services/publisher_sdk/threads/sdk_clock.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk::testing {

// An engine with a fresh SDK: on a manual clock unless the test wants real
// sleeps, with the player's data in `dataFolder` (none: in memory only).
class SdkRun {
 public:
  explicit SdkRun(const std::filesystem::path& dataFolder = {}, bool manualClock = true, SdkSettings settings = {}) {
    device::LocalDevice::InstallOn(app.engine()).SetPersistentDataPath(dataFolder);
    SdkOptions options;
    if (manualClock) {
      clock = std::make_shared<ManualSdkClock>();
      options.clock = clock;
    }
    options.settings = std::move(settings);
    sdk = &VantrelSdk::Install(app.engine(), std::move(options));
  }

  // The host, made (and so the app "running") on first use.
  VantrelHostUtils& Host() { return VantrelHostUtils::Instance(app.engine()); }

  // Steps a frame whenever the host has an action waiting and otherwise
  // waits on the SDK's change signal, until `done` holds. False after a
  // generous bound of real time: a hung test, never a measure of speed.
  template <typename Pred>
  bool PumpUntil(Pred done, std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (now > deadline) return false;
      if (sdk->host().waitingCount() > 0) {
        app.Step();
        continue;
      }
      sdk->changes().WaitFor([&] { return done() || sdk->host().waitingCount() > 0; },
                             std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
    }
    return true;
  }

  engine::HeadlessApp app;
  std::shared_ptr<ManualSdkClock> clock;
  VantrelSdk* sdk = nullptr;
};

}  // namespace publisher_sdk::testing
