#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace ads_analytics {

// Why a rewarded video is asked for; only logged.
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
// root. For now it starts the ad mediation after the consent decision and
// keeps the gap timer that the interstitial gate reads.
class AdmobAds : public engine::Component {
 public:
  // The ad-mediation app key is a build setting, read from this environment
  // variable so that no key is ever committed.
  static constexpr const char* kAppKeyVariable = "PERCHLINE_ADS_APP_KEY";

  // Seconds since the last interstitial closed or the last reward was
  // earned; counts unscaled time every frame from the root's creation.
  float countdownAds = 0;

  // Starts the mediation with the consent answer; the first interstitial of
  // the run passes the gap gate.
  void Init();
  bool initialized() const { return initialized_; }

  // Seconds (real time) a rewarded video plays before its reward.
  static constexpr float kRewardSeconds = 0.5f;
  // A rewarded video: until the mediation serves real ones, one always plays
  // and rewards after kRewardSeconds, unless the device is offline or ads
  // are switched off for tests; then onNotLoaded runs at once. onClose is
  // never called.
  void ShowVideoReward(std::function<void()> onReward, std::function<void()> onNotLoaded,
                       std::function<void()> onClose, ActionWatchVideo purpose, std::string levelText,
                       std::string placement);
  // The test knob: whether a rewarded video can be shown.
  static void SetRewardedAvailable(bool available);
  static bool RewardedAvailable();

  // Seconds (real time) an interstitial stays up before it closes.
  static constexpr float kInterstitialSeconds = 0.5f;
  // Remote keys of the interstitial gate and their defaults.
  static constexpr const char* kLevelStartKey = "level_start_show_initstiall";
  static constexpr float kLevelStartDefault = 3;
  static constexpr const char* kDelayKey = "delay_show_initi_ads";
  static constexpr float kDelayDefault = 90;
  // An interstitial between two plays. Nothing shows to a player who removed
  // ads, up to the remote starting level (the profile's CurrentLevel must be
  // above it), within the remote gap since the last ad, or while one is up;
  // then onClose runs at once and the result is false. Until the mediation
  // serves real ones, one always shows unless switched off for tests, and
  // closes after kInterstitialSeconds: the day's stored count and the run's
  // count grow by one, the gap restarts, then onClose runs. The result is
  // true then. isShowImmediatly and the texts are only logged.
  bool ShowInterstitial(bool isShowImmediatly, std::string placement, std::function<void()> onClose,
                        std::string levelText = {});
  // The test knob: whether an interstitial can be shown.
  static void SetInterstitialAvailable(bool available);
  static bool InterstitialAvailable();
  bool interstitialShowing() const { return interstitialShowing_; }

  // The bottom banner: shown unless the player removed ads; hidden at once.
  // Until the mediation serves banners this is the banner's state only.
  void ShowBanner();
  void DestroyBanner() { bannerShown_ = false; }
  bool bannerShown() const { return bannerShown_; }

 protected:
  void OnFrame() override;

 private:
  bool initialized_ = false;
  bool interstitialShowing_ = false;
  bool bannerShown_ = false;
};

}  // namespace ads_analytics
