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
  // and rewards after kRewardSeconds, unless ads are switched off for tests;
  // then onNotLoaded runs at once. onClose is never called.
  void ShowVideoReward(std::function<void()> onReward, std::function<void()> onNotLoaded,
                       std::function<void()> onClose, ActionWatchVideo purpose, std::string levelText,
                       std::string placement);
  // The test knob: whether a rewarded video can be shown.
  static void SetRewardedAvailable(bool available);
  static bool RewardedAvailable();

 protected:
  void OnFrame() override;

 private:
  bool initialized_ = false;
};

}  // namespace ads_analytics
