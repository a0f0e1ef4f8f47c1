#pragma once

#include "economy/offers/pack_base_controller.h"
#include "platform/engine/reactive/reactive.h"

namespace economy {

// The big remove-ads offer, for a player who has seen many interstitials:
// more than 4 today or more than 2 since the app started. It may run any
// number of times (the daily reset clears it and the counts), but never
// for a player whose ads are removed, by whatever pack.
class BigRemoveAdsPackController : public PackBaseController {
 public:
  // The most interstitials today, and in this run, without the offer.
  static constexpr int kAdsInDay = 4;
  static constexpr int kAdsInPlay = 2;

  // Also listens to the scene's purchases (each scene has a bus of its own).
  void Init(PackController& root) override;
  void HandleGetPack() override;
  void CheckActive() override;
  void ShowPopup() override;
  // Ads removed: the pack counts as bought and leaves the list (plainly: the
  // shown pack is not moved on).
  void LoadPack();

 private:
  engine::Subscription purchases_;
};

}  // namespace economy
