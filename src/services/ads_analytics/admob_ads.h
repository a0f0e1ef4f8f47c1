#pragma once

#include <string>

#include "platform/engine/component.h"

namespace ads_analytics {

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

 protected:
  void OnFrame() override;

 private:
  bool initialized_ = false;
};

}  // namespace ads_analytics
