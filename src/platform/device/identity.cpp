/*
 * Reports the app's and the machine's identity and keeps two separate ids, one for the install and
 * one for logging in. Both ids take the same path: the value held by the engine, then the file in
 * the data folder, then an adopted or freshly drawn value that is written back. The data folder
 * comes from the engine's current device, so it has to be set before an id is first asked for if
 * the stored one is to be found.
 */
#include "platform/device/identity.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <random>

#include "platform/device/device.h"
#include "platform/engine/storage/atomic_file.h"
#include "platform/engine/core/engine.h"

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
  // Zero-filled, and gethostname is offered one byte less, so the name stays terminated even when
  // it is cut short.
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return "localhost";
  return name.data();
}

// The id kept in `name` of the data folder, drawn (or `adopted`) and kept
// there when it holds none.
std::string StoredId(engine::Engine& engine, std::string& held, const char* name, std::string_view adopted) {
  // `held` refers to the engine's own copy; once it is filled, later calls neither read nor write
  // the file.
  if (!held.empty()) return held;
  const std::filesystem::path folder = Device::Of(engine).persistentDataPath();
  const std::filesystem::path file = folder.empty() ? std::filesystem::path() : folder / name;
  if (!file.empty()) {
    std::ifstream in(file);
    std::string stored;
    if (in && std::getline(in, stored) && IsHexId(stored)) {
      held = stored;
      return held;
    }
  }
  // An adopted value must have the same form as a drawn one; an empty or malformed one leads to a
  // draw.
  held = IsHexId(std::string(adopted)) ? std::string(adopted) : Draw();
  if (!file.empty()) engine::WriteFileAtomically(file, held + "\n");
  return held;
}

struct LoginSecretState {
  explicit LoginSecretState(engine::Engine&) {}
  std::string id;
};

}  // namespace

std::string InstallId(engine::Engine& engine) {
  return StoredId(engine, engine.Extension<InstallIdState>().id, "device_id", {});
}

std::string LoginSecret(engine::Engine& engine, std::string_view adoptWhenNew) {
  return StoredId(engine, engine.Extension<LoginSecretState>().id, "login_id", adoptWhenNew);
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
