/*
 * Keeps one attribution service per engine in an extension slot and implements the local one,
 * which stores accepted calls as records and counts refused ones. Calls reach it through Of, and
 * Events reads the stored records back.
 */
#include "platform/attribution/local_attribution.h"

#include <memory>

#include "platform/engine/core/engine.h"

namespace attribution {
namespace {

struct AttributionSlot {
  explicit AttributionSlot(engine::Engine&) {}
  std::unique_ptr<Attribution> service;
};

}  // namespace

std::string_view MediationNetworkName(MediationNetwork network) {
  switch (network) {
    case MediationNetwork::kIronSource: return "ironsource";
    case MediationNetwork::kGoogleAdMob: return "googleadmob";
    case MediationNetwork::kCustom: return "custom_mediation";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "?";
}

Attribution& Attribution::Of(engine::Engine& engine) {
  AttributionSlot& slot = engine.Extension<AttributionSlot>();
  // Also runs after a null service was installed, so the returned reference has an object behind
  // it.
  if (!slot.service) slot.service = std::make_unique<LocalAttribution>();
  return *slot.service;
}

void Attribution::Install(engine::Engine& engine, std::unique_ptr<Attribution> service) {
  // Destroys the service held before, so references obtained earlier from Of no longer hold.
  engine.Extension<AttributionSlot>().service = std::move(service);
}

LocalAttribution& LocalAttribution::InstallOn(engine::Engine& engine) {
  auto service = std::make_unique<LocalAttribution>();
  // Taken before the move; only the pointer changes owner, so the reference stays good until
  // another service is installed.
  LocalAttribution& ref = *service;
  Install(engine, std::move(service));
  return ref;
}

LocalAttribution* LocalAttribution::Find(engine::Engine& engine) {
  // Null when the installed service is of another type.
  return dynamic_cast<LocalAttribution*>(&Attribution::Of(engine));
}

std::optional<AttributionError> LocalAttribution::SendEvent(std::string_view name, const Values& values) {
  // Asked first, so a pending failure is taken even when the name would be refused anyway.
  if (auto failure = knobs_.TakeNextFailure()) {
    ++refused_;
    return AttributionError{failure->code, failure->message};
  }
  // size() counts bytes, so a UTF-8 name with accented letters reaches the limit with fewer
  // characters.
  if (name.empty() || name.size() > kMaxEventName) {
    ++refused_;
    return AttributionError{1, "the event name must have 1 to 45 characters"};
  }
  AttributionRecord record;
  record.name = std::string(name);
  record.values = values;
  records_.push_back(std::move(record));
  return std::nullopt;
}

std::optional<AttributionError> LocalAttribution::LogAdRevenue(const AdRevenueData& data,
                                                               const Values& additionalParameters) {
  if (auto failure = knobs_.TakeNextFailure()) {
    ++refused_;
    return AttributionError{failure->code, failure->message};
  }
  AttributionRecord record;
  record.kind = AttributionRecord::Kind::kAdRevenue;
  record.name = data.monetizationNetwork;
  record.values = additionalParameters;
  record.revenue = data;
  records_.push_back(std::move(record));
  return std::nullopt;
}

std::vector<const AttributionRecord*> LocalAttribution::Events(std::string_view name) const {
  std::vector<const AttributionRecord*> found;
  for (const AttributionRecord& record : records_) {
    // The kind is tested because revenue records keep the network in name and could match too. The
    // pointers refer to the stored records, so they must not outlive this object.
    if (record.kind == AttributionRecord::Kind::kEvent && record.name == name) found.push_back(&record);
  }
  return found;
}

}  // namespace attribution
