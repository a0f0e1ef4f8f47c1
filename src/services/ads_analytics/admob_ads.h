#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace ads_analytics {

class AdsController;
class AppOpenAdController;

// Why a rewarded video is asked for; accepted and not used.
enum class ActionWatchVideo : int {
  None = 0,
  Skip_level = 1,
  Return = 2,
  BuyStand = 3,
  BuyExtral = 4,
  ClaimSkin = 5,
  BuyTurnMiniGame = 6,
  ResetShop = 7,
  SkipQuest = 8,
  SkipAllQuest = 9,
  ClaimGem = 10,
};

// The one door through which every screen asks for an ad, on the application
// root for the whole run: interstitials at natural breaks behind their
// gates, rewarded videos on the player's request, and the bottom banner. It
// starts the mediation wrapper and the app-open ads after the consent
// decision. Every request names its placement, which reaches the
// data-warehouse ad message (and the ad's own screen).
//
// Each action a caller passes runs at most once; an absent one is skipped.
// Main thread only.
class AdmobAds : public engine::Component {
 public:
  // Set in the root's template; found or added on this object when not.
  engine::Ref<AdsController> ironsourceController;
  engine::Ref<AppOpenAdController> appOpenAdController;

  // Seconds since the last interstitial closed or the last reward was
  // earned; counts unscaled time every frame from the root's creation.
  float countdownAds = 0;

  // Remote keys of the interstitial gates and their defaults.
  static constexpr const char* kLevelStartKey = "level_start_show_initstiall";
  static constexpr float kLevelStartDefault = 3;
  static constexpr const char* kDelayKey = "delay_show_initi_ads";
  static constexpr float kDelayDefault = 90;

  // Once, from the consent callback: starts the wrapper, lets the first
  // interstitial of the run pass the gap gate, starts the app-open ads.
  void Init();
  bool initialized() const { return initialized_; }

  // An interstitial between two plays; the caller goes on in `onClose`,
  // which runs exactly once: at once when a gate holds the ad back or none
  // is ready, after the ad closes (or fails to show) otherwise. The gates:
  // remove-ads (the answer is then false; true in every other case), the
  // campaign level not above "level_start_show_initstiall", the gap since
  // the last full-screen ad not above "delay_show_initi_ads". After the
  // close: the day's and the run's counts grow, `onClose` runs, attribution
  // hears "af_inters_displayed", the data-warehouse ad message is written
  // and the gap restarts. isShowImmediatly and the level text have no
  // effect.
  bool ShowInterstitial(bool isShowImmediatly, std::string placement, std::function<void()> onClose,
                        std::string levelText = {});
  // A rewarded video, never gated (a loaded interstitial stands in when no
  // video is ready; its close is the reward). `onReward` runs once the
  // reward is earned, then the gap restarts and the data-warehouse ad
  // message is written; `onNotLoaded` runs once when nothing can be shown
  // (offline at once, without asking). A video closed before its end ends
  // the request silently. onClose, the purpose and the level text have no
  // effect.
  void ShowVideoReward(std::function<void()> onReward, std::function<void()> onNotLoaded,
                       std::function<void()> onClose, ActionWatchVideo purpose, std::string levelText,
                       std::string placement);

  // The bottom banner: shown unless the player removed ads, hidden (still
  // loaded) by DestroyBanner.
  void ShowBanner();
  void DestroyBanner();
  // A screen has asked for the banner and ads are not removed.
  bool bannerShown();

  AdsController& Wrapper();
  AppOpenAdController& AppOpen();

 protected:
  void OnFrame() override;

 private:
  void OnInterstitialClosed(const std::string& placement, const std::function<void()>& onClose);

  bool initialized_ = false;
};

}  // namespace ads_analytics
