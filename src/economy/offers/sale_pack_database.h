#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/offers/sale_pack_data_model.h"
#include "economy/skins/skin_catalogue_base.h"

namespace economy {

// The designers' sale packs, the table "tables/SalePackDatabase":
// {"packs": [{"icon", "shopBanner", "typePackIAP", "typeSale", "typeWeekday",
// "typeConfigSale", "buyMany", "buyTimes", "saleInDay", "timeLifeType",
// "timeLife", "delayShowInDay", "levelUnlockDefault"}]}, enumeration values
// by name. A row with an unknown name, a negative life time, delay or unlock
// level, or a pack bought several times that never completes (buyTimes
// below 1) is left out with an error line. Main thread only.
class SalePackDatabase : public skin_catalogue::Catalogue<SalePackDatabase> {
 public:
  static constexpr std::string_view kResourceName = "tables/SalePackDatabase";

  std::vector<SalePackDataModel> packs;

  static std::optional<SalePackDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // The last row of that pack, or nullptr.
  const SalePackDataModel* GetPack(TypePackIAP type) const;
  // The last row of that pack whose schedule is Config, or nullptr.
  const SalePackDataModel* GetConfigPack(TypePackIAP type) const;
  // The new-day reset: every row in table order but the starter pack and
  // the seasonal ones.
  void ResetAllPack() const;
};

}  // namespace economy
