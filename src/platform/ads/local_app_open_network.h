#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_screen.h"
#include "platform/ads/app_open_network.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"

namespace ads {

// The app-open network of a local run and of tests. Initialize always
// succeeds after the latency. A load answers after the latency with an ad
// while it fills, else with an error: offline (the device counts too),
// FailNextCall, or no fill. A shown ad goes to the presenter, or is watched
// to its end after SetAdSeconds of real time; it reports opened, an
// impression and what it paid, then closed (or failed, when FailNextCall is
// set at the show). MakeLoadedAdsStale makes the network refuse to show the
// ads loaded so far, as it does with ads it has dropped on its side.
class LocalAppOpenNetwork final : public AppOpenNetwork {
 public:
  static constexpr double kDefaultAdSeconds = 0.5;
  // What each impression pays, in millionths of a US dollar.
  static constexpr int64_t kValueMicros = 3500;

  explicit LocalAppOpenNetwork(engine::Engine& engine);
  ~LocalAppOpenNetwork() override;

  static LocalAppOpenNetwork& InstallOn(engine::Engine& engine);
  static LocalAppOpenNetwork* Find(engine::Engine& engine);

  void Initialize(std::function<void()> done) override;
  void LoadAppOpenAd(std::string adUnitId, ScreenOrientation orientation, AdRequest request, Loaded loaded) override;

  // ---- knobs ----
  device::ServiceKnobs& knobs() { return knobs_; }
  void SetFill(bool fill) { fill_ = fill; }
  void SetAdSeconds(double seconds) { adSeconds_ = seconds; }
  void SetPresenter(AdPresenter presenter) { presenter_ = std::move(presenter); }
  void MakeLoadedAdsStale();

  // ---- what happened (tests) ----
  int initializeCalls() const { return initializeCalls_; }
  int loadCalls() const { return loadCalls_; }
  const std::string& lastAdUnitId() const { return lastAdUnitId_; }
  int shows() const { return shows_; }
  int destroyed() const { return destroyed_; }
  // The ad on screen, if any.
  std::optional<AdScreenControl> screen() const;

 private:
  class Ad;

  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  bool fill_ = true;
  double adSeconds_ = kDefaultAdSeconds;
  AdPresenter presenter_;
  std::vector<std::weak_ptr<Ad>> loaded_;
  std::optional<AdScreenControl> screen_;
  int initializeCalls_ = 0;
  int loadCalls_ = 0;
  std::string lastAdUnitId_;
  int shows_ = 0;
  int destroyed_ = 0;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace ads
