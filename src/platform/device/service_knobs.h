#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace device {

// An error a service reports: its code (each service names its codes) and a
// message for the log.
struct ServiceError {
  int code = 0;
  std::string message;
};

// The settings every local stand-in of an online service has, so tests and
// the developer tools can make it offline, slow or failing. Thread-safe.
class ServiceKnobs {
 public:
  // Offline: calls that need the network fail as a real service would. The
  // device's own reachability counts as well (see `IsOffline`).
  void SetOffline(bool offline);
  bool offline() const;

  // Seconds of real time, counted on the engine's scheduler, before each
  // answer arrives; negative counts as 0.
  void SetLatency(double seconds);
  double latency() const;

  // The next call fails with this error (once).
  void FailNextCall(ServiceError error);
  std::optional<ServiceError> TakeNextFailure();

 private:
  mutable std::mutex mutex_;
  bool offline_ = false;
  double latency_ = 0;
  std::optional<ServiceError> nextFailure_;
};

}  // namespace device
