/*
 * Builds, hands out and tears down the publisher SDK that belongs to one engine. Of makes it on
 * first use with default options, Install replaces it with chosen ones, and Find only looks; all
 * three go through one slot stored on the engine. The constructor makes the parts needed at once
 * and sets the file paths, while the store, logger, log cache and resource counter wait for their
 * first call, each behind its own once flag so that racing threads get the same object.
 */
#include "services/publisher_sdk/vantrel_sdk.h"

#include "platform/device/device.h"
#include "platform/device/system_language.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/scene/resources.h"
#include "services/publisher_sdk/config/vantrel_config.h"
#include "services/publisher_sdk/counters/play_time_counter.h"
#include "services/publisher_sdk/counters/resource_counter.h"
#include "services/publisher_sdk/counters/retention_counter.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/dwh/dwh_log_cache.h"
#include "services/publisher_sdk/dwh/dwh_message.h"

#ifndef PERCHLINE_SDK_DWH_URL
#define PERCHLINE_SDK_DWH_URL ""
#endif
#ifndef PERCHLINE_SDK_AB_GATEWAY
#define PERCHLINE_SDK_AB_GATEWAY ""
#endif
#ifndef PERCHLINE_SDK_GAME_ID
#define PERCHLINE_SDK_GAME_ID ""
#endif

namespace publisher_sdk {
namespace {

// Can exist with a null sdk, so holding a slot does not mean the engine has an SDK; Of and Find
// both check the pointer.
struct SdkSlot {
  explicit SdkSlot(engine::Engine&) {}
  std::unique_ptr<VantrelSdk> sdk;
};

std::shared_ptr<SdkClock> ClockOf(SdkOptions& options) {
  return options.clock ? options.clock : std::make_shared<SystemSdkClock>();
}

}  // namespace

SdkSettings SdkSettings::FromBuild() {
  SdkSettings settings;
  settings.dwhBaseUrl = PERCHLINE_SDK_DWH_URL;
  settings.abGatewayUrl = PERCHLINE_SDK_AB_GATEWAY;
  settings.gameId = PERCHLINE_SDK_GAME_ID;
  return settings;
}

// Members are built in the header's declaration order, which this list must respect: time_ needs
// clock_, and net_ reads settings_ because options.settings has already been moved from. Parts
// given *this are constructed while later members do not exist yet.
VantrelSdk::VantrelSdk(engine::Engine& engine, SdkOptions options)
    : engine_(engine),
      mainThread_(std::this_thread::get_id()),
      settings_(std::move(options.settings)),
      clock_(ClockOf(options)),
      time_(*clock_),
      files_(log_),
      net_(settings_.connectivitySites, device::SystemLocaleFromEnvironment()),
      host_(*this),
      info_(*this),
      main_(*this),
      messages_(std::make_unique<DwhMessages>(*this)),
      playTime_(std::make_unique<PlayTimeCounter>(*this)),
      retention_(std::make_unique<RetentionCounter>(*this)),
      configs_(std::make_unique<VantrelConfigs>(*this)),
      threads_(*this) {
  ResolvePaths();
}

VantrelSdk::~VantrelSdk() {
  host_.StopRunning();
  // Joined before the reset below, so no worker is left that could still be using the store.
  threads_.JoinWorkers();
  // The store (and its writer, which writes what is pending) goes next,
  // while the parts it uses still stand.
  data_.reset();
}

VantrelSdk& VantrelSdk::Of(engine::Engine& engine) {
  SdkSlot& slot = engine.Extension<SdkSlot>();
  if (!slot.sdk) slot.sdk = std::make_unique<VantrelSdk>(engine);
  return *slot.sdk;
}

VantrelSdk* VantrelSdk::Find(engine::Engine& engine) {
  SdkSlot* slot = engine.FindExtension<SdkSlot>();
  return slot ? slot->sdk.get() : nullptr;
}

VantrelSdk& VantrelSdk::Install(engine::Engine& engine, SdkOptions options) {
  SdkSlot& slot = engine.Extension<SdkSlot>();
  // Without this reset the new SDK would be constructed while the old one was still alive, since
  // the assignment destroys the old one last.
  slot.sdk.reset();
  slot.sdk = std::make_unique<VantrelSdk>(engine, std::move(options));
  return *slot.sdk;
}

VantrelData& VantrelSdk::data() {
  // VantrelData's constructor must not call data() on this SDK, as re-entering the same call_once
  // can deadlock.
  std::call_once(dataOnce_, [this] {
    data_ = std::make_unique<VantrelData>(*this);
    // Published only once fully built, so dataIfMade can run on another thread without touching
    // data_ and sees either null or a complete store.
    dataMade_.store(data_.get(), std::memory_order_release);
  });
  return *data_;
}

VantrelData* VantrelSdk::dataIfMade() { return dataMade_.load(std::memory_order_acquire); }

DWHLog& VantrelSdk::dwhLog() {
  std::call_once(dwhLogOnce_, [this] { dwhLog_ = std::make_unique<DWHLog>(*this); });
  return *dwhLog_;
}

DwhLogCache& VantrelSdk::logCache() {
  std::call_once(logCacheOnce_, [this] { logCache_ = std::make_unique<DwhLogCache>(*this); });
  return *logCache_;
}

ResourceCounter& VantrelSdk::resourceCounter() {
  std::call_once(resourceCounterOnce_, [this] { resourceCounter_ = std::make_unique<ResourceCounter>(*this); });
  return *resourceCounter_;
}

void VantrelSdk::ResolvePaths() {
  files_.SetPaths(device::Device::Of(engine_).persistentDataPath(), engine_.resources().folder());
}

}  // namespace publisher_sdk
