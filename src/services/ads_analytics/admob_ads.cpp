/*
 * Decides whether an ad request reaches the mediation wrapper and does the bookkeeping around it.
 * An interstitial must pass the remove-ads, level and gap checks in that order; a rewarded video
 * is checked here only for being online. Both share countdownAds, which OnFrame advances and a
 * closed interstitial or an earned reward sets back to 0. The close and reward callbacks hold a
 * handle to this component and do nothing once it is gone.
 */
#include "services/ads_analytics/admob_ads.h"

#include <memory>
#include <utility>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "services/ads_analytics/ads_controller.h"
#include "services/ads_analytics/analytics_controller.h"
#include "services/ads_analytics/app_open_ad_controller.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/remote_config_controller.h"

namespace ads_analytics {
namespace {

// Runs once, however often it is asked to.
std::function<void()> Once(std::function<void()> action) {
  if (!action) return {};
  // All copies of the returned function share this one pending action, so ShowInterstitial can
  // hand the same onClose over for both failure and close.
  auto pending = std::make_shared<std::function<void()>>(std::move(action));
  return [pending] {
    if (!*pending) return;
    // Taken out before the call, so an action that triggers itself again finds nothing pending.
    std::function<void()> run = std::move(*pending);
    *pending = nullptr;
    run();
  };
}

void WriteAdMessage(publisher_sdk::AdType type, const std::string& placement) {
  // A message that fails its checks is logged by the logger; anything else
  // it throws is logged here, and the caller's steps go on.
  try {
    publisher_sdk::DWHLog::Log().AdsLog(shell::UseProfile::Current().CurrentLevel(), type, placement);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

template <typename T>
T& FindOrAdd(engine::Ref<T>& ref, engine::Object& object) {
  // The stored handle comes first, then a component already on the object, then a new one; the
  // result is stored for the next call.
  if (T* live = ref.get()) return *live;
  T* found = object.GetComponent<T>();
  if (!found) found = object.AddComponent<T>();
  ref = found->template RefAs<T>();
  return *found;
}

}  // namespace

AdsController& AdmobAds::Wrapper() { return FindOrAdd(ironsourceController, object()); }
AppOpenAdController& AdmobAds::AppOpen() { return FindOrAdd(appOpenAdController, object()); }

void AdmobAds::Init() {
  if (initialized_) return;
  initialized_ = true;
  Wrapper().Init();
  // With the default gap, 1000 > 90 passes at once; a remote gap of 1200 would still hold ads back
  // for about 200 seconds.
  countdownAds = 1000;
  AppOpen().Init();
}

void AdmobAds::OnFrame() { countdownAds += time().unscaledDeltaTime(); }

bool AdmobAds::ShowInterstitial(bool /*isShowImmediatly*/, std::string placement, std::function<void()> onClose,
                                std::string /*levelText*/) {
  onClose = Once(std::move(onClose));
  auto goOn = [&onClose] {
    if (onClose) onClose();
  };
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.IsRemoveAds()) {
    goOn();
    return false;
  }
  const float levelStart = shell::RemoteConfigController::GetFloatConfig(kLevelStartKey, kLevelStartDefault);
  // The level must be strictly above the limit: with the default 3, level 3 goes on without an ad
  // and level 4 is the first to pass.
  if (!(static_cast<float>(profile.CurrentLevel()) > levelStart)) {
    goOn();
    return true;
  }
  // Reported before the gap check, so requests that the gap holds back are included.
  AnalyticsController::LoadInterEligible();
  const float gap = shell::RemoteConfigController::GetFloatConfig(kDelayKey, kDelayDefault);
  if (!(countdownAds > gap)) {
    goOn();
    return true;
  }
  std::function<void()> closed = [self = RefAs<AdmobAds>(), placement, onClose] {
    if (AdmobAds* ads = self.get()) ads->OnInterstitialClosed(placement, onClose);
  };
  // onClose doubles as the failure action; on that path neither the ad counts nor the gap change.
  Wrapper().ShowInterstitial(onClose, std::move(closed), placement);
  return true;
}

void AdmobAds::OnInterstitialClosed(const std::string& placement, const std::function<void()>& onClose) {
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetNumberOfAdsInDay(profile.NumberOfAdsInDay() + 1);
  ++shell::UseProfile::NumberOfAdsInPlay();
  if (onClose) onClose();
  AnalyticsController::LogInterShow("other");
  WriteAdMessage(publisher_sdk::AdType::Interstitial, placement);
  countdownAds = 0;
}

void AdmobAds::ShowVideoReward(std::function<void()> onReward, std::function<void()> onNotLoaded,
                               std::function<void()> /*onClose*/, ActionWatchVideo /*purpose*/,
                               std::string /*levelText*/, std::string placement) {
  onNotLoaded = Once(std::move(onNotLoaded));
  if (!device::Device::Of(engine()).isOnline()) {
    if (onNotLoaded) onNotLoaded();
    return;
  }
  std::function<void()> rewarded = [self = RefAs<AdmobAds>(), placement, onReward = Once(std::move(onReward))] {
    AdmobAds* ads = self.get();
    if (!ads) return;
    if (onReward) onReward();
    ads->countdownAds = 0;
    WriteAdMessage(publisher_sdk::AdType::Reward, placement);
  };
  // Nothing ready: the wrapper runs onNotLoaded itself and answers false.
  Wrapper().ShowRewardedVideo(onNotLoaded, std::move(rewarded), placement);
}

void AdmobAds::ShowBanner() { Wrapper().ShowBanner(); }

void AdmobAds::DestroyBanner() { Wrapper().HideBanner(); }

bool AdmobAds::bannerShown() { return Wrapper().bannerWanted(); }

}  // namespace ads_analytics
