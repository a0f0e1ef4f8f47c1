#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/app_open_network.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reactive/reactive.h"

namespace ads_analytics {

// The app-open ad on the application root: shown the moment the first one
// loads and each time the app comes back to the front, while a loaded ad is
// fresh (4 hours by the unbiased clock) and the network still lets it show.
// The only gate is the remove-ads purchase; ads are still loaded with it.
// Started once by the ads facade after the consent decision. Main thread
// only.
class AppOpenAdController : public engine::Component {
 public:
  // The ad unit is a build setting, read from this environment variable (a
  // local placeholder without).
  static constexpr const char* kAdUnitVariable = "PERCHLINE_APP_OPEN_AD_UNIT";
  static constexpr int kFreshHours = 4;
  enum class AppState { kForeground, kBackground };

  // Starts the network; once it is ready, loads an ad and shows it as soon
  // as it has loaded, and from then on listens to the app coming back.
  void Init();
  bool IsAdAvailable() const;
  // Drops the held ad and loads another; `afterLoad` (may be empty) runs
  // after a successful load.
  void LoadAppOpenAd(std::function<void()> afterLoad);
  // Shows the ad when allowed and available; else asks for a new one.
  void ShowAppOpenAd();
  void OnAppStateChanged(AppState state);

  const std::string& adUnitId() const { return adUnitId_; }
  device::DateTime expireTime() const { return expireTime_; }

 protected:
  void OnAppPause(bool paused) override;
  void OnRemoved() override { listening_ = false; }

 private:
  void Drop();

  std::string adUnitId_;
  std::shared_ptr<ads::AppOpenAd> appOpenAd_;
  device::DateTime expireTime_;
  std::vector<engine::Subscription> adEvents_;
  bool started_ = false;
  bool listening_ = false;
};

}  // namespace ads_analytics
