#include "platform/device/identity.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <random>

#include "platform/device/device.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/engine.h"

namespace device {
namespace {

constexpr const char* kAppIdentifier = "com.perchline.game";
constexpr const char* kProductName = "Perchline";
constexpr const char* kAppVersion = "1.0.0";

struct InstallIdState {
  explicit InstallIdState(engine::Engine&) {}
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
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) id += kHex[random() % 16];
  return id;
}

std::string HostName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return "localhost";
  return name.data();
}

}  // namespace

std::string InstallId(engine::Engine& engine) {
  InstallIdState& state = engine.Extension<InstallIdState>();
  if (!state.id.empty()) return state.id;
  const std::filesystem::path folder = Device::Of(engine).persistentDataPath();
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

Identity ReadIdentity(engine::Engine& engine) {
  Identity identity;
  identity.appIdentifier = kAppIdentifier;
  identity.productName = kProductName;
  identity.appVersion = kAppVersion;
  identity.platform = "linux";
  identity.deviceName = HostName();
  identity.deviceId = InstallId(engine);
  return identity;
}

}  // namespace device
