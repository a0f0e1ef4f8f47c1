#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_screen.h"
#include "platform/ads/mediation.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"

namespace ads {

// The mediation of a local run and of tests. It serves its own ads: an
// interstitial or a banner when one is loaded, a rewarded video that it keeps
// loaded by itself once started. Every answer comes after the knobs' latency
// (real time), in the next frame at the least.
//
// Knobs (device::ServiceKnobs): offline (the device's reachability counts
// too) fails starts and loads with a network error, though an ad loaded
// before still shows; FailNextCall fails the next start, load or show. The
// fill of each unit says whether its loads find an ad; turning it off drops
// a loaded one too, so that none is ready from then on. A failed rewarded
// load is tried again kRewardedRetrySeconds later.
//
// A shown ad goes to the presenter (the window's popup); without one it is
// watched to its end after SetAdSeconds of real time. Each shown ad and each
// banner loaded and displayed reports one impression with the unit's
// revenue. Every call is recorded in `calls()`; `Emit` raises any event as
// the service would, for tests that script out-of-order sequences.
class LocalMediation final : public Mediation {
 public:
  static constexpr double kDefaultAdSeconds = 0.5;
  static constexpr double kRewardedRetrySeconds = 10;
  static constexpr const char* kAdNetwork = "Perchline Local";

  explicit LocalMediation(engine::Engine& engine);
  ~LocalMediation() override;

  static LocalMediation& InstallOn(engine::Engine& engine);
  // The engine's mediation when it is the local one, else nullptr.
  static LocalMediation* Find(engine::Engine& engine);

  void SetConsent(bool consent) override;
  void SetMetaData(std::string key, std::string value) override;
  void ShouldTrackNetworkState(bool track) override;
  void Init(std::string appKey, std::vector<AdUnit> units, std::function<void()> initialized) override;
  bool isInitialized() const override { return state_ == State::kReady; }
  void LoadBanner(BannerSize size, BannerPosition position) override;
  void DisplayBanner() override;
  void HideBanner() override;
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override { return interstitial_.ready; }
  void ShowInterstitial(std::string placement) override;
  bool IsRewardedVideoAvailable() const override { return rewarded_.ready; }
  void ShowRewardedVideo(std::string placement) override;
  void ValidateIntegration() override;
  void OnApplicationPause(bool paused) override;
  engine::Subject<MediationEvent>& events() override { return events_; }

  // ---- knobs ----
  device::ServiceKnobs& knobs() { return knobs_; }
  void SetFill(AdUnit unit, bool fill);
  bool fill(AdUnit unit) const { return Slot(unit).fill; }
  void SetImpressionRevenue(AdUnit unit, std::optional<double> revenue) { Slot(unit).revenue = revenue; }
  void SetAdSeconds(double seconds) { adSeconds_ = seconds; }
  void SetPresenter(AdPresenter presenter) { presenter_ = std::move(presenter); }
  // Told whenever the banner strip appears (true) or goes (false).
  void SetBannerPresenter(std::function<void(bool visible)> presenter);
  // Raises an event now, as the service would.
  void Emit(MediationEvent event);

  // ---- what happened (tests) ----
  // Every call, in order: "SetConsent(true)", "Init(banner,interstitial,
  // rewarded_video)", "LoadInterstitial", "ShowInterstitial(Video_Replay)", ...
  // The app key is never recorded.
  const std::vector<std::string>& calls() const { return calls_; }
  int CallCount(std::string_view call) const;
  const std::string& appKey() const { return appKey_; }
  std::optional<bool> consent() const { return consent_; }
  const std::map<std::string, std::string>& metaData() const { return metaData_; }
  bool tracksNetworkState() const { return trackNetwork_; }
  int initCalls() const { return initCalls_; }
  bool bannerLoaded() const { return banner_.ready; }
  bool bannerVisible() const { return banner_.ready && bannerDisplayed_; }
  // The full-screen ad on screen, if any (a test may close it early).
  std::optional<AdScreenControl> screen() const;
  // Answers still to come; none while idle.
  int pendingAnswers() const { return pending_; }

 private:
  enum class State { kIdle, kStarting, kReady };
  struct UnitState {
    bool fill = true;
    std::optional<double> revenue;
    bool loading = false;
    bool ready = false;
  };

  UnitState& Slot(AdUnit unit) { return units_[static_cast<size_t>(unit)]; }
  const UnitState& Slot(AdUnit unit) const { return units_[static_cast<size_t>(unit)]; }
  void Record(std::string call) { calls_.push_back(std::move(call)); }
  void Answer(std::function<void()> answer, double extraSeconds = 0);
  bool Offline() const;
  void Start();
  // Runs `load` once started; while the start is under way it waits for it.
  // Otherwise `fail` runs later with the reason.
  void WhenStarted(std::function<void()> load, std::function<void(AdError)> fail);
  // Why a load of the unit finds nothing now, if it does not.
  std::optional<AdError> LoadFailure(AdUnit unit);
  void LoadRewarded();
  void Present(AdScreenKind kind, std::string placement);
  void Impression(AdUnit unit);
  void Raise(MediationEventKind kind, std::string placement = {}, std::optional<AdError> error = std::nullopt);
  void ShowBannerView();

  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  engine::Subject<MediationEvent> events_;
  State state_ = State::kIdle;
  bool trackNetwork_ = false;
  bool startFailedOffline_ = false;
  std::vector<std::pair<std::function<void()>, std::function<void(AdError)>>> heldLoads_;
  std::function<void()> initialized_;
  std::string appKey_;
  std::optional<bool> consent_;
  std::map<std::string, std::string> metaData_;
  int initCalls_ = 0;
  std::array<UnitState, 3> units_{};
  UnitState& banner_ = units_[0];
  UnitState& interstitial_ = units_[1];
  UnitState& rewarded_ = units_[2];
  bool bannerDisplayed_ = false;
  bool bannerImpressed_ = false;
  bool bannerShownToPresenter_ = false;
  double adSeconds_ = kDefaultAdSeconds;
  AdPresenter presenter_;
  std::function<void(bool)> bannerPresenter_;
  std::optional<AdScreenControl> screen_;
  std::vector<std::string> calls_;
  int pending_ = 0;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace ads
