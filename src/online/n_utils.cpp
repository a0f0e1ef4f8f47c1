#include "online/n_utils.h"

#include <fstream>
#include <random>
#include <sstream>

#include "platform/device/device.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/engine.h"
#include "shell/profile/use_profile.h"

namespace online {
namespace {

struct DeviceIdState {
  explicit DeviceIdState(engine::Engine&) {}
  std::string id;
};

bool IsHexId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string Draw() {
  std::random_device device;
  std::ostringstream out;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) out << kHex[device() % 16];
  return out.str();
}

}  // namespace

std::string NUtils::DeviceIdentifier() {
  engine::Engine& world = engine::Engine::Current();
  DeviceIdState& state = world.Extension<DeviceIdState>();
  if (!state.id.empty()) return state.id;
  const std::filesystem::path folder = device::Device::Of(world).persistentDataPath();
  const std::filesystem::path file = folder.empty() ? std::filesystem::path() : folder / "device_id";
  if (!file.empty()) {
    std::ifstream in(file);
    std::string stored;
    if (in && std::getline(in, stored) && IsHexId(stored)) {
      state.id = stored;
      return state.id;
    }
  }
  state.id = Draw();
  if (!file.empty()) engine::WriteFileAtomically(file, state.id + "\n");
  return state.id;
}

std::string NUtils::GetDeviceId() {
  const std::string linked = shell::UseProfile::Current().LinkedId();
  return linked.empty() ? DeviceIdentifier() + "1" : linked;
}

}  // namespace online
