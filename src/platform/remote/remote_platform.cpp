/*
 * Keeps one remote platform per engine in a slot stored as an engine extension. Asking for the
 * platform fills an empty slot with the local one, while installing puts a given platform there,
 * whether or not the slot was filled before.
 */
#include "platform/remote/remote_platform.h"

#include "platform/engine/core/engine.h"
#include "platform/remote/local_remote_platform.h"

namespace remote {
namespace {

struct PlatformSlot {
  explicit PlatformSlot(engine::Engine&) {}
  std::unique_ptr<RemotePlatform> platform;
};

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::kAvailable: return "Available";
    case DependencyStatus::kUnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::kUnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::kUnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::kUnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::kUnavailableUpdateRequired: return "UnavailableUpdaterequired";
    case DependencyStatus::kUnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::kUnavailableOther: return "UnavailableOther";
  }
  return "?";
}

RemotePlatform& RemotePlatform::Of(engine::Engine& engine) {
  PlatformSlot& slot = engine.Extension<PlatformSlot>();
  // Installing before the first lookup means no local platform is made here. An installed null
  // counts as empty, so the next lookup makes a local one.
  if (!slot.platform) slot.platform = std::make_unique<LocalRemotePlatform>(engine);
  return *slot.platform;
}

void RemotePlatform::Install(engine::Engine& engine, std::unique_ptr<RemotePlatform> platform) {
  // The assignment destroys the previous platform, so references obtained earlier from Of dangle
  // afterwards.
  engine.Extension<PlatformSlot>().platform = std::move(platform);
}

}  // namespace remote
