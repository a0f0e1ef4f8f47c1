#include "economy/offers/sale_pack_database.h"

#include <stdexcept>

#include "economy/data/table_json.h"

namespace economy {
namespace {

using shell::Json;

template <typename Enum>
Enum ReadOptionalName(const Json& row, const char* field, Enum fallback,
                      std::optional<Enum> (*fromName)(std::string_view)) {
  if (!row.contains(field)) return fallback;
  return table_json::ReadName(row, field, fromName);
}

int32_t ReadCount(const Json& row, const char* field) {
  int32_t value = 0;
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
  if (pack.buyMany && pack.buyTimes < 1) throw std::invalid_argument("bought several times but buyTimes is below 1");
  return pack;
}

}  // namespace

std::optional<SalePackDatabase> SalePackDatabase::Parse(std::string_view text, std::string* error) {
  return table_json::ParseTable(kResourceName, text, "packs", &SalePackDatabase::packs, &ReadRow, error);
}

const SalePackDataModel* SalePackDatabase::GetPack(TypePackIAP type) const {
  return skin_catalogue::LastMatch(packs, [&](const SalePackDataModel& row) { return row.typePackIAP == type; });
}

const SalePackDataModel* SalePackDatabase::GetConfigPack(TypePackIAP type) const {
  return skin_catalogue::LastMatch(
      packs, [&](const SalePackDataModel& row) { return row.typePackIAP == type && row.typeSale == TypeSale::Config; });
}

void SalePackDatabase::ResetAllPack() const {
  for (const SalePackDataModel& row : packs) {
    if (row.typePackIAP == TypePackIAP::StarterPack || row.typeSale == TypeSale::Config) continue;
    row.ResetPack();
  }
}

}  // namespace economy
