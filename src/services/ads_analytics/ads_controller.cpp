/*
 * Turns ad requests into mediation calls and the mediation's events back into the caller's success
 * or failure action. A show method stores the actions in request_ and starts the ad; OnEvent later
 * matches the event to that request by its rewarded and asInterstitial flags, and Settle clears
 * the request and runs one action. A video closed before its reward moves to lateReward_, where a
 * late reward can still find it. Init must come first, since it starts the service, subscribes to
 * its events and begins the loading.
 */
#include "services/ads_analytics/ads_controller.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/remote/remote_platform.h"
#include "platform/social/social_network.h"
#include "services/ads_analytics/analytics_controller.h"
#include "shell/profile/use_profile.h"

namespace ads_analytics {
namespace {

using engine::Log;
using Kind = ads::MediationEventKind;

void Run(const std::function<void()>& action) {
  if (action) action();
}

}  // namespace

ads::Mediation& AdsController::mediation() const { return ads::Mediation::Of(engine()); }

void AdsController::Init() {
  if (initialized_) return;
  initialized_ = true;
  const char* configured = std::getenv(kAppKeyVariable);
  // Without a configured key the local stand-in still starts with a
  // placeholder that opens no account.
  const std::string appKey = configured && *configured ? configured : "perchline-local";
  ads::Mediation& service = mediation();
  // Consent and metadata are set before the service starts, so they are in place ahead of the
  // first load.
  service.SetConsent(shell::UseProfile::GDPRContentValue());
  service.SetMetaData("is_child_directed", "false");
  service.ShouldTrackNetworkState(true);
  service.Init(appKey, {ads::AdUnit::kBanner, ads::AdUnit::kInterstitial, ads::AdUnit::kRewardedVideo},
               [] { Log::Info("Ad mediation ready"); });
  // Subscribed before the loads below, so that their outcome reaches OnEvent.
  Keep(service.events().Subscribe([this](const ads::MediationEvent& event) { OnEvent(event); }));
  LoadBanner();
  LoadInterstitial();
  service.ValidateIntegration();
  // Held in a member too, so the callback object lives as long as this component.
  adQualitySdkInit_ = std::make_shared<AdQualitySdkInit>();
  ads::AdQuality::Of(engine()).Initialize(appKey, {ads::AdQualityLogLevel::kInfo}, adQualitySdkInit_);
  checkCoroutine_ = StartRoutine(CheckInterstitial());
}

void AdsController::LoadInterstitial() {
  if (!mediation().IsInterstitialReady()) mediation().LoadInterstitial();
}

void AdsController::LoadBanner() { mediation().LoadBanner(ads::BannerSize::kStandard, ads::BannerPosition::kBottom); }

engine::Routine AdsController::CheckInterstitial() {
  // Has no end of its own: it loops until RestartCheck stops it or the routine's owner ends it. A
  // pass that finds an interstitial ready requests nothing.
  for (;;) {
    LoadInterstitial();
    co_await engine::Wait{kCheckSeconds};
  }
}

void AdsController::RestartCheck() {
  // The old routine is stopped first so that two never poll side by side. The new one begins with
  // a load attempt and then waits its full interval; on an inactive component none is started.
  checkCoroutine_.Stop();
  if (isActiveAndEnabled()) checkCoroutine_ = StartRoutine(CheckInterstitial());
}

bool AdsController::IsInterstitialAvailable() {
  const bool ready = mediation().IsInterstitialReady();
  // The answer stays that of the moment before this request; a load started here can only help a
  // later call.
  if (!ready && initialized_) LoadInterstitial();
  return ready;
}

bool AdsController::IsRewardedVideoAvailable() const { return mediation().IsRewardedVideoAvailable(); }

void AdsController::ShowInterstitial(std::function<void()> onFailed, std::function<void()> onClosed,
                                     std::string placement) {
  if (request_) {
    Log::Info("An ad is on screen already; this interstitial request goes on without one");
    Run(onFailed);
    return;
  }
  if (!mediation().IsInterstitialReady()) {
    Run(onFailed);
    return;
  }
  lateReward_.reset();
  // Stored before the show call, so that an event raised during that call already finds its
  // request.
  request_ = Request{false, true, false, std::move(onClosed), std::move(onFailed)};
  mediation().ShowInterstitial(std::move(placement));
  // Asks for the next interstitial right away if the mediation no longer reports one as ready.
  LoadInterstitial();
}

bool AdsController::ShowRewardedVideo(std::function<void()> onFailed, std::function<void()> onSuccess,
                                      std::string placement) {
  if (request_) {
    Log::Info("An ad is on screen already; this rewarded request goes on without one");
    Run(onFailed);
    return false;
  }
  ads::Mediation& service = mediation();
  if (service.IsRewardedVideoAvailable()) {
    lateReward_.reset();
    request_ = Request{true, false, false, std::move(onSuccess), std::move(onFailed)};
    service.ShowRewardedVideo(std::move(placement));
    return true;
  }
  if (service.IsInterstitialReady()) {
    lateReward_.reset();
    // Both flags are true here: the interstitial events settle this request, and the rewarded
    // events pass it by.
    request_ = Request{true, true, false, std::move(onSuccess), std::move(onFailed)};
    service.ShowInterstitial(std::move(placement));
    return true;
  }
  Run(onFailed);
  return false;
}

void AdsController::Settle(bool success) {
  // Moved out and cleared before the action runs, so the action may open a new request without
  // being turned away. Callers must have checked that request_ holds a value.
  Request settled = std::move(*request_);
  request_.reset();
  Run(success ? settled.onSuccess : settled.onFailed);
}

void AdsController::ShowBanner() {
  if (shell::UseProfile::Current().IsRemoveAds()) return;
  // Remembered even when no banner is loaded yet; the kBannerLoaded event reads it and displays
  // the banner then.
  bannerWanted_ = true;
  mediation().DisplayBanner();
}

void AdsController::HideBanner() {
  bannerWanted_ = false;
  mediation().HideBanner();
}

bool AdsController::bannerWanted() const { return bannerWanted_ && !shell::UseProfile::Current().IsRemoveAds(); }

void AdsController::OnInterstitialShown() {
  shell::UseProfile profile = shell::UseProfile::Current();
  const int day = profile.RetentionD();
  // The first two days are counted together, so that each count of the
  // day-0/day-1 events is reached once.
  if (day <= 1) profile.SetNumberOfDisplayedInterstitialD0_D1(profile.NumberOfDisplayedInterstitialD0_D1() + 1);
  // Day 1 feeds both counters: two interstitials on day 0 and one on day 1 leave 3 in the shared
  // count and 1 in this one.
  if (day == 1) profile.SetNumberOfDisplayedInterstitialD1(profile.NumberOfDisplayedInterstitialD1() + 1);
  AnalyticsController::LogDisplayedInterstitialDay01();
}

void AdsController::OnEvent(const ads::MediationEvent& event) {
  switch (event.kind) {
    case Kind::kInterstitialLoadFailed:
      RestartCheck();
      return;
    case Kind::kInterstitialShowSucceeded:
      // The counted flag keeps a repeated event for the same ad from counting twice. Interstitials
      // standing in for a video count as well.
      if (request_ && request_->asInterstitial && !request_->counted) {
        request_->counted = true;
        OnInterstitialShown();
      }
      return;
    case Kind::kInterstitialShowFailed:
      if (request_ && request_->asInterstitial) Settle(false);
      return;
    case Kind::kInterstitialClosed:
      // The next load is requested before the caller's action runs, so it does not depend on what
      // that action does.
      LoadInterstitial();
      if (request_ && request_->asInterstitial) Settle(true);
      return;
    case Kind::kRewardedRewarded:
      // Settling here empties request_, so the close event that follows a reward finds nothing to
      // move into lateReward_.
      if (request_ && request_->rewarded && !request_->asInterstitial) {
        Settle(true);
      } else if (lateReward_) {
        Request late = std::move(*lateReward_);
        lateReward_.reset();
        Run(late.onSuccess);
      }
      return;
    case Kind::kRewardedShowFailed:
      if (request_ && request_->rewarded && !request_->asInterstitial) Settle(false);
      return;
    case Kind::kRewardedClosed:
      // Closed before its reward: nothing runs, though a reward reported
      // after the close still counts.
      if (request_ && request_->rewarded && !request_->asInterstitial) {
        // Frees request_ for the next ad while keeping the actions. A show that starts afterwards
        // drops them, so an old reward cannot pay during a newer request.
        lateReward_ = std::move(*request_);
        request_.reset();
      }
      return;
    case Kind::kBannerLoaded:
      // A pending retry is cancelled and the delay goes back to 0.3 seconds, so the next failure
      // starts the series afresh.
      reloadBannerCoru_.Cancel();
      bannerRetry_ = kBannerRetrySeconds;
      if (bannerWanted()) mediation().DisplayBanner();
      return;
    case Kind::kBannerLoadFailed:
      reloadBannerCoru_.Cancel();
      // Uses the current delay and doubles it only afterwards: 0.3, 0.6, 1.2 and so on up to 38.4,
      // then 60 instead of 76.8. The handle keeps a timer from calling a component that is gone.
      reloadBannerCoru_ = engine().scheduler().After(
          bannerRetry_, [self = RefAs<AdsController>()] {
            if (AdsController* live = self.get()) live->LoadBanner();
          },
          engine::TimeKind::kGame, object().ref());
      bannerRetry_ = std::min(bannerRetry_ * 2, kBannerRetryMaxSeconds);
      return;
    case Kind::kImpressionDataReady:
      OnImpression(event.impression);
      return;
    default:
      return;
  }
}

void AdsController::OnImpression(const std::optional<ads::ImpressionData>& record) {
  if (!record) return;
  // A record without revenue is passed to the ad-quality companion as 0.
  const double revenue = record->revenue.value_or(0);
  // Analytics, the day-0/day-1 revenue, the social network and attribution
  // go together: the first failure ends them, and a record without revenue
  // reaches none of them. The ad-quality companion hears of it anyway.
  try {
    if (record->revenue) {
      remote::RemotePlatform::Of(engine()).analytics().LogEvent(
          "ad_impression", {{"ad_platform", "ironSource"},
                            {"ad_source", record->adNetwork},
                            {"ad_unit_name", record->instanceName},
                            {"ad_format", record->adUnit},
                            {"currency", "USD"},
                            {"value", revenue}});
      AnalyticsController::LogRevenueDay01(static_cast<float>(revenue));
      social::SocialNetwork::Of(engine()).LogPurchase(revenue, "USD", {});
      AnalyticsController::LogAdRevenueAppsflyer(*record);
    }
  } catch (const std::exception&) {
  }
  SendRevenueAdQuality(revenue, record->adUnit);
}

ads::AdQualityAdType AdsController::AdQualityType(std::string_view adUnit) {
  // The order decides when a text holds several of the words: "rewarded_interstitial" gives
  // kRewardedVideo. "Banner" with a capital matches nothing and gives kUndefined.
  if (adUnit.find("rewarded") != std::string_view::npos) return ads::AdQualityAdType::kRewardedVideo;
  if (adUnit.find("interstitial") != std::string_view::npos) return ads::AdQualityAdType::kInterstitial;
  if (adUnit.find("banner") != std::string_view::npos) return ads::AdQualityAdType::kBanner;
  return ads::AdQualityAdType::kUndefined;
}

void AdsController::SendRevenueAdQuality(double revenue, std::string_view adUnit) {
  ads::AdQuality::Of(engine()).SendCustomMediationRevenue(
      {ads::AdQualityMediationNetwork::kSelfMediated, AdQualityType(adUnit), revenue});
}

void AdsController::OnAppPause(bool paused) {
  // Pauses and resumes before Init are not passed on, as the service has not been started yet.
  if (initialized_) mediation().OnApplicationPause(paused);
}

void AdsController::AdQualitySdkInit::OnAdQualitySdkInitSuccess() {
  Log::Info("AdQuality: initialised successfully");
}

void AdsController::AdQualitySdkInit::OnAdQualitySdkInitFailed(ads::AdQualityInitError error,
                                                               std::string_view message) {
  Log::Warning(Log::Line("AdQuality: initialisation failed: ", ads::AdQualityInitErrorName(error), " - ", message));
}

}  // namespace ads_analytics
