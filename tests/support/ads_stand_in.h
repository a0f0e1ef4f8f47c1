#pragma once

#include "platform/ads/local_mediation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "services/ads_analytics/admob_ads.h"

namespace test_support {

// The engine's mediation stand-in: the local one, made on first use.
inline ads::LocalMediation& LocalAds(engine::Engine& engine) {
  if (ads::LocalMediation* local = ads::LocalMediation::Find(engine)) return *local;
  return ads::LocalMediation::InstallOn(engine);
}

// Whether the mediation finds a rewarded video or an interstitial to show;
// off also drops one already loaded.
inline void SetRewardedFill(engine::Engine& engine, bool fill) {
  LocalAds(engine).SetFill(ads::AdUnit::kRewardedVideo, fill);
}
inline void SetInterstitialFill(engine::Engine& engine, bool fill) {
  LocalAds(engine).SetFill(ads::AdUnit::kInterstitial, fill);
}
// Whether a rewarded request of the current engine finds an ad: a video,
// or the interstitial that stands in for one, so both fill or neither.
inline void SetAdsForRewards(bool available) {
  SetRewardedFill(engine::Engine::Current(), available);
  SetInterstitialFill(engine::Engine::Current(), available);
}
inline void SetInterstitialFill(bool fill) { SetInterstitialFill(engine::Engine::Current(), fill); }

// Seconds a shown ad plays (real time) before it is watched to its end; a
// frame more passes from the request to the ad on screen.
inline constexpr double kAdSeconds = ads::LocalMediation::kDefaultAdSeconds;

// Starts the facade's ads as the consent answer does, then steps frames
// until the mediation has answered the loads of its start.
inline void StartAds(engine::HeadlessApp& app, ads_analytics::AdmobAds& ads) {
  ads.Init();
  ads::LocalMediation& mediation = LocalAds(app.engine());
  for (int frame = 0; frame < 30 && !(mediation.isInitialized() && mediation.pendingAnswers() == 0); ++frame) {
    app.Step();
  }
}

}  // namespace test_support
