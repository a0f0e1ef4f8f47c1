#pragma once

#include "economy/offers/pack_base_controller.h"
#include "platform/engine/reactive/reactive.h"

namespace economy {

// The week's offers of skin packs, asked once the starter offer is
// completed. Each day's choice is stored in the profile, with the random
// skins its pack will grant, so it holds for the whole day (also across
// restarts) until the daily reset empties it. A pack is chosen only while
// enough unowned store skins are left for it, and a purchase success takes
// it off the list when too few are left (until the next scene start).
class WeekPackController : public PackBaseController {
 public:
  // The day of the week when Init ran (0 Sunday ... 6 Saturday), of the
  // unbiased clock.
  int todayOfWeek = 0;

  void CheckActive() override;
  void ShowPopup() override;
  // The re-check on every purchase success.
  virtual void LoadPack() = 0;

 protected:
  // Binds the root, reads the day and listens to the scene's purchases.
  void StartDay(PackController& root);
  virtual bool OffersToday() const = 0;

 private:
  engine::Subscription purchases_;
};

// On Sundays: one of the three weekend packs (birds, branches and themes,
// or a treasure of currencies and boosters).
class WeekendPackController : public WeekPackController {
 public:
  void Init(PackController& root) override;
  void HandleGetPack() override;
  void LoadPack() override;

 protected:
  bool OffersToday() const override { return todayOfWeek == 0; }
};

// Monday to Saturday: three bird skins or a branch and a theme on Monday,
// Wednesday and Friday, a skin set on Tuesday, Thursday and Saturday.
class InWeekPackController : public WeekPackController {
 public:
  void Init(PackController& root) override;
  void HandleGetPack() override;
  void LoadPack() override;

 protected:
  bool OffersToday() const override { return todayOfWeek != 0; }
};

}  // namespace economy
