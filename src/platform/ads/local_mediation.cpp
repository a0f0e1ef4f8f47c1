/*
 * Acts as the ad mediation of a local run: it takes load and show calls, decides their outcome
 * itself and reports it through the events_ subject. Calls pass through WhenStarted, which holds
 * loads while a start is under way, and Answer, which delays each result by the knobs' latency.
 * Each ad unit keeps loading and ready flags; a load sets ready, and showing a full-screen ad uses
 * it up. Present hands such an ad to the presenter or to WatchToTheEnd, and closing it raises the
 * closed event. Rewarded videos reload by themselves, while banners and interstitials wait for the
 * caller.
 */
#include "platform/ads/local_mediation.h"

#include <algorithm>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"

namespace ads {
namespace {

using engine::Log;

struct MediationSlot {
  explicit MediationSlot(engine::Engine&) {}
  std::unique_ptr<Mediation> mediation;
};

AdError NetworkError() { return {ad_error::kNetwork, "the network cannot be reached"}; }

}  // namespace

std::string_view AdUnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::kBanner: return "banner";
    case AdUnit::kInterstitial: return "interstitial";
    case AdUnit::kRewardedVideo: return "rewarded_video";
  }
  return "?";
}

std::string_view MediationEventName(MediationEventKind kind) {
  switch (kind) {
    case MediationEventKind::kInterstitialReady: return "InterstitialReady";
    case MediationEventKind::kInterstitialLoadFailed: return "InterstitialLoadFailed";
    case MediationEventKind::kInterstitialOpened: return "InterstitialOpened";
    case MediationEventKind::kInterstitialClicked: return "InterstitialClicked";
    case MediationEventKind::kInterstitialShowSucceeded: return "InterstitialShowSucceeded";
    case MediationEventKind::kInterstitialShowFailed: return "InterstitialShowFailed";
    case MediationEventKind::kInterstitialClosed: return "InterstitialClosed";
    case MediationEventKind::kRewardedOpened: return "RewardedOpened";
    case MediationEventKind::kRewardedClosed: return "RewardedClosed";
    case MediationEventKind::kRewardedAvailable: return "RewardedAvailable";
    case MediationEventKind::kRewardedUnavailable: return "RewardedUnavailable";
    case MediationEventKind::kRewardedClicked: return "RewardedClicked";
    case MediationEventKind::kRewardedRewarded: return "RewardedRewarded";
    case MediationEventKind::kRewardedShowFailed: return "RewardedShowFailed";
    case MediationEventKind::kBannerLoaded: return "BannerLoaded";
    case MediationEventKind::kBannerLoadFailed: return "BannerLoadFailed";
    case MediationEventKind::kBannerClicked: return "BannerClicked";
    case MediationEventKind::kBannerScreenPresented: return "BannerScreenPresented";
    case MediationEventKind::kBannerScreenDismissed: return "BannerScreenDismissed";
    case MediationEventKind::kBannerLeftApplication: return "BannerLeftApplication";
    case MediationEventKind::kImpressionDataReady: return "ImpressionDataReady";
  }
  return "?";
}

Mediation& Mediation::Of(engine::Engine& engine) {
  MediationSlot& slot = engine.Extension<MediationSlot>();
  // Built on first use only, so a mediation installed earlier keeps the local one from being made.
  if (!slot.mediation) slot.mediation = std::make_unique<LocalMediation>(engine);
  return *slot.mediation;
}

void Mediation::Install(engine::Engine& engine, std::unique_ptr<Mediation> mediation) {
  engine.Extension<MediationSlot>().mediation = std::move(mediation);
}

LocalMediation::LocalMediation(engine::Engine& engine) : engine_(engine), replies_(engine.scheduler()) {
  // Of the order of what each unit earns per impression.
  Slot(AdUnit::kBanner).revenue = 0.0004;
  Slot(AdUnit::kInterstitial).revenue = 0.006;
  Slot(AdUnit::kRewardedVideo).revenue = 0.011;
}

// alive_ is the last member declared and so the first destroyed: a late answer or close finds the
// token expired before the other members go.
LocalMediation::~LocalMediation() = default;

LocalMediation& LocalMediation::InstallOn(engine::Engine& engine) {
  auto mediation = std::make_unique<LocalMediation>(engine);
  LocalMediation& ref = *mediation;
  Install(engine, std::move(mediation));
  return ref;
}

LocalMediation* LocalMediation::Find(engine::Engine& engine) {
  return dynamic_cast<LocalMediation*>(&Mediation::Of(engine));
}

int LocalMediation::CallCount(std::string_view call) const {
  // Matches the whole recorded text: "ShowInterstitial" does not count
  // "ShowInterstitial(Video_Replay)".
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

std::optional<AdScreenControl> LocalMediation::screen() const {
  if (screen_ && screen_->open()) return screen_;
  return std::nullopt;
}

// The common path for delayed results. The wait is the latency plus extraSeconds, and pending_
// counts the answers still queued.
void LocalMediation::Answer(std::function<void()> answer, double extraSeconds) {
  ++pending_;
  std::weak_ptr<const bool> alive = alive_;
  replies_.After(knobs_.latency() + extraSeconds, [this, alive, answer = std::move(answer)] {
    if (!alive.lock()) return;
    // Lowered before the answer runs, so an answer that queues another leaves the count at one,
    // not two.
    --pending_;
    answer();
  });
}

bool LocalMediation::Offline() const { return knobs_.offline() || !device::Device::Of(engine_).isOnline(); }

// Subscribers run inside this call, so callers update their flags first; a handler may call
// straight back into the mediation.
void LocalMediation::Raise(MediationEventKind kind, std::string placement, std::optional<AdError> error) {
  MediationEvent event;
  event.kind = kind;
  event.placement = std::move(placement);
  event.error = std::move(error);
  events_.OnNext(event);
}

// Only notifies: a ready event sent this way does not make an ad ready.
void LocalMediation::Emit(MediationEvent event) { events_.OnNext(event); }

void LocalMediation::SetConsent(bool consent) {
  Record(consent ? "SetConsent(true)" : "SetConsent(false)");
  consent_ = consent;
}

void LocalMediation::SetMetaData(std::string key, std::string value) {
  // Recorded first, since the next line moves both strings away. A repeated key keeps its latest
  // value.
  Record("SetMetaData(" + key + "=" + value + ")");
  metaData_[std::move(key)] = std::move(value);
}

void LocalMediation::ShouldTrackNetworkState(bool track) {
  Record(track ? "ShouldTrackNetworkState(true)" : "ShouldTrackNetworkState(false)");
  trackNetwork_ = track;
}

void LocalMediation::Init(std::string appKey, std::vector<AdUnit> units, std::function<void()> initialized) {
  std::string names;
  // The units serve only the record, joined as "banner,interstitial"; they do not limit which
  // units can load.
  for (AdUnit unit : units) names += (names.empty() ? "" : ",") + std::string(AdUnitName(unit));
  Record("Init(" + names + ")");
  ++initCalls_;
  // A failed start returns to kIdle, so Init may be called again after it. Ignored calls are still
  // counted and recorded.
  if (state_ != State::kIdle) {
    Log::Warning("Ad mediation: already started; Init ignored");
    return;
  }
  appKey_ = std::move(appKey);
  initialized_ = std::move(initialized);
  Start();
}

void LocalMediation::Start() {
  // Set before the answer is queued, so that loads asked for in the meantime are held instead of
  // failing.
  state_ = State::kStarting;
  Answer([this] {
    std::optional<AdError> failure;
    // Set again only when the network is the cause. A scripted failure or an empty key leaves it
    // false, and WhenStarted then does not retry the start.
    startFailedOffline_ = false;
    if (auto scripted = knobs_.TakeNextFailure()) {
      failure = AdError{scripted->code, scripted->message};
    } else if (Offline()) {
      failure = NetworkError();
      startFailedOffline_ = true;
    } else if (appKey_.empty()) {
      failure = AdError{ad_error::kNotStarted, "no app key"};
    }
    // Taken out before any callback runs: a handler may ask for a new load and so add to
    // heldLoads_, which must not change under the loops below. The clear gives the moved-from
    // vector a known state.
    auto held = std::move(heldLoads_);
    heldLoads_.clear();
    if (failure) {
      state_ = State::kIdle;
      Log::Warning("Ad mediation: start failed: " + failure->message);
      // The state is already idle here, so a handler that loads again goes through WhenStarted's
      // idle path.
      for (auto& load : held) load.second(*failure);
      return;
    }
    state_ = State::kReady;
    Log::Info(Log::Line("Ad mediation: started (consent ", consent_.value_or(false) ? "given" : "not given", ")"));
    // Runs in the ready state and before the held loads, so loads it asks for are queued ahead of
    // them. It is kept, not consumed, so a start retried after an offline failure also reports.
    if (initialized_) initialized_();
    for (auto& load : held) load.first();
    LoadRewarded();
  });
}

void LocalMediation::WhenStarted(std::function<void()> load, std::function<void(AdError)> fail) {
  switch (state_) {
    case State::kReady:
      // Runs within the caller's own call; the delay comes from the Answer inside the load.
      load();
      return;
    case State::kStarting:
      heldLoads_.emplace_back(std::move(load), std::move(fail));
      return;
    case State::kIdle:
      break;
  }
  // A start that failed for the network is tried again once it is back.
  if (!appKey_.empty() && startFailedOffline_ && trackNetwork_ && !Offline()) {
    heldLoads_.emplace_back(std::move(load), std::move(fail));
    Start();
    return;
  }
  // The first matching reason wins: no key, then the network, then a start that failed otherwise.
  // The failure is delayed as well, so the unit stays marked as loading until it arrives.
  const AdError error = appKey_.empty() ? AdError{ad_error::kNotStarted, "the mediation has not been started"}
                        : Offline()     ? NetworkError()
                                        : AdError{ad_error::kNotStarted, "the mediation did not start"};
  Answer([fail = std::move(fail), error] { fail(error); });
}

std::optional<AdError> LocalMediation::LoadFailure(AdUnit unit) {
  // Uses up the scripted failure, so a load must ask just once, when its answer runs. It comes
  // before the network and fill checks.
  if (auto scripted = knobs_.TakeNextFailure()) return AdError{scripted->code, scripted->message};
  if (Offline()) return NetworkError();
  if (!Slot(unit).fill) return AdError{ad_error::kNoFill, "no fill"};
  return std::nullopt;
}

void LocalMediation::SetFill(AdUnit unit, bool fill) {
  UnitState& slot = Slot(unit);
  slot.fill = fill;
  if (!fill) {
    // Drops the loaded ad too; a banner on display must then be taken down through its presenter.
    slot.ready = false;
    if (unit == AdUnit::kBanner) ShowBannerView();
    return;
  }
  // Needed because LoadRewarded stops retrying while the fill is off. A retry still queued from
  // before does no harm: it finds the unit loading or ready and returns.
  if (unit == AdUnit::kRewardedVideo && state_ == State::kReady) LoadRewarded();
}

void LocalMediation::LoadBanner(BannerSize, BannerPosition position) {
  Record(position == BannerPosition::kBottom ? "LoadBanner(bottom)" : "LoadBanner(top)");
  // One load at a time: a second call is recorded but gets no event of its own. The flag also
  // covers the wait for a start.
  if (banner_.loading) return;
  banner_.loading = true;
  WhenStarted(
      [this] {
        Answer([this] {
          banner_.loading = false;
          if (auto failure = LoadFailure(AdUnit::kBanner)) {
            // ready is left alone, so a failed reload keeps a banner loaded earlier.
            Raise(MediationEventKind::kBannerLoadFailed, {}, failure);
            return;
          }
          banner_.ready = true;
          // Each loaded banner earns its own impression, even when it replaces one already on
          // display.
          bannerImpressed_ = false;
          Raise(MediationEventKind::kBannerLoaded);
          ShowBannerView();
        });
      },
      [this](AdError error) {
        banner_.loading = false;
        Raise(MediationEventKind::kBannerLoadFailed, {}, error);
      });
}

void LocalMediation::DisplayBanner() {
  Record("DisplayBanner");
  bannerDisplayed_ = true;
  ShowBannerView();
}

void LocalMediation::HideBanner() {
  Record("HideBanner");
  bannerDisplayed_ = false;
  ShowBannerView();
}

void LocalMediation::SetBannerPresenter(std::function<void(bool)> presenter) {
  bannerPresenter_ = std::move(presenter);
  // A new presenter is told false first, and the reset flag makes ShowBannerView tell it true if a
  // banner is up.
  bannerShownToPresenter_ = false;
  if (bannerPresenter_) bannerPresenter_(false);
  ShowBannerView();
}

// Brings the presenter and the impression in line with bannerVisible(). It is called after each
// change to the ready or displayed flag, and repeated calls change nothing.
void LocalMediation::ShowBannerView() {
  const bool visible = bannerVisible();
  if (visible && !bannerImpressed_) {
    // Marked when queued, not when reported, so hiding and showing the banner in between does not
    // count it twice.
    bannerImpressed_ = true;
    Answer([this] { Impression(AdUnit::kBanner); });
  }
  if (visible == bannerShownToPresenter_) return;
  // Stored before the presenter is called, so a call back into this method sees the new state and
  // stops.
  bannerShownToPresenter_ = visible;
  if (bannerPresenter_) bannerPresenter_(visible);
}

void LocalMediation::LoadInterstitial() {
  Record("LoadInterstitial");
  // An ad still waiting to be shown is kept, and the call raises no event.
  if (interstitial_.loading || interstitial_.ready) return;
  interstitial_.loading = true;
  WhenStarted(
      [this] {
        // A load held during a start waits twice: once for the start, then once more for this
        // answer.
        Answer([this] {
          interstitial_.loading = false;
          if (auto failure = LoadFailure(AdUnit::kInterstitial)) {
            Raise(MediationEventKind::kInterstitialLoadFailed, {}, failure);
            return;
          }
          interstitial_.ready = true;
          Raise(MediationEventKind::kInterstitialReady);
        });
      },
      [this](AdError error) {
        interstitial_.loading = false;
        Raise(MediationEventKind::kInterstitialLoadFailed, {}, error);
      });
}

void LocalMediation::LoadRewarded() {
  // Called from several places, including queued retries, so it must tolerate calls that have
  // nothing to do.
  if (rewarded_.loading || rewarded_.ready || state_ != State::kReady) return;
  rewarded_.loading = true;
  Answer([this] {
    rewarded_.loading = false;
    // Reports the unit as unavailable, then retries while its fill is on. With a latency of 0.5 s,
    // the retry begins about 10.5 s after the failure and its result comes at about 11 s.
    if (auto failure = LoadFailure(AdUnit::kRewardedVideo)) {
      Raise(MediationEventKind::kRewardedUnavailable, {}, failure);
      // The service keeps trying by itself.
      if (rewarded_.fill) Answer([this] { LoadRewarded(); }, kRewardedRetrySeconds);
      return;
    }
    rewarded_.ready = true;
    Raise(MediationEventKind::kRewardedAvailable);
  });
}

void LocalMediation::ShowInterstitial(std::string placement) {
  Record("ShowInterstitial(" + placement + ")");
  // Settled at the call: of two shows in a row, the first takes the ad and the second fails as not
  // ready. While another full-screen ad is open the show also fails, but the loaded ad is kept.
  const bool loaded = interstitial_.ready && !screen();
  if (loaded) interstitial_.ready = false;
  Answer([this, loaded, placement = std::move(placement)] {
    std::optional<AdError> failure;
    if (!loaded) {
      failure = AdError{ad_error::kNotReady, "no interstitial is loaded"};
    } else if (auto scripted = knobs_.TakeNextFailure()) {
      // The ad was already taken above, so after this failure the caller has to load a new one.
      failure = AdError{scripted->code, scripted->message};
    }
    if (failure) {
      Raise(MediationEventKind::kInterstitialShowFailed, placement, failure);
      return;
    }
    // Subscribers see opened, show succeeded and the impression data in this order, before the
    // presenter gets the ad.
    Raise(MediationEventKind::kInterstitialOpened, placement);
    Raise(MediationEventKind::kInterstitialShowSucceeded, placement);
    Impression(AdUnit::kInterstitial);
    Present(AdScreenKind::kInterstitial, placement);
  });
}

void LocalMediation::ShowRewardedVideo(std::string placement) {
  Record("ShowRewardedVideo(" + placement + ")");
  const bool loaded = rewarded_.ready && !screen();
  if (loaded) rewarded_.ready = false;
  Answer([this, loaded, placement = std::move(placement)] {
    std::optional<AdError> failure;
    if (!loaded) {
      failure = AdError{ad_error::kNotReady, "no rewarded video is loaded"};
    } else if (auto scripted = knobs_.TakeNextFailure()) {
      failure = AdError{scripted->code, scripted->message};
    }
    if (failure) {
      Raise(MediationEventKind::kRewardedShowFailed, placement, failure);
      // Replaces the ad that a failed show used up. If the show was refused because another ad was
      // open, the loaded one is still ready and this returns at once.
      LoadRewarded();
      return;
    }
    Raise(MediationEventKind::kRewardedOpened, placement);
    Impression(AdUnit::kRewardedVideo);
    Present(AdScreenKind::kRewardedVideo, placement);
  });
}

// Builds the control whose callbacks turn the viewer's Reward and Close into events. When watched
// to the end, a rewarded video raises rewarded and then closed.
void LocalMediation::Present(AdScreenKind kind, std::string placement) {
  auto state = std::make_shared<AdScreenControl::State>();
  std::weak_ptr<const bool> alive = alive_;
  const bool rewarded = kind == AdScreenKind::kRewardedVideo;
  state->onReward = [this, alive, rewarded, placement] {
    // WatchToTheEnd calls Reward for an interstitial too, so the kind must be checked here.
    if (rewarded && alive.lock()) Raise(MediationEventKind::kRewardedRewarded, placement);
  };
  state->onClose = [this, alive, rewarded, placement] {
    if (!alive.lock()) return;
    // Cleared before the closed event, so a handler can show the next ad from within it; an open
    // screen would make that show fail.
    screen_.reset();
    if (rewarded) {
      Raise(MediationEventKind::kRewardedClosed, placement);
      // The next video starts loading only after the closed event, so closed comes before
      // available.
      LoadRewarded();
    } else {
      Raise(MediationEventKind::kInterstitialClosed, placement);
    }
  };
  AdScreenControl control(state);
  // Stored before the presenter runs: one that closes at once then has its entry cleared by
  // onClose.
  screen_ = control;
  // The placement is moved only now, after both callbacks have copied it.
  const AdScreen screen{kind, std::move(placement), adSeconds_};
  if (presenter_) {
    presenter_(screen, control);
  } else {
    WatchToTheEnd(replies_, screen, control);
  }
}

void LocalMediation::Impression(AdUnit unit) {
  MediationEvent event;
  event.kind = MediationEventKind::kImpressionDataReady;
  ImpressionData data;
  // May be unset through SetImpressionRevenue; the event then goes out without a revenue.
  data.revenue = Slot(unit).revenue;
  data.adNetwork = kAdNetwork;
  data.instanceName = "local_" + std::string(AdUnitName(unit));
  data.adUnit = std::string(AdUnitName(unit));
  data.country = "US";
  event.impression = std::move(data);
  events_.OnNext(event);
}

void LocalMediation::ValidateIntegration() {
  Record("ValidateIntegration");
  Log::Info("Ad mediation: integration check: the local service needs no adapters");
}

void LocalMediation::OnApplicationPause(bool paused) {
  // Only recorded: pausing does not hold back queued answers.
  Record(paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)");
}

}  // namespace ads
