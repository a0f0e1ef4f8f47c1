#pragma once

#include <functional>
#include <memory>
#include <string>

namespace device {
class ReplyQueue;
}

namespace ads {

// What a full-screen ad is, as the player sees it.
enum class AdScreenKind { kInterstitial, kRewardedVideo, kAppOpen };

struct AdScreen {
  AdScreenKind kind = AdScreenKind::kInterstitial;
  // The placement the game asked with ("Video_NextLevel"); an app-open ad
  // has none.
  std::string placement;
  // How long the ad plays; a rewarded ad earns its reward at the end.
  double seconds = 0;
};

// The hand of whoever shows a full-screen ad (the window's popup, or the
// viewer that watches it to the end): it tells the ad network that the ad has
// played to its end and that it was closed. Each happens at most once, and
// nothing happens once the network is gone. A rewarded ad closed before its
// end earns nothing; Reward after Close is ignored.
class AdScreenControl {
 public:
  struct State {
    std::function<void()> onReward;
    std::function<void()> onClose;
    bool rewarded = false;
    bool closed = false;
  };

  AdScreenControl() = default;
  explicit AdScreenControl(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void Reward() const;
  void Close() const;
  bool open() const { return state_ && !state_->closed; }
  bool rewarded() const { return state_ && state_->rewarded; }

 private:
  std::shared_ptr<State> state_;
};

// Shows a full-screen ad. The window installs one that opens a popup over
// everything; without one the ad is watched to its end (see WatchToTheEnd).
using AdPresenter = std::function<void(const AdScreen& screen, AdScreenControl control)>;

// The viewer of a run with no window: after the ad's seconds of real time,
// counted on the queue, the ad plays to its end (Reward) and is closed.
void WatchToTheEnd(device::ReplyQueue& replies, const AdScreen& screen, AdScreenControl control);

}  // namespace ads
