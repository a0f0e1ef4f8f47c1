/*
 * Runs the seasonal sales that a remote record switches on, and builds the records used when the
 * remote has none. For a SeasonalPackController, Init picks the pack, CheckActive tests the
 * player's level and the record, lists the pack and starts its popup, and ShowPopup opens the box.
 * Config reads the record once and then hands out the same copy, so a later remote change does not
 * reach a controller that already holds one.
 */
#include "economy/offers/seasonal_pack_controllers.h"

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_data_model.h"
#include "economy/offers/sale_pack_database.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/remote_config_controller.h"

namespace economy {
namespace {

constexpr int kDefaultMinLevel = 15;

// is_active stays false, so IsActive refuses this record even when versionAccept matches; it still
// carries dates and a level.
SalePackConfig FixedRecord(const char* start, const char* end, int minLevel, int versionAccept) {
  SalePackConfig record;
  record.version = 1;
  record.str_start_date = start;
  record.str_end_date = end;
  record.ParseDates();
  record.is_active = false;
  record.min_level = minLevel;
  record.version_accept = versionAccept;
  return record;
}

}  // namespace

SalePackConfig ReadSeasonalRecord(std::string_view key, int versionAccept, SalePackConfig fallback) {
  SalePackConfig record;
  if (!shell::RemoteConfigController::GetJsonConfig(key, record)) {
    engine::Log::Info("NoGameConfig");
    return fallback;
  }
  const bool datesRead = record.ParseDates();
  engine::Log::Info(engine::Log::Line("GameConfig ", record.min_level));
  engine::Log::Info(engine::Log::Line("GameConfigisActive ", record.is_active ? "True" : "False"));
  // A record of another version is still returned with its dates. IsActive compares the same two
  // versions, so the sale stays off without special handling here. When the dates fail as well,
  // only the version is logged.
  if (record.version_accept != versionAccept) {
    engine::Log::Warning(engine::Log::Line("Offers: the record \"", key, "\" is for version ", record.version_accept,
                                           ", this build accepts ", versionAccept, "; its sale does not run"));
  } else if (!datesRead) {
    engine::Log::Warning(engine::Log::Line("Offers: the record \"", key, "\" has a date that does not read (\"",
                                           record.str_start_date, "\", \"", record.str_end_date,
                                           "\"); its countdowns show nothing"));
  }
  return record;
}

// ---- Halloween and Black Friday ----

void SeasonalPackController::Init(PackController& offers) {
  ConfigSalePackController::Init(offers);
  HandleGetPack();
}

void SeasonalPackController::HandleGetPack() {
  const SalePackDatabase& table = SalePackDatabase::Of(engine());
  packModel = table.GetConfigPack(sale().firstPack);
  // The choice is made only when this runs, so after the first pack is bought the second comes up
  // at the next call. Without a row for the first pack, the second is not tried.
  if (packModel && packModel->IsPurchased()) packModel = table.GetConfigPack(sale().secondPack);
}

const SalePackConfig* SeasonalPackController::Config() {
  // DefaultRecord is evaluated before the remote is asked and takes its level from packModel, so a
  // first call made before HandleGetPack would give the default record level 15 for the rest of
  // the run.
  if (!config_) config_ = ReadSeasonalRecord(sale().remoteKey, sale().versionAccept, DefaultRecord());
  return &*config_;
}

int SeasonalPackController::DefaultMinLevel() const { return packModel ? packModel->LevelUnlock() : kDefaultMinLevel; }

void SeasonalPackController::CheckActive() {
  // A seasonal check leaves a started popup routine alone.
  PackController* offers = root();
  const SalePackConfig* record = Config();
  if (!offers || !packModel || shell::UseProfile::Current().CurrentLevel() < record->min_level) return;
  const TypePackIAP pack = packModel->typePackIAP;
  if (record->IsActive(sale().versionAccept)) {
    if (!offers->Contains(pack)) offers->activeSalePacks.push_back(pack);
    // No test of dates or time left: the record alone says how long.
    if (packModel->CheckShowHome() && !offers->hasPackShowed) {
      offers->hasPackShowed = true;
      StartShowPopup();
    }
    // This must follow CheckShowHome, because a first start stamps the show date with now. In the
    // other order, a new offer with a 24-hour delay would hold its popup back for a day.
    packModel->StartActive();
  }
  // The test lies outside the active branch, so a bought pack leaves the list even when the record
  // is not active.
  if (packModel->IsPurchased() && offers->Contains(pack)) offers->RemovePack(pack);
}

void SeasonalPackController::ShowPopup() {
  PackController* offers = root();
  if (!offers || !packModel) return;
  if (packModel->typePackIAP == sale().firstPack || packModel->typePackIAP == sale().secondPack) {
    offers->OpenPackBox(packModel->typePackIAP);
  }
}

SalePackConfig HalloweenPackController::DefaultRecord() const {
  SalePackConfig record;
  record.version = 1;
  // Config keeps the built record, so the year is the one at its first use.
  const int year = device::UnbiasedClock::Current().Now().year();
  record.start_date = device::DateTime::FromCivil(year, 10, 1);
  record.end_date = record.start_date.AddDays(30);  // a month on, less a day: 31 October
  record.is_active = false;
  record.min_level = DefaultMinLevel();
  record.version_accept = 2;
  return record;
}

SalePackConfig BlackFridayPackController::DefaultRecord() const {
  return FixedRecord("2022/11/15 00:00:00", "2022/11/30 00:00:00", DefaultMinLevel(), 3);
}

// ---- Christmas ----

const SalePackConfig* ChristmasPackController::Config() {
  // The base class here is not SeasonalPackController, so this controller keeps a cache of its own
  // under the same read-once rule.
  if (!config_) {
    config_ = ReadSeasonalRecord(kRemoteKey, kVersionAccept,
                                 FixedRecord("2022/12/1 00:00:00", "2022/12/31 00:00:00", 5, kVersionAccept));
  }
  return &*config_;
}

void ChristmasPackController::ShowPopup() {
  PackController* offers = root();
  if (offers && packModel) offers->OpenPackBox(packModel->typePackIAP);
}

}  // namespace economy
