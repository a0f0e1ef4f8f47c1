#include "platform/ads/ad_screen.h"

#include "platform/device/reply_queue.h"

namespace ads {

void AdScreenControl::Reward() const {
  if (!state_ || state_->closed || state_->rewarded) return;
  state_->rewarded = true;
  // Moved out first: the call may close the ad (and so reach this state).
  if (auto reward = state_->onReward) reward();
}

void AdScreenControl::Close() const {
  if (!state_ || state_->closed) return;
  state_->closed = true;
  auto close = std::move(state_->onClose);
  state_->onReward = nullptr;
  if (close) close();
}

void WatchToTheEnd(device::ReplyQueue& replies, const AdScreen& screen, AdScreenControl control) {
  replies.After(screen.seconds, [control] {
    control.Reward();
    control.Close();
  });
}

}  // namespace ads
