#include "online/n_utils.h"

#include "platform/device/identity.h"
#include "platform/engine/engine.h"
#include "shell/profile/use_profile.h"

namespace online {

std::string NUtils::DeviceIdentifier() { return device::InstallId(engine::Engine::Current()); }

std::string NUtils::GetDeviceId() {
  const std::string linked = shell::UseProfile::Current().LinkedId();
  return linked.empty() ? DeviceIdentifier() + "1" : linked;
}

}  // namespace online
