#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/mediation.h"
#include "platform/engine/reactive/reactive.h"

namespace engine {
class Engine;
}

namespace ads {

// The ad network of the app-open ads, beside the mediation.
enum class ScreenOrientation { kPortrait, kLandscape };
struct AdRequest {};

// What an impression paid: the value in millionths of the currency.
struct AdValue {
  int64_t valueMicros = 0;
  std::string currencyCode;
};

// One loaded app-open ad. It shows once; its events arrive on the main
// thread, later than the call that caused them.
class AppOpenAd {
 public:
  virtual ~AppOpenAd() = default;

  // The network still lets it be shown (not shown yet, not destroyed, not
  // gone stale on its side).
  virtual bool CanShowAd() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;

  engine::Subject<AdValue>& onAdPaid() { return paid_; }
  engine::Subject<engine::Unit>& onAdImpressionRecorded() { return impression_; }
  engine::Subject<engine::Unit>& onAdClicked() { return clicked_; }
  engine::Subject<engine::Unit>& onAdFullScreenContentOpened() { return opened_; }
  engine::Subject<engine::Unit>& onAdFullScreenContentClosed() { return closed_; }
  engine::Subject<AdError>& onAdFullScreenContentFailed() { return failed_; }

 private:
  engine::Subject<AdValue> paid_;
  engine::Subject<engine::Unit> impression_;
  engine::Subject<engine::Unit> clicked_;
  engine::Subject<engine::Unit> opened_;
  engine::Subject<engine::Unit> closed_;
  engine::Subject<AdError> failed_;
};

// Access: one per engine, `AppOpenNetwork::Of(engine)` (the local one, made on
// first use, destroyed with the engine); tests put another in its place with
// `Install`. Main thread only; every callback runs later than its call.
class AppOpenNetwork {
 public:
  using Loaded = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;

  virtual ~AppOpenNetwork() = default;

  virtual void Initialize(std::function<void()> done) = 0;
  // Either an ad or an error.
  virtual void LoadAppOpenAd(std::string adUnitId, ScreenOrientation orientation, AdRequest request,
                             Loaded loaded) = 0;

  static AppOpenNetwork& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<AppOpenNetwork> network);
};

}  // namespace ads
