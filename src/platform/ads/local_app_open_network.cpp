/*
 * Loads and shows app-open ads for a local run, answering through delayed replies on the network's
 * queue. A load hands its caller an ad, which the network itself tracks only weakly. Showing that
 * ad queues a second reply, which raises the opening events and passes an AdScreenControl to the
 * presenter or to WatchToTheEnd; closing the control raises the closed event. Ads and controls can
 * outlive the network, so they hold a weak alive_ token and test it before touching the network.
 */
#include "platform/ads/local_app_open_network.h"

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"

namespace ads {
namespace {

struct AppOpenSlot {
  explicit AppOpenSlot(engine::Engine&) {}
  std::unique_ptr<AppOpenNetwork> network;
};

}  // namespace

AppOpenNetwork& AppOpenNetwork::Of(engine::Engine& engine) {
  AppOpenSlot& slot = engine.Extension<AppOpenSlot>();
  if (!slot.network) slot.network = std::make_unique<LocalAppOpenNetwork>(engine);
  return *slot.network;
}

void AppOpenNetwork::Install(engine::Engine& engine, std::unique_ptr<AppOpenNetwork> network) {
  engine.Extension<AppOpenSlot>().network = std::move(network);
}

// An ad reaches its network only while the network lives.
class LocalAppOpenNetwork::Ad final : public AppOpenAd, public std::enable_shared_from_this<Ad> {
 public:
  Ad(LocalAppOpenNetwork& network, std::weak_ptr<const bool> alive) : network_(network), alive_(std::move(alive)) {}

  bool CanShowAd() const override { return !shown_ && !destroyed_ && !stale_; }

  void Show() override {
    // With the network gone, the call ends silently: no failed event is raised.
    if (!alive_.lock()) return;
    LocalAppOpenNetwork& network = network_;
    // Judged before shown_ is set, or the first show would refuse itself. A second Show before the
    // first reply gets false here and ends in a not-ready failure.
    const bool usable = CanShowAd();
    shown_ = true;
    std::weak_ptr<Ad> self = weak_from_this();
    network.replies_.After(network.knobs_.latency(), [&network, self, usable] {
      // The reply does not keep the ad alive: if its owner drops it first, nothing is raised and
      // the show is not counted.
      std::shared_ptr<Ad> ad = self.lock();
      if (!ad) return;
      if (!usable) {
        ad->onAdFullScreenContentFailed().OnNext({ad_error::kNotReady, "the ad cannot be shown"});
        return;
      }
      // Taken only for a usable ad, so a refused show leaves the scripted failure for the next
      // call. The ad is spent either way, since shown_ stays true.
      if (auto failure = network.knobs_.TakeNextFailure()) {
        ad->onAdFullScreenContentFailed().OnNext({failure->code, failure->message});
        return;
      }
      ++network.shows_;
      ad->onAdFullScreenContentOpened().OnNext({});
      ad->onAdImpressionRecorded().OnNext({});
      ad->onAdPaid().OnNext({kValueMicros, "USD"});
      // onReward stays empty: an app-open ad earns nothing, and Reward then only sets its flag.
      auto state = std::make_shared<AdScreenControl::State>();
      std::weak_ptr<const bool> alive = ad->alive_;
      state->onClose = [&network, alive, self] {
        if (!alive.lock()) return;
        // Cleared before the event, so a subscriber already finds no ad on screen.
        network.screen_.reset();
        if (std::shared_ptr<Ad> closed = self.lock()) closed->onAdFullScreenContentClosed().OnNext({});
      };
      AdScreenControl control(state);
      // Stored before the presenter runs, so that one which closes the ad at once has its onClose
      // clear this entry.
      network.screen_ = control;
      const AdScreen screen{AdScreenKind::kAppOpen, {}, network.adSeconds_};
      if (network.presenter_) {
        network.presenter_(screen, control);
      } else {
        WatchToTheEnd(network.replies_, screen, control);
      }
    });
  }

  void Destroy() override {
    // Repeated calls count once in the network's total.
    if (destroyed_) return;
    destroyed_ = true;
    if (alive_.lock()) ++network_.destroyed_;
  }

  void MakeStale() { stale_ = true; }

 private:
  LocalAppOpenNetwork& network_;
  std::weak_ptr<const bool> alive_;
  bool shown_ = false;
  bool destroyed_ = false;
  bool stale_ = false;
};

LocalAppOpenNetwork::LocalAppOpenNetwork(engine::Engine& engine) : engine_(engine), replies_(engine.scheduler()) {}

LocalAppOpenNetwork::~LocalAppOpenNetwork() = default;

LocalAppOpenNetwork& LocalAppOpenNetwork::InstallOn(engine::Engine& engine) {
  auto network = std::make_unique<LocalAppOpenNetwork>(engine);
  LocalAppOpenNetwork& ref = *network;
  Install(engine, std::move(network));
  return ref;
}

LocalAppOpenNetwork* LocalAppOpenNetwork::Find(engine::Engine& engine) {
  return dynamic_cast<LocalAppOpenNetwork*>(&AppOpenNetwork::Of(engine));
}

std::optional<AdScreenControl> LocalAppOpenNetwork::screen() const {
  if (screen_ && screen_->open()) return screen_;
  return std::nullopt;
}

void LocalAppOpenNetwork::Initialize(std::function<void()> done) {
  ++initializeCalls_;
  replies_.After(knobs_.latency(), [done = std::move(done)] {
    if (done) done();
  });
}

void LocalAppOpenNetwork::LoadAppOpenAd(std::string adUnitId, ScreenOrientation, AdRequest, Loaded loaded) {
  ++loadCalls_;
  lastAdUnitId_ = adUnitId;
  replies_.After(knobs_.latency(), [this, loaded = std::move(loaded)] {
    std::optional<AdError> error;
    // Consumed even when the caller passed no callback; it also comes before the offline and fill
    // checks.
    if (auto failure = knobs_.TakeNextFailure()) {
      error = AdError{failure->code, failure->message};
    } else if (knobs_.offline() || !device::Device::Of(engine_).isOnline()) {
      error = AdError{ad_error::kNetwork, "the network cannot be reached"};
    } else if (!fill_) {
      error = AdError{ad_error::kNoFill, "no fill"};
    }
    if (!loaded) return;
    if (error) {
      loaded(nullptr, error);
      return;
    }
    auto ad = std::make_shared<Ad>(*this, alive_);
    // Forgets ads whose owners have let go, so the list does not grow with each load.
    std::erase_if(loaded_, [](const std::weak_ptr<Ad>& held) { return held.expired(); });
    loaded_.push_back(ad);
    loaded(ad, std::nullopt);
  });
}

// Reaches the ads still held by someone. A show already queued goes on, because its usability was
// settled in Show.
void LocalAppOpenNetwork::MakeLoadedAdsStale() {
  for (const std::weak_ptr<Ad>& held : loaded_) {
    if (std::shared_ptr<Ad> ad = held.lock()) ad->MakeStale();
  }
}

}  // namespace ads
