#include "online/n_utils.h"

#include "platform/device/identity.h"
#include "platform/engine/core/engine.h"
#include "shell/profile/use_profile.h"

namespace online {

std::string NUtils::DeviceIdentifier() { return device::InstallId(engine::Engine::Current()); }

std::string NUtils::GetDeviceId() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  const std::string linked = profile.LinkedId();
  if (!linked.empty()) return linked;
  // A profile that logged in before the login had its own secret did so
  // with the install id: it keeps that account.
  engine::Engine& engine = engine::Engine::Current();
  const std::string adopted = profile.PlayFabId().empty() ? std::string() : device::InstallId(engine);
  return device::LoginSecret(engine, adopted) + "1";
}

}  // namespace online
