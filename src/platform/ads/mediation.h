#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/reactive/reactive.h"

namespace engine {
class Engine;
}

namespace ads {

// The ad units the mediation serves.
enum class AdUnit { kBanner, kInterstitial, kRewardedVideo };
std::string_view AdUnitName(AdUnit unit);  // "banner", "interstitial", "rewarded_video"

enum class BannerSize { kStandard };
enum class BannerPosition { kTop, kBottom };

// Why a load or a show failed.
struct AdError {
  int code = 0;
  std::string message;
};
namespace ad_error {
inline constexpr int kInternal = 500;
inline constexpr int kNoFill = 509;
inline constexpr int kNetwork = 520;
inline constexpr int kNotReady = 524;  // shown with none loaded
inline constexpr int kNotStarted = 600;
}  // namespace ad_error

// One paid impression, as the mediation reports it. The revenue is in US
// dollars and may be missing.
struct ImpressionData {
  std::optional<double> revenue;
  std::string adNetwork;
  std::string instanceName;
  std::string adUnit;  // "banner", "interstitial", "rewarded_video"
  std::string country;
};

// The 21 events the mediation reports, in the order its listeners are
// usually written.
enum class MediationEventKind {
  kInterstitialReady,
  kInterstitialLoadFailed,
  kInterstitialOpened,
  kInterstitialClicked,
  kInterstitialShowSucceeded,
  kInterstitialShowFailed,
  kInterstitialClosed,
  kRewardedOpened,
  kRewardedClosed,
  kRewardedAvailable,
  kRewardedUnavailable,
  kRewardedClicked,
  kRewardedRewarded,
  kRewardedShowFailed,
  kBannerLoaded,
  kBannerLoadFailed,
  kBannerClicked,
  kBannerScreenPresented,
  kBannerScreenDismissed,
  kBannerLeftApplication,
  kImpressionDataReady,
};
inline constexpr int kMediationEventCount = 21;
std::string_view MediationEventName(MediationEventKind kind);

struct MediationEvent {
  MediationEventKind kind = MediationEventKind::kInterstitialReady;
  // Shows: the placement the game asked with.
  std::string placement;
  // Failures.
  std::optional<AdError> error;
  // kImpressionDataReady: the record, which may be missing.
  std::optional<ImpressionData> impression;
};

// The ad-mediation service: banner, interstitial and rewarded ads, and the
// impressions they earn.
//
// Access: one per engine, `Mediation::Of(engine)`, made on first use (the
// local service) and destroyed with the engine; tests and the window put
// another in its place with `Install`. Main thread only; every event arrives
// on the main thread, later than the call that caused it.
class Mediation {
 public:
  virtual ~Mediation() = default;

  // Before Init: the player's consent to personalised ads, and metadata
  // ("is_child_directed" = "false").
  virtual void SetConsent(bool consent) = 0;
  virtual void SetMetaData(std::string key, std::string value) = 0;
  // With tracking on, the service notices the network coming back.
  virtual void ShouldTrackNetworkState(bool track) = 0;
  // Starts the service with the app's key for these units; `initialized`
  // (may be empty) runs once it is ready. Loads asked before then wait for
  // the start. A second Init while one is under way or done is ignored.
  virtual void Init(std::string appKey, std::vector<AdUnit> units, std::function<void()> initialized) = 0;
  virtual bool isInitialized() const = 0;

  // The banner: a load reports kBannerLoaded or kBannerLoadFailed; a loaded
  // banner shows while displayed.
  virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
  virtual void DisplayBanner() = 0;
  virtual void HideBanner() = 0;

  // Interstitials: one is loaded at a time; a load reports kInterstitialReady
  // or kInterstitialLoadFailed. A show uses up the loaded one.
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() const = 0;
  virtual void ShowInterstitial(std::string placement) = 0;

  // Rewarded videos are kept loaded by the service itself.
  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo(std::string placement) = 0;

  // Writes what the integration check finds to the log.
  virtual void ValidateIntegration() = 0;
  virtual void OnApplicationPause(bool paused) = 0;

  virtual engine::Subject<MediationEvent>& events() = 0;

  static Mediation& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<Mediation> mediation);
};

}  // namespace ads
