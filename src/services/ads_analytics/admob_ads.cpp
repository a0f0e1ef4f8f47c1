#include "services/ads_analytics/admob_ads.h"

#include <cstdlib>

#include "platform/ads/mediation.h"
#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scheduler.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/profile/use_profile.h"

namespace ads_analytics {

void AdmobAds::Init() {
  if (initialized_) return;
  initialized_ = true;
  const char* key = std::getenv(kAppKeyVariable);
  // Without a configured key the local stand-in still starts with a
  // placeholder that opens no account.
  ads::Mediation& mediation = ads::Mediation::Of(engine());
  mediation.SetConsent(shell::UseProfile::GDPRContentValue());
  mediation.Init(key && *key ? key : "perchline-local",
                 {ads::AdUnit::kBanner, ads::AdUnit::kInterstitial, ads::AdUnit::kRewardedVideo},
                 [] { engine::Log::Info("Ad mediation ready"); });
  countdownAds = 1000;
}

namespace {

// Whether the mediation has an ad of each kind ready, for the running engine.
struct Availability {
  bool rewarded = true;
  bool interstitial = true;
};

Availability& Available() { return engine::Engine::Current().Extension<Availability>(); }

}  // namespace

void AdmobAds::SetRewardedAvailable(bool available) { Available().rewarded = available; }
bool AdmobAds::RewardedAvailable() { return Available().rewarded; }

void AdmobAds::ShowVideoReward(std::function<void()> onReward, std::function<void()> onNotLoaded,
                               std::function<void()> /*onClose*/, ActionWatchVideo purpose, std::string levelText,
                               std::string placement) {
  // Nothing can load without the network.
  if (!engine().Extension<Availability>().rewarded || !device::Device::Of(engine()).isOnline()) {
    if (onNotLoaded) onNotLoaded();
    return;
  }
  engine::Log::Info(engine::Log::Line("Rewarded video ", static_cast<int>(purpose), " level ", levelText, " at ",
                                      placement));
  engine().scheduler().After(
      kRewardSeconds,
      [self = RefAs<AdmobAds>(), onReward = std::move(onReward)] {
        AdmobAds* ads = self.get();
        if (!ads) return;
        ads->countdownAds = 0;
        if (onReward) onReward();
      },
      engine::TimeKind::kReal, object().ref());
}

void AdmobAds::SetInterstitialAvailable(bool available) { Available().interstitial = available; }
bool AdmobAds::InterstitialAvailable() { return Available().interstitial; }

bool AdmobAds::ShowInterstitial(bool isShowImmediatly, std::string placement, std::function<void()> onClose,
                                std::string levelText) {
  auto closeNow = [&onClose] {
    if (onClose) onClose();
    return false;
  };
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.IsRemoveAds()) return closeNow();
  const float levelStart = shell::RemoteConfigController::GetFloatConfig(kLevelStartKey, kLevelStartDefault);
  const float delay = shell::RemoteConfigController::GetFloatConfig(kDelayKey, kDelayDefault);
  if (!(static_cast<float>(profile.CurrentLevel()) > levelStart) || !(countdownAds > delay)) return closeNow();
  // The mediation shows one at a time; a second request is a failure to show.
  if (!engine().Extension<Availability>().interstitial || interstitialShowing_) return closeNow();
  interstitialShowing_ = true;
  engine::Log::Info(engine::Log::Line("Interstitial", isShowImmediatly ? " (immediate)" : "", " level ", levelText,
                                      " at ", placement));
  engine().scheduler().After(
      kInterstitialSeconds,
      [self = RefAs<AdmobAds>(), onClose = std::move(onClose)] {
        AdmobAds* ads = self.get();
        if (!ads) return;
        ads->interstitialShowing_ = false;
        ads->countdownAds = 0;
        shell::UseProfile p = shell::UseProfile::Current();
        p.SetNumberOfAdsInDay(p.NumberOfAdsInDay() + 1);
        ++shell::UseProfile::NumberOfAdsInPlay();
        if (onClose) onClose();
      },
      engine::TimeKind::kReal, object().ref());
  return true;
}

void AdmobAds::OnFrame() { countdownAds += time().unscaledDeltaTime(); }

void AdmobAds::ShowBanner() { bannerShown_ = !shell::UseProfile::Current().IsRemoveAds(); }

}  // namespace ads_analytics
