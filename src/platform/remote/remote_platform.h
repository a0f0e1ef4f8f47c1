#pragma once

#include <memory>
#include <string_view>

#include "platform/remote/analytics.h"
#include "platform/remote/messaging.h"
#include "platform/remote/remote_config.h"
#include "platform/remote/task.h"

namespace engine {
class Engine;
}

namespace remote {

// What the platform's dependency check found on this device.
enum class DependencyStatus {
  kAvailable,
  kUnavailableDisabled,
  kUnavailableInvalid,
  kUnavailableMissing,
  kUnavailablePermission,
  kUnavailableUpdateRequired,
  kUnavailableUpdating,
  kUnavailableOther,
};
// "Available", "UnavailableOther", ...: the names the start-up log uses.
std::string_view DependencyStatusName(DependencyStatus status);

// The remote platform: its dependency check, remote configuration,
// analytics and push messaging.
//
// Access: one per engine, `RemotePlatform::Of(engine)`, made on first use
// (the local platform) and destroyed with the engine; the app and tests put
// another in its place with `Install`. Look it up where it is used rather
// than keeping it.
class RemotePlatform {
 public:
  virtual ~RemotePlatform() = default;

  // Checks, and fixes where it can, what the platform needs on this device.
  // The task ends on the service's task thread; hand the rest of the start
  // over to the main thread with ContinueOnMainThread.
  virtual Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;

  virtual RemoteConfig& config() = 0;
  virtual Analytics& analytics() = 0;
  virtual Messaging& messaging() = 0;

  static RemotePlatform& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<RemotePlatform> platform);
};

}  // namespace remote
