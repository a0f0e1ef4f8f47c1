#pragma once

#include <string>

namespace online {

class NUtils {
 public:
  NUtils() = delete;

  // The backend custom id of this device: the profile's linked id when set,
  // else the device's id followed by the digit 1.
  static std::string GetDeviceId();
  // This install's own id: 32 hex digits drawn once and kept in the file
  // "device_id" of the data folder (for the run only, without a folder).
  static std::string DeviceIdentifier();
};

}  // namespace online
