#pragma once

#include <string>
#include <vector>

#include "platform/attribution/attribution.h"
#include "platform/device/service_knobs.h"

namespace attribution {

// What the local service took, in order.
struct AttributionRecord {
  enum class Kind { kEvent, kAdRevenue };
  Kind kind = Kind::kEvent;
  std::string name;  // the event's name; ad revenue: its monetisation network
  Values values;     // the event's values; ad revenue: its additional parameters
  AdRevenueData revenue;
};

// The attribution service of a local run and of tests: it keeps every call
// it takes. FailNextCall refuses the next call with that error (the one way
// the service fails: like the real one it takes calls while offline and
// sends them later); an event name that is empty or longer than 45
// characters is refused too.
class LocalAttribution final : public Attribution {
 public:
  static constexpr size_t kMaxEventName = 45;

  LocalAttribution() = default;

  static LocalAttribution& InstallOn(engine::Engine& engine);
  static LocalAttribution* Find(engine::Engine& engine);

  std::optional<AttributionError> SendEvent(std::string_view name, const Values& values) override;
  std::optional<AttributionError> LogAdRevenue(const AdRevenueData& data, const Values& additionalParameters) override;

  device::ServiceKnobs& knobs() { return knobs_; }
  const std::vector<AttributionRecord>& records() const { return records_; }
  // The events taken under this name.
  std::vector<const AttributionRecord*> Events(std::string_view name) const;
  int refused() const { return refused_; }

 private:
  device::ServiceKnobs knobs_;
  std::vector<AttributionRecord> records_;
  int refused_ = 0;
};

}  // namespace attribution
