/*
 * Keeps the state of one timed offer in the preference store, and decides from it when the offer
 * starts, ends, counts as bought or may open its popup. StartActive, CheckPurchased, CheckEndSale
 * and ResetPack move the activated and purchased flags, while GetRemainTime and CheckShowHome
 * measure stored dates against the unbiased clock. The methods are const because they leave the
 * table row untouched: the state is keyed by pack name, so rows naming the same pack share it.
 */
#include "economy/offers/sale_pack_data_model.h"

#include <algorithm>

#include "platform/engine/core/engine.h"
#include "platform/engine/storage/prefs.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"
#include "shell/remote_config/remote_config_controller.h"

namespace economy {
namespace {

using device::DateTime;
using shell::WriteMode;

// These prefixes are part of the saved data: with one changed, a bought pack would read as not
// bought and its purchase count would restart at 0.
constexpr std::string_view kActivated = "IS_PACK_ACTIVATED_";
constexpr std::string_view kPurchased = "IS_PACK_PURCHASED_";
constexpr std::string_view kNumOfPurchased = "NUM_OF_PURCHASED_";
constexpr std::string_view kLastTimeActive = "LAST_TIME_PACK_ACTIVE_";
constexpr std::string_view kLastTimeShowHome = "LAST_TIME_PACK_SHOW_HOME_";
constexpr int64_t kSecondsPerHour = 3600;

std::string Key(std::string_view prefix, const SalePackDataModel& pack) { return std::string(prefix) + pack.Name(); }

// The stored flags: 0 is true.
bool ReadFlag(std::string_view prefix, const SalePackDataModel& pack) {
  return shell::VersionedPrefs::Current().GetInt(Key(prefix, pack), 1) == 0;
}

void WriteInt(std::string_view prefix, const SalePackDataModel& pack, int value) {
  shell::VersionedPrefs prefs = shell::VersionedPrefs::Current();
  prefs.Write(WriteMode::kRaw, Key(prefix, pack), value);
  prefs.Save();
}

DateTime ReadDate(std::string_view prefix, const SalePackDataModel& pack) {
  shell::VersionedPrefs prefs = shell::VersionedPrefs::Current();
  // The 1 is the age in days given to a missing date, so a popup delay of up to 24 hours has
  // already passed for a pack never shown before.
  return shell::ReadTickDate(prefs, Key(prefix, pack), 1, WriteMode::kRaw, device::UnbiasedClock::Current());
}

void WriteDate(std::string_view prefix, const SalePackDataModel& pack, const DateTime& time) {
  shell::VersionedPrefs prefs = shell::VersionedPrefs::Current();
  shell::WriteTickDate(prefs, Key(prefix, pack), time, WriteMode::kRaw);
  prefs.Save();
}

DateTime Now() { return device::UnbiasedClock::Current().Now(); }

int64_t UnitSeconds(TimeType unit) {
  switch (unit) {
    case TimeType::Minute:
      return 60;
    case TimeType::Hour:
      return kSecondsPerHour;
    case TimeType::Day:
      return 86400;
    case TimeType::Week:
      return 604800;
    // Second, Month and Year end up here, so a life time in one of them leaves no time at all
    // unless saleInDay is set.
    default:
      return 0;
  }
}

}  // namespace

int SalePackDataModel::LevelUnlock() const {
  return shell::RemoteConfigController::GetIntConfig("level_unlock_sale_pack_" + Name(), levelUnlockDefault);
}

int64_t SalePackDataModel::DelayShowSeconds() const {
  const int hours = shell::RemoteConfigController::GetIntConfig("time_delay_show_popup_sale_pack_" + Name(),
                                                                 delayShowInDay);
  // A remote number of hours times 3600 leaves 32 bits past about 68 years;
  // no delay means more than a year, so longer ones are cut to that.
  return static_cast<int64_t>(std::clamp(hours, 0, kMaxDelayHours)) * kSecondsPerHour;
}

bool SalePackDataModel::IsActivated() const { return ReadFlag(kActivated, *this); }
void SalePackDataModel::SetIsActivated(bool value) const { WriteInt(kActivated, *this, value ? 0 : 1); }
bool SalePackDataModel::IsPurchased() const { return ReadFlag(kPurchased, *this); }
void SalePackDataModel::SetIsPurchased(bool value) const { WriteInt(kPurchased, *this, value ? 0 : 1); }

int SalePackDataModel::NumOfPurchased() const {
  return shell::VersionedPrefs::Current().GetInt(Key(kNumOfPurchased, *this), 0);
}
void SalePackDataModel::SetNumOfPurchased(int value) const { WriteInt(kNumOfPurchased, *this, value); }

DateTime SalePackDataModel::LastTimeActive() const { return ReadDate(kLastTimeActive, *this); }
void SalePackDataModel::SetLastTimeActive(const DateTime& time) const { WriteDate(kLastTimeActive, *this, time); }
DateTime SalePackDataModel::LastTimeShowHome() const { return ReadDate(kLastTimeShowHome, *this); }
void SalePackDataModel::SetLastTimeShowHome(const DateTime& time) const { WriteDate(kLastTimeShowHome, *this, time); }

int64_t SalePackDataModel::CalculateTimeLife() const {
  // In 64 bits: a designer's life time of weeks times 604800 passes 32 bits
  // from 3551 weeks on.
  return static_cast<int64_t>(timeLife) * UnitSeconds(timeLifeType);
}

int64_t SalePackDataModel::GetRemainTime() const {
  const DateTime now = Now();
  if (saleInDay) return shell::TimeManager::TimeLeftPassTheDay(now);
  // With a life time of 2 hours, 30 minutes after the start this is 7200 - 1800 = 5400, and after
  // 3 hours 7200 - 10800 = -3600. The result is not cut at 0, as CheckEndSale takes 0 or less as
  // over.
  return CalculateTimeLife() - shell::TimeManager::CaculateTime(LastTimeActive(), now);
}

std::string SalePackDataModel::GetRemainTimeFormat(int64_t seconds) { return shell::TimeManager::ShowTime3(seconds); }

void SalePackDataModel::CheckEndSale(int64_t remainSeconds) const {
  // The activated test makes the end happen once: a countdown that keeps reporting 0 finds the
  // flag cleared and returns here.
  if (typeSale == TypeSale::Config || remainSeconds > 0 || !IsActivated()) return;
  engine::Prefs::Group group(engine::Engine::Current().prefs());
  SetIsActivated(false);
  if (typePackIAP == TypePackIAP::StarterPack) shell::UseProfile::Current().SetStarterPackIsCompleted(true);
}

void SalePackDataModel::CheckPurchased() const {
  engine::Prefs::Group group(engine::Engine::Current().prefs());
  if (buyMany) {
    // With buyTimes 3, the purchases that bring the count to 1 and 2 return below, and the one
    // that brings it to 3 sets the flag.
    const int count = NumOfPurchased() + 1;
    SetNumOfPurchased(count);
    // Reached, not only equal: a count carried past buyTimes (the daily
    // reset clears the flag but not the count) still completes the offer.
    if (count < buyTimes) return;
  }
  SetIsPurchased(true);
}

// The dates and the purchase count stay as they are; clearing the activated flag is what lets the
// next StartActive stamp a new start.
void SalePackDataModel::ResetPack() const {
  if (typeSale == TypeSale::Config) return;
  engine::Prefs::Group group(engine::Engine::Current().prefs());
  if (typePackIAP == TypePackIAP::BigRemoveAdsPack) {
    shell::UseProfile::Current().SetNumberOfAdsInDay(0);
    shell::UseProfile::NumberOfAdsInPlay() = 0;
  }
  SetIsPurchased(false);
  SetIsActivated(false);
}

void SalePackDataModel::StartActive() const {
  // Without this return, repeated checks would keep moving the start to now and the offer would
  // not run out.
  if (IsActivated()) return;
  engine::Prefs::Group group(engine::Engine::Current().prefs());
  const DateTime now = Now();
  SetLastTimeActive(now);
  SetLastTimeShowHome(now);
  SetIsActivated(true);
}

bool SalePackDataModel::CheckShowHome() const {
  const DateTime now = Now();
  // The comparison is strict, so the popup may open at exactly the delay: 24 hours gives 86400 <
  // 86400, which is false. A refusal does not restart the delay, otherwise frequent checks would
  // keep pushing the popup back.
  if (shell::TimeManager::CaculateTime(LastTimeShowHome(), now) < DelayShowSeconds()) return false;
  SetLastTimeShowHome(now);
  return true;
}

void SalePackDataModel::SetTimeShowHomeNow() const { SetLastTimeShowHome(Now()); }

}  // namespace economy
