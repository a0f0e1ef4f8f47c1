#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/remote/local_remote_platform.h"

namespace remote::testing {

// One run of the game against the local remote platform: a headless engine
// with the shipped resources, a local device whose data folder is `folder`,
// and the platform made after it (so it reads that folder), on a wall clock
// the test moves.
class RemoteRun {
 public:
  explicit RemoteRun(const std::filesystem::path& folder) : device(DeviceWithFolder(app, folder)) {
    platform.localConfig().SetClock([this] { return now; });
    platform.localAnalytics().SetClock([this] { return now; });
  }

  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  static device::LocalDevice& DeviceWithFolder(engine::HeadlessApp& app, const std::filesystem::path& folder) {
    device::LocalDevice& device = device::LocalDevice::InstallOn(app.engine());
    device.SetPersistentDataPath(folder);
    return device;
  }

  // Steps frames until the task has ended.
  template <typename T>
  bool Await(const Task<T>& task) {
    return device::testing::PumpUntil(app, [&] { return task.isDone(); });
  }

  LocalRemoteConfig& config() { return platform.localConfig(); }

  engine::HeadlessApp app{Options()};
  device::LocalDevice& device;
  // Made after the device, so that it reads the data folder.
  LocalRemotePlatform& platform = LocalRemotePlatform::InstallOn(app.engine());
  SystemTime now = SystemTime(std::chrono::seconds(1'700'000'000));
};

}  // namespace remote::testing
