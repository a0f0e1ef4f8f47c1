/*
 * Loads one app-open ad at a time, shows it, and replaces it once it has been closed or has failed
 * to show. Init starts the network, whose callback loads the first ad and shows it on arrival;
 * after that OnAppPause leads through OnAppStateChanged to ShowAppOpenAd. Callbacks hold a
 * reference to the component and test it for null, since they can arrive after it has gone.
 */
#include "services/ads_analytics/app_open_ad_controller.h"

#include <cstdlib>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "shell/profile/use_profile.h"

namespace ads_analytics {
namespace {

using engine::Log;

// Both the expiry time and the check against it come from this clock, so they can be compared
// directly.
device::DateTime Now() { return device::UnbiasedClock::Current().UtcNow(); }

}  // namespace

void AppOpenAdController::Init() {
  // Repeat calls do nothing, so the network is initialised and the first ad requested once per
  // component.
  if (started_) return;
  started_ = true;
  const char* configured = std::getenv(kAdUnitVariable);
  // A variable that is unset and one that is set but empty are treated alike.
  adUnitId_ = configured && *configured ? configured : "perchline-local/app-open";
  ads::AppOpenNetwork::Of(engine()).Initialize([self = RefAs<AppOpenAdController>()] {
    AppOpenAdController* controller = self.get();
    if (!controller) return;
    Log::Info("===== Init Admob Done ====");
    controller->LoadAppOpenAd([self] {
      if (AppOpenAdController* loaded = self.get()) loaded->ShowAppOpenAd();
    });
    // Raised once the first load has been requested, not once it has finished. Until then
    // OnAppPause is ignored, so a return to the front cannot act before the network is ready.
    controller->listening_ = true;
  });
}

bool AppOpenAdController::IsAdAvailable() const {
  // The null test comes first because the other two use the ad or its expiry, which is set when an
  // ad is stored. At the exact expiry time the ad already counts as stale.
  return appOpenAd_ && appOpenAd_->CanShowAd() && Now() < expireTime_;
}

void AppOpenAdController::Drop() {
  // Subscriptions to the old ad go before the ad itself. Calling this with no ad held is harmless,
  // and LoadAppOpenAd relies on that for its first load.
  adEvents_.clear();
  if (appOpenAd_) {
    appOpenAd_->Destroy();
    appOpenAd_.reset();
  }
}

void AppOpenAdController::LoadAppOpenAd(std::function<void()> afterLoad) {
  Drop();
  ads::AppOpenNetwork::Of(engine()).LoadAppOpenAd(
      adUnitId_, ads::ScreenOrientation::kPortrait, ads::AdRequest{},
      [self = RefAs<AppOpenAdController>(), afterLoad = std::move(afterLoad)](std::shared_ptr<ads::AppOpenAd> ad,
                                                                           std::optional<ads::AdError> error) {
        AppOpenAdController* controller = self.get();
        // A failed load leaves no ad held, as the old one was dropped before the request.
        // `afterLoad` is not run and no retry is started here.
        if (!ad || error) {
          Log::Info(Log::Line("Failed to load the ad. (reason: ", error ? error->message : "no ad", ")"));
          return;
        }
        if (!controller) {
          // With the component gone nobody would keep this ad, so it is destroyed on the spot.
          ad->Destroy();
          return;
        }
        Log::Info("App open ad loaded");
        // Dropped again because two loads can overlap: the one that finishes last replaces the ad
        // stored by the other.
        controller->Drop();
        controller->appOpenAd_ = ad;
        controller->expireTime_ = Now().AddHours(kFreshHours);
        std::vector<engine::Subscription>& events = controller->adEvents_;
        events.push_back(ad->onAdPaid().Subscribe([](const ads::AdValue& value) {
          Log::Info(Log::Line("App open ad paid ", value.valueMicros, " ", value.currencyCode, "."));
        }));
        events.push_back(ad->onAdImpressionRecorded().Subscribe(
            [](const engine::Unit&) { Log::Info("App open ad recorded an impression."); }));
        events.push_back(
            ad->onAdClicked().Subscribe([](const engine::Unit&) { Log::Info("App open ad was clicked."); }));
        events.push_back(ad->onAdFullScreenContentOpened().Subscribe(
            [](const engine::Unit&) { Log::Info("App open ad full screen content opened."); }));
        // A shown or failed ad is replaced at once; the new one waits for the
        // next return to the front.
        events.push_back(ad->onAdFullScreenContentClosed().Subscribe([self](const engine::Unit&) {
          if (AppOpenAdController* live = self.get()) live->LoadAppOpenAd(nullptr);
        }));
        events.push_back(ad->onAdFullScreenContentFailed().Subscribe([self](const ads::AdError&) {
          if (AppOpenAdController* live = self.get()) live->LoadAppOpenAd(nullptr);
        }));
        // Run last, when the ad, its expiry and its handlers are in place, because the callback
        // from Init shows the ad straight away.
        if (afterLoad) afterLoad();
      });
}

void AppOpenAdController::ShowAppOpenAd() {
  if (shell::UseProfile::Current().IsRemoveAds()) return;
  if (!IsAdAvailable()) {
    // Asks for a replacement without a callback, so the new ad is not shown on arrival but waits
    // for a later call.
    LoadAppOpenAd(nullptr);
    return;
  }
  Log::Info("Showing app open ad.");
  appOpenAd_->Show();
}

void AppOpenAdController::OnAppStateChanged(AppState state) {
  // Coming to the front without a usable ad does nothing: the check is made here, before
  // ShowAppOpenAd could fall back to loading one.
  if (state == AppState::kForeground && IsAdAvailable()) ShowAppOpenAd();
}

void AppOpenAdController::OnAppPause(bool paused) {
  if (listening_) OnAppStateChanged(paused ? AppState::kBackground : AppState::kForeground);
}

}  // namespace ads_analytics
