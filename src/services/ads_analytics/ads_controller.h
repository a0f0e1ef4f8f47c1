#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/ad_quality.h"
#include "platform/ads/mediation.h"
#include "platform/engine/core/component.h"
#include "platform/engine/timing/routine.h"
#include "platform/engine/timing/scheduler.h"

namespace ads_analytics {

// The ad-quality companion's place on the application root; it has nothing
// to do of its own.
class AdQualityController : public engine::Component {};

// The wrapper of the ad mediation on the application root, for the whole
// run; the ads facade is its only caller. Once started it keeps an
// interstitial and the bottom banner loaded, shows interstitials and
// rewarded videos, counts the interstitials of the first two days of play
// and fans every impression's revenue out to analytics, attribution, the
// social network and the ad-quality companion.
//
// Each request has its own one-shot pair of actions. While its ad is on
// screen another request gets its failure action at once; an event of an ad
// that no request is waiting for (a show failure after the close, a second
// close) runs nothing. A rewarded video's reward that arrives after its
// close still pays, until the next request.
//
// Main thread only.
class AdsController : public engine::Component {
 public:
  // The mediation's app key is a build setting, read from this environment
  // variable so that no key is ever committed (a local placeholder without).
  static constexpr const char* kAppKeyVariable = "PERCHLINE_ADS_APP_KEY";
  // Seconds of game time between two looks for a loaded interstitial.
  static constexpr double kCheckSeconds = 5;
  // A banner that failed to load is asked for again after 0.3 s, then after
  // twice as long each time it fails again, at most kBannerRetryMaxSeconds.
  static constexpr double kBannerRetrySeconds = 0.3;
  static constexpr double kBannerRetryMaxSeconds = 60;

  // Starts the mediation with the player's consent answer, loads, and the
  // ad-quality companion; once per run.
  void Init();
  bool initialized() const { return initialized_; }

  // An interstitial: shown when one is loaded, then `onClosed` runs when it
  // closes; `onFailed` runs at once when none is loaded or an ad is already
  // on screen, or later when the show fails.
  void ShowInterstitial(std::function<void()> onFailed, std::function<void()> onClosed, std::string placement = {});
  // A rewarded video, or a loaded interstitial in its place (its close is
  // the reward): true when an ad was shown. `onSuccess` runs once the reward
  // is earned; `onFailed` runs at once when nothing could be shown (the
  // answer is false then) or later when the show fails.
  bool ShowRewardedVideo(std::function<void()> onFailed, std::function<void()> onSuccess, std::string placement = {});

  // The bottom banner, unless the player removed ads. A banner that loads
  // while no screen wants it waits hidden.
  void ShowBanner();
  void HideBanner();
  // A screen wants the banner (and ads are not removed).
  bool bannerWanted() const;

  // Whether an interstitial is loaded; when not, asks for one.
  bool IsInterstitialAvailable();
  bool CanShowInterstitial() { return IsInterstitialAvailable(); }
  bool IsRewardedVideoAvailable() const;
  // The ad of a request is on screen (or about to be).
  bool requestOpen() const { return request_.has_value(); }

  // One impression's revenue to the ad-quality companion, its ad type taken
  // from the unit's text (case-sensitive: "rewarded", then "interstitial",
  // then "banner").
  void SendRevenueAdQuality(double revenue, std::string_view adUnit);
  static ads::AdQualityAdType AdQualityType(std::string_view adUnit);

  // The ad-quality companion's start callback: it only logs.
  class AdQualitySdkInit final : public ads::AdQualityInitCallback {
   public:
    void OnAdQualitySdkInitSuccess() override;
    void OnAdQualitySdkInitFailed(ads::AdQualityInitError error, std::string_view message) override;
  };

 protected:
  void OnAppPause(bool paused) override;

 private:
  struct Request {
    bool rewarded = false;        // asked for as a rewarded video
    bool asInterstitial = false;  // an interstitial is on screen for it
    bool counted = false;         // its interstitial was counted as shown
    std::function<void()> onSuccess;
    std::function<void()> onFailed;
  };

  ads::Mediation& mediation() const;
  void OnEvent(const ads::MediationEvent& event);
  void OnImpression(const std::optional<ads::ImpressionData>& record);
  void OnInterstitialShown();
  // Takes the open request off and runs one of its actions.
  void Settle(bool success);
  void LoadInterstitial();
  void LoadBanner();
  void RestartCheck();
  engine::Routine CheckInterstitial();

  bool initialized_ = false;
  std::optional<Request> request_;
  // A rewarded video closed before its reward; a late reward still pays.
  std::optional<Request> lateReward_;
  bool bannerWanted_ = false;
  double bannerRetry_ = kBannerRetrySeconds;
  engine::TimerHandle reloadBannerCoru_;
  engine::RoutineHandle checkCoroutine_;
  std::shared_ptr<AdQualitySdkInit> adQualitySdkInit_;
};

}  // namespace ads_analytics
