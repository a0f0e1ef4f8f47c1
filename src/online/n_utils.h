#pragma once

#include <string>

namespace online {

class NUtils {
 public:
  NUtils() = delete;

  // The backend custom id of this device: the profile's linked id when set,
  // else this install's login secret (device::LoginSecret, never the id
  // other services are told) followed by the digit 1.
  static std::string GetDeviceId();
  // This install's own id (device::InstallId of the running engine).
  static std::string DeviceIdentifier();
};

}  // namespace online
