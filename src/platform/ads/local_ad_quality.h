#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_quality.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"

namespace ads {

// The ad-quality companion of a local run: it keeps what it is told. A start
// answers after the latency: a connection failure when offline (the device
// counts too) or when FailNextCall is set, an illegal key when the key is
// empty, already initialised for a second start; success otherwise.
class LocalAdQuality final : public AdQuality {
 public:
  explicit LocalAdQuality(engine::Engine& engine);

  static LocalAdQuality& InstallOn(engine::Engine& engine);
  static LocalAdQuality* Find(engine::Engine& engine);

  void Initialize(std::string appKey, AdQualityConfig config, std::shared_ptr<AdQualityInitCallback> callback) override;
  void SendCustomMediationRevenue(AdQualityRevenue revenue) override { revenues_.push_back(revenue); }

  device::ServiceKnobs& knobs() { return knobs_; }
  bool initialized() const { return initialized_; }
  int initCalls() const { return initCalls_; }
  const std::string& appKey() const { return appKey_; }
  std::optional<AdQualityConfig> config() const { return config_; }
  const std::vector<AdQualityRevenue>& revenues() const { return revenues_; }

 private:
  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  bool initialized_ = false;
  int initCalls_ = 0;
  std::string appKey_;
  std::optional<AdQualityConfig> config_;
  std::vector<AdQualityRevenue> revenues_;
};

}  // namespace ads
