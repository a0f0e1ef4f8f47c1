#pragma once

#include <cstdint>
#include <string>

#include "economy/offers/sale_pack_types.h"
#include "economy/packs/pack_types.h"
#include "platform/device/unbiased_clock.h"

namespace economy {

// One sale pack: a pack of the pack table put on offer for a limited time by
// its schedule. The fields are the designers' row; the offer's state lives in
// the preference store under the pack's name, raw (never counted by the save
// version) and flushed at every write:
//
//   "IS_PACK_ACTIVATED_" + name   0 = on offer, anything else (or no key) not
//   "IS_PACK_PURCHASED_" + name   0 = bought, anything else (or no key) not
//   "NUM_OF_PURCHASED_" + name    purchases of a pack bought several times
//   "LAST_TIME_PACK_ACTIVE_" + name, "LAST_TIME_PACK_SHOW_HOME_" + name
//                                 tick dates; a missing one is stored as the
//                                 unbiased clock's now minus one day when read
//
// The flags are stored inverted because earlier builds wrote them so. Every
// "now" is the unbiased clock's. Two sale packs are the same offer when their
// pack ids are equal. Main thread only.
struct SalePackDataModel {
  // The picture on the gameplay pack button, and the template shown inside
  // the shop's sale banner.
  std::string icon;
  std::string shopBanner;
  TypePackIAP typePackIAP{};
  TypeSale typeSale = TypeSale::Starter;
  TypeWeekday typeWeekday = TypeWeekday::Even;
  TypeConfigSale typeConfigSale = TypeConfigSale::Halloween;
  // Bought buyTimes times before it counts as bought.
  bool buyMany = false;
  int32_t buyTimes = 0;
  // The offer ends at the next midnight instead of after its life time.
  bool saleInDay = false;
  TimeType timeLifeType = TimeType::Day;
  int32_t timeLife = 0;
  // Hours before the offer's popup may open again (remote value's default).
  int32_t delayShowInDay = 0;
  int32_t levelUnlockDefault = 0;

  // The longest show-again delay a remote value can set, in hours (a year);
  // a negative one counts as none.
  static constexpr int32_t kMaxDelayHours = 8760;

  std::string Name() const { return TypePackIAPName(typePackIAP); }
  bool operator==(const SalePackDataModel& other) const { return typePackIAP == other.typePackIAP; }

  // The level the offer needs (remote "level_unlock_sale_pack_" + name).
  int LevelUnlock() const;
  // The show-again delay in seconds (remote "time_delay_show_popup_sale_pack_"
  // + name, in hours, kept within 0 to kMaxDelayHours).
  int64_t DelayShowSeconds() const;

  bool IsActivated() const;
  void SetIsActivated(bool value) const;
  bool IsPurchased() const;
  void SetIsPurchased(bool value) const;
  int NumOfPurchased() const;
  void SetNumOfPurchased(int value) const;
  int RemainPurchase() const { return buyTimes - NumOfPurchased(); }
  // Reading a missing date stores it (see above).
  device::DateTime LastTimeActive() const;
  void SetLastTimeActive(const device::DateTime& time) const;
  device::DateTime LastTimeShowHome() const;
  void SetLastTimeShowHome(const device::DateTime& time) const;

  // The life time in seconds: Minute, Hour, Day and Week count; any other
  // unit gives 0.
  int64_t CalculateTimeLife() const;
  // Seconds left of the offer; zero or negative once over. A saleInDay
  // offer has the seconds to the next midnight, whatever its state; any
  // other the life time less the seconds since LastTimeActive (which, before
  // StartActive stamps it, is the previous run's start, or one day ago).
  int64_t GetRemainTime() const;
  static std::string GetRemainTimeFormat(int64_t seconds);

  // A countdown that shows this offer reached `remainSeconds`: an activated
  // offer at 0 or less ends (a seasonal one never ends this way), and the
  // starter offer is then completed for good.
  void CheckEndSale(int64_t remainSeconds) const;
  // One purchase was granted: bought at once, or for a pack bought several
  // times once the count reaches buyTimes.
  void CheckPurchased() const;
  // The new-day reset of one pack: not bought, not on offer (a seasonal pack
  // is left alone; the remove-ads pack also clears the interstitial counts).
  void ResetPack() const;
  // Puts the offer on: the first start stamps both dates; an offer already
  // on keeps its start.
  void StartActive() const;
  // Whether the offer's popup may open again now; a yes restarts the delay.
  bool CheckShowHome() const;
  // The popup was opened: the delay starts again.
  void SetTimeShowHomeNow() const;
};

}  // namespace economy
