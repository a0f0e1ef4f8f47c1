#pragma once

#include <string>

namespace online {

class NUtils {
 public:
  NUtils() = delete;

  // The backend custom id of this device: the profile's linked id when set,
  // else the device's id followed by the digit 1.
  static std::string GetDeviceId();
  // This install's own id (device::InstallId of the running engine).
  static std::string DeviceIdentifier();
};

}  // namespace online
