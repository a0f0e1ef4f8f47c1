#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace ads {

// The ad-quality companion of the mediation: it is started with the same app
// key and is told the revenue of each impression.
enum class AdQualityLogLevel { kNone, kError, kWarning, kInfo, kVerbose };
enum class AdQualityInitError { kIllegalAppKey, kConnectionFailed, kAlreadyInitialized, kException };
std::string_view AdQualityInitErrorName(AdQualityInitError error);

struct AdQualityConfig {
  AdQualityLogLevel logLevel = AdQualityLogLevel::kInfo;
};

// Told once how the start went, on the main thread.
class AdQualityInitCallback {
 public:
  virtual ~AdQualityInitCallback() = default;
  virtual void OnAdQualitySdkInitSuccess() = 0;
  virtual void OnAdQualitySdkInitFailed(AdQualityInitError error, std::string_view message) = 0;
};

enum class AdQualityAdType { kUndefined, kRewardedVideo, kInterstitial, kBanner };
enum class AdQualityMediationNetwork { kUnknown, kSelfMediated };

struct AdQualityRevenue {
  AdQualityMediationNetwork mediationNetwork = AdQualityMediationNetwork::kUnknown;
  AdQualityAdType adType = AdQualityAdType::kUndefined;
  double revenue = 0;
};

// Access: one per engine, `AdQuality::Of(engine)` (the local one, made on
// first use, destroyed with the engine); tests put another in its place with
// `Install`. Main thread only.
class AdQuality {
 public:
  virtual ~AdQuality() = default;

  virtual void Initialize(std::string appKey, AdQualityConfig config, std::shared_ptr<AdQualityInitCallback> callback) = 0;
  // Revenue reported before the start is kept for it.
  virtual void SendCustomMediationRevenue(AdQualityRevenue revenue) = 0;

  static AdQuality& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<AdQuality> service);
};

}  // namespace ads
