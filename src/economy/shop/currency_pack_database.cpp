/*
 * Loads the currency shop's rows from JSON and answers what each row sells, what it gives and how
 * far the player has got with it. Progress is kept in the versioned preferences, keyed by the
 * row's own pack kind, so copies of a row returned by GetPack all see the same counters. Reward
 * amounts are not in this table: they are looked up in IAPDatabase on each call.
 */
#include "economy/shop/currency_pack_database.h"

#include <algorithm>
#include <stdexcept>

#include "economy/data/table_json.h"
#include "economy/packs/iap_pack.h"
#include "economy/rewards/amounts.h"
#include "shell/profile/versioned_prefs.h"

namespace economy {
namespace {

using shell::Json;

// The saved key contains the kind's name, so changing a name in TypePackIAPName would lose the
// counters stored under the old one.
std::string Key(std::string_view prefix, TypePackIAP type) { return std::string(prefix) + TypePackIAPName(type); }

CurrencyPackData ReadRow(const Json& row) {
  CurrencyPackData data;
  data.originaTypePack = table_json::ReadName(row, "originaTypePack", &TypePackIAPFromName);
  data.offerTypePack = table_json::ReadName(row, "offerTypePack", &TypePackIAPFromName);
  data.typeBuy = table_json::ReadName(row, "typeBuy", &TypeBuyFromName);
  data.watchTimePerDay = row.value("watchTimePerDay", 0);
  data.watchTime = row.value("watchTime", 0);
  // A missing limit reads as 0, which passes here for a store row but fails the video check below.
  if (data.watchTimePerDay < 0 || data.watchTime < 0) throw std::invalid_argument("a negative limit");
  if (data.typeBuy == TypeBuy::Video && (data.watchTimePerDay < 1 || data.watchTime < 1)) {
    throw std::invalid_argument("a video row needs at least one ad per reward and one reward a day");
  }
  return data;
}

}  // namespace

int CurrencyPackData::CurrentWatchTimePerDay() const {
  return shell::VersionedPrefs::Current().GetInt(Key(kWatchTimePerDayPrefix, originaTypePack), watchTimePerDay);
}

void CurrencyPackData::SetCurrentWatchTimePerDay(int value) const {
  // With a limit of 3, a value of 5 is stored as 3 and -1 as 0. The inner max keeps the upper
  // bound from falling below 0, which std::clamp does not allow.
  shell::VersionedPrefs::Current().SetInt(Key(kWatchTimePerDayPrefix, originaTypePack),
                                          std::clamp(value, 0, std::max(watchTimePerDay, 0)));
}

int CurrencyPackData::CurrentWatchTime() const {
  return shell::VersionedPrefs::Current().GetInt(Key(kWatchTimePrefix, originaTypePack), 0);
}

void CurrencyPackData::SetCurrentWatchTime(int value) const {
  shell::VersionedPrefs::Current().SetInt(Key(kWatchTimePrefix, originaTypePack),
                                          std::clamp(value, 0, std::max(watchTime, 0)));
}

bool CurrencyPackData::OneTimeOffer() const {
  return shell::VersionedPrefs::Current().GetBool(Key(kOneTimeOfferPrefix, originaTypePack), true);
}

void CurrencyPackData::OffOneTimeOffer() const {
  shell::VersionedPrefs::Current().SetBool(Key(kOneTimeOfferPrefix, originaTypePack), false);
}

TypePackIAP CurrencyPackData::TypePack() const {
  // Only an Inapp row looks at the offer flag; a row bought in another way uses its own kind even
  // while the flag still has its default of true.
  return typeBuy == TypeBuy::Inapp && OneTimeOffer() ? offerTypePack : originaTypePack;
}

int CurrencyPackData::GetQuantityReward() const { return CurrencyPackDatabase::GetQuantityReward(TypePack()); }

int CurrencyPackData::GetOriginalQuantityReward() const {
  return CurrencyPackDatabase::GetQuantityReward(originaTypePack);
}

int CurrencyPackData::GetOfferQuantityReward() const { return CurrencyPackDatabase::GetQuantityReward(offerTypePack); }

// With watchTime 3 this turns true once 2 ads are counted. The saturating add keeps a huge stored
// count from overflowing.
bool CurrencyPackData::CheckGetReward() const { return SaturatingAdd(CurrentWatchTime(), 1) == watchTime; }

void CurrencyPackData::ResetPack() const {
  SetCurrentWatchTime(0);
  SetCurrentWatchTimePerDay(watchTimePerDay);
}

std::optional<CurrencyPackDatabase> CurrencyPackDatabase::Parse(std::string_view text, std::string* error) {
  return table_json::ParseTable(kResourceName, text, "listPack", &CurrencyPackDatabase::listPack, &ReadRow, error);
}

CurrencyPackData CurrencyPackDatabase::GetPack(TypePackIAP type) const {
  // Searching from the back makes the last of several rows with the same kind win.
  auto found = std::find_if(listPack.rbegin(), listPack.rend(),
                            [&](const CurrencyPackData& row) { return row.originaTypePack == type; });
  if (found != listPack.rend()) return *found;
  CurrencyPackData empty;
  empty.originaTypePack = static_cast<TypePackIAP>(0);
  empty.offerTypePack = static_cast<TypePackIAP>(0);
  // Set explicitly because a default row starts as Inapp.
  empty.typeBuy = static_cast<TypeBuy>(0);
  return empty;
}

int CurrencyPackDatabase::GetQuantityReward(TypePackIAP type) {
  IAPDatabase& packs = IAPDatabase::Current();
  const IAPPack* pack = packs.GetPack(type);
  if (!pack) pack = packs.GetPackNotInapp(type);
  if (!pack || pack->itemsResult.empty()) return 0;
  return pack->itemsResult.back().amount;
}

void CurrencyPackDatabase::ResetDayPack() const {
  for (const CurrencyPackData& row : listPack) {
    if (row.typeBuy == TypeBuy::Video) row.ResetPack();
  }
}

}  // namespace economy
