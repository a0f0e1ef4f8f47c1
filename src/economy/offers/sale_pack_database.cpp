/*
 * Turns the designers' table into offer rows, finds rows by pack, draws random ones for the
 * weekday and weekend schedules, and clears pack state for a new day. Parse has the rows read by
 * ReadRow, which throws on values an offer cannot use. The random getters differ only in the test
 * they pass to RandomRow; most of the work in those tests is asking the skin catalogues what is
 * left, so the same getter can answer differently from one call to the next.
 */
#include "economy/offers/sale_pack_database.h"

#include <stdexcept>

#include "economy/data/table_json.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/set_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/random.h"

namespace economy {
namespace {

using shell::Json;

template <typename Enum>
Enum ReadOptionalName(const Json& row, const char* field, Enum fallback,
                      std::optional<Enum> (*fromName)(std::string_view)) {
  // Only an absent field falls back; a misspelt name still goes to ReadName, so it is not quietly
  // taken for the default.
  if (!row.contains(field)) return fallback;
  return table_json::ReadName(row, field, fromName);
}

int32_t ReadCount(const Json& row, const char* field) {
  int32_t value = 0;
  // An absent count stays 0, which passes the check below and is a valid life time, delay or
  // level.
  if (auto found = row.find(field); found != row.end()) shell::ReadJsonNumber(*found, value);
  if (value < 0) throw std::invalid_argument(std::string(field) + " is negative");
  return value;
}

SalePackDataModel ReadRow(const Json& row) {
  SalePackDataModel pack;
  pack.icon = row.value("icon", std::string());
  pack.shopBanner = row.value("shopBanner", std::string());
  pack.typePackIAP = table_json::ReadName(row, "typePackIAP", &TypePackIAPFromName);
  pack.typeSale = table_json::ReadName(row, "typeSale", &TypeSaleFromName);
  pack.typeWeekday = ReadOptionalName(row, "typeWeekday", TypeWeekday::Even, &TypeWeekdayFromName);
  pack.typeConfigSale = ReadOptionalName(row, "typeConfigSale", TypeConfigSale::Halloween, &TypeConfigSaleFromName);
  pack.buyMany = row.value("buyMany", false);
  pack.buyTimes = ReadCount(row, "buyTimes");
  pack.saleInDay = row.value("saleInDay", false);
  pack.timeLifeType = ReadOptionalName(row, "timeLifeType", TimeType::Day, &TimeTypeFromName);
  pack.timeLife = ReadCount(row, "timeLife");
  pack.delayShowInDay = ReadCount(row, "delayShowInDay");
  pack.levelUnlockDefault = ReadCount(row, "levelUnlockDefault");
  // An absent buyTimes reads as 0, so a row that sets buyMany must also state a count of at least
  // 1.
  if (pack.buyMany && pack.buyTimes < 1) throw std::invalid_argument("bought several times but buyTimes is below 1");
  return pack;
}

bool EnoughBirds(int count) {
  // The drawn skins are thrown away, as only the size of the list matters: 2 skins for a count of
  // 3 mean the pack cannot be filled.
  return static_cast<int>(BirdSkinDatabase::Current().GetRandomListIAPBirdSkin(count).size()) == count;
}

bool EnoughBranchesAndThemes(int count) {
  return static_cast<int>(BranchSkinDatabase::Current().GetRandomListIAPBranch(count).size()) == count &&
         static_cast<int>(ThemeSkinDatabase::Current().GetRandomListIAPTheme(count).size()) == count;
}

bool QualifiesInWeek(const SalePackDataModel& row) {
  if (row.typePackIAP == TypePackIAP::TwoBranchThemePack) return EnoughBranchesAndThemes(2);
  if (row.typePackIAP == TypePackIAP::ThreeSkinBirdPack) return EnoughBirds(3);
  return false;
}

template <typename Match>
const SalePackDataModel* RandomRow(const std::vector<SalePackDataModel>& packs, Match qualifies) {
  // Filtering first and drawing once gives the qualifying rows equal chances. The pointers lead
  // into packs, so a result is valid only while that vector is alive and unchanged.
  std::vector<const SalePackDataModel*> rows;
  for (const SalePackDataModel& row : packs) {
    if (qualifies(row)) rows.push_back(&row);
  }
  if (rows.empty()) return nullptr;
  return rows[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(rows.size())))];
}

}  // namespace

std::optional<SalePackDatabase> SalePackDatabase::Parse(std::string_view text, std::string* error) {
  return table_json::ParseTable(kResourceName, text, "packs", &SalePackDatabase::packs, &ReadRow, error);
}

const SalePackDataModel* SalePackDatabase::GetPack(TypePackIAP type) const {
  return skin_catalogue::LastMatch(packs, [&](const SalePackDataModel& row) { return row.typePackIAP == type; });
}

const SalePackDataModel* SalePackDatabase::GetConfigPack(TypePackIAP type) const {
  // Both conditions sit in one test, so a later row of the same pack under another schedule does
  // not hide the Config row.
  return skin_catalogue::LastMatch(
      packs, [&](const SalePackDataModel& row) { return row.typePackIAP == type && row.typeSale == TypeSale::Config; });
}

const SalePackDataModel* SalePackDatabase::GetRandomWeekendPack() const {
  return RandomRow(packs, [](const SalePackDataModel& row) {
    // The schedule is tested before the pack, so rows of other schedules cost no catalogue draw.
    if (row.typeSale != TypeSale::Weekend) return false;
    switch (row.typePackIAP) {
      case TypePackIAP::SaleWeekend_3_Pack:
        return true;
      case TypePackIAP::SaleWeekend_2_Pack:
        return EnoughBranchesAndThemes(2);
      case TypePackIAP::SaleWeekend_1_Pack:
        return EnoughBirds(3);
      default:
        return false;
    }
  });
}

const SalePackDataModel* SalePackDatabase::GetRandomEvenWeekdayPack() const {
  return RandomRow(packs, [](const SalePackDataModel& row) {
    return row.typeSale == TypeSale::Weekday && row.typeWeekday == TypeWeekday::Even && QualifiesInWeek(row);
  });
}

const SalePackDataModel* SalePackDatabase::GetRandomOddWeekdayPack() const {
  return RandomRow(packs, [](const SalePackDataModel& row) {
    return row.typeSale == TypeSale::Weekday && row.typeWeekday == TypeWeekday::Odd &&
           row.typePackIAP == TypePackIAP::SetSkinInOddWeekdayPack && SetSkinDatabase::Current().HasSetSkin();
  });
}

const SalePackDataModel* SalePackDatabase::GetRandomInWeekPack() const {
  return RandomRow(packs, [](const SalePackDataModel& row) {
    // typeWeekday plays no part here, yet the odd-day set pack still drops out, because
    // QualifiesInWeek accepts only the two-branch and three-bird packs.
    return row.typeSale == TypeSale::Weekday && QualifiesInWeek(row);
  });
}

void SalePackDatabase::ResetAllPack() const {
  for (const SalePackDataModel& row : packs) {
    // The starter pack keeps its flags across days: with the activated flag cleared, StartActive
    // would stamp a new start and its life time would begin again.
    if (row.typePackIAP == TypePackIAP::StarterPack || row.typeSale == TypeSale::Config) continue;
    row.ResetPack();
  }
}

}  // namespace economy
