#include "platform/social/local_social_network.h"

#include <algorithm>
#include <memory>

#include "platform/engine/engine.h"

namespace social {
namespace {

struct SocialSlot {
  explicit SocialSlot(engine::Engine&) {}
  std::unique_ptr<SocialNetwork> network;
};

}  // namespace

SocialNetwork& SocialNetwork::Of(engine::Engine& engine) {
  SocialSlot& slot = engine.Extension<SocialSlot>();
  if (!slot.network) slot.network = std::make_unique<LocalSocialNetwork>();
  return *slot.network;
}

void SocialNetwork::Install(engine::Engine& engine, std::unique_ptr<SocialNetwork> network) {
  engine.Extension<SocialSlot>().network = std::move(network);
}

LocalSocialNetwork& LocalSocialNetwork::InstallOn(engine::Engine& engine) {
  auto network = std::make_unique<LocalSocialNetwork>();
  LocalSocialNetwork& ref = *network;
  Install(engine, std::move(network));
  return ref;
}

LocalSocialNetwork* LocalSocialNetwork::Find(engine::Engine& engine) {
  return dynamic_cast<LocalSocialNetwork*>(&SocialNetwork::Of(engine));
}

void LocalSocialNetwork::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                                     const Parameters& parameters) {
  if (!initialized_) return;
  AppEventRecord record;
  record.name = std::string(name);
  if (valueToSum) record.value = *valueToSum;
  record.parameters = parameters;
  records_.push_back(std::move(record));
}

void LocalSocialNetwork::LogPurchase(double amount, std::string_view currency, const Parameters& parameters) {
  if (!initialized_) return;
  AppEventRecord record;
  record.kind = AppEventRecord::Kind::kPurchase;
  record.name = std::string(currency);
  record.value = amount;
  record.parameters = parameters;
  records_.push_back(std::move(record));
}

int LocalSocialNetwork::Count(std::string_view name) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [name](const AppEventRecord& r) {
    return r.kind == AppEventRecord::Kind::kAppEvent && r.name == name;
  }));
}

}  // namespace social
