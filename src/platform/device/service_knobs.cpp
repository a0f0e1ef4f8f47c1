#include "platform/device/service_knobs.h"

#include <algorithm>
#include <utility>

namespace device {

void ServiceKnobs::SetOffline(bool offline) {
  std::lock_guard lock(mutex_);
  offline_ = offline;
}

bool ServiceKnobs::offline() const {
  std::lock_guard lock(mutex_);
  return offline_;
}

void ServiceKnobs::SetLatency(double seconds) {
  std::lock_guard lock(mutex_);
  latency_ = std::max(seconds, 0.0);
}

double ServiceKnobs::latency() const {
  std::lock_guard lock(mutex_);
  return latency_;
}

void ServiceKnobs::FailNextCall(ServiceError error) {
  std::lock_guard lock(mutex_);
  nextFailure_ = std::move(error);
}

std::optional<ServiceError> ServiceKnobs::TakeNextFailure() {
  // Reading and clearing share one lock, so two calls that race here cannot both take the same
  // failure.
  std::lock_guard lock(mutex_);
  return std::exchange(nextFailure_, std::nullopt);
}

}  // namespace device
