/*
 * Hands out the engine's ad-quality service and implements the local one, which answers a start
 * later through a callback. The service sits in a slot attached to the engine: Of fills an empty
 * slot with the local one, and Install replaces what is there. Initialize only counts the call and
 * queues a reply. The outcome is chosen when that reply runs, so the knobs and the device's
 * reachability count as they stand then.
 */
#include "platform/ads/local_ad_quality.h"

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"

namespace ads {
namespace {

struct AdQualitySlot {
  explicit AdQualitySlot(engine::Engine&) {}
  std::unique_ptr<AdQuality> service;
};

}  // namespace

std::string_view AdQualityInitErrorName(AdQualityInitError error) {
  switch (error) {
    case AdQualityInitError::kIllegalAppKey: return "ILLEGAL_APP_KEY";
    case AdQualityInitError::kConnectionFailed: return "CONNECTION_FAILED";
    case AdQualityInitError::kAlreadyInitialized: return "AD_QUALITY_ALREADY_INITIALIZED";
    case AdQualityInitError::kException: return "EXCEPTION_ON_INIT";
  }
  return "?";
}

AdQuality& AdQuality::Of(engine::Engine& engine) {
  AdQualitySlot& slot = engine.Extension<AdQualitySlot>();
  if (!slot.service) slot.service = std::make_unique<LocalAdQuality>(engine);
  return *slot.service;
}

void AdQuality::Install(engine::Engine& engine, std::unique_ptr<AdQuality> service) {
  engine.Extension<AdQualitySlot>().service = std::move(service);
}

LocalAdQuality::LocalAdQuality(engine::Engine& engine) : engine_(engine), replies_(engine.scheduler()) {}

LocalAdQuality& LocalAdQuality::InstallOn(engine::Engine& engine) {
  auto service = std::make_unique<LocalAdQuality>(engine);
  LocalAdQuality& ref = *service;
  Install(engine, std::move(service));
  return ref;
}

LocalAdQuality* LocalAdQuality::Find(engine::Engine& engine) {
  // Goes through Of, so an empty slot is filled here first; null means that another kind of
  // service is installed.
  return dynamic_cast<LocalAdQuality*>(&AdQuality::Of(engine));
}

void LocalAdQuality::Initialize(std::string appKey, AdQualityConfig config,
                                std::shared_ptr<AdQualityInitCallback> callback) {
  ++initCalls_;
  replies_.After(knobs_.latency(), [this, appKey = std::move(appKey), config, callback = std::move(callback)] {
    std::optional<std::pair<AdQualityInitError, std::string>> failure;
    // Taken first, so a scripted failure wins over the other causes; only its message is kept. The
    // second of two starts queued together fails as already initialized once the first reply has
    // succeeded.
    if (auto scripted = knobs_.TakeNextFailure()) {
      failure.emplace(AdQualityInitError::kConnectionFailed, scripted->message);
    } else if (initialized_) {
      failure.emplace(AdQualityInitError::kAlreadyInitialized, "the ad quality service is already started");
    } else if (appKey.empty()) {
      failure.emplace(AdQualityInitError::kIllegalAppKey, "the app key is empty");
    } else if (knobs_.offline() || !device::Device::Of(engine_).isOnline()) {
      failure.emplace(AdQualityInitError::kConnectionFailed, "the network cannot be reached");
    }
    if (!failure) {
      initialized_ = true;
      appKey_ = appKey;
      config_ = config;
    }
    // The state is stored above, so a start without a callback still counts and a callback already
    // sees initialized() as true.
    if (!callback) return;
    if (failure) {
      callback->OnAdQualitySdkInitFailed(failure->first, failure->second);
    } else {
      callback->OnAdQualitySdkInitSuccess();
    }
  });
}

}  // namespace ads
