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

  // One of the rows of a schedule that still has enough unowned store skins
  // for its pack, uniformly at random, or nullptr (each test is a fresh
  // draw of the catalogues):
  // - weekend: SaleWeekend_3_Pack always; SaleWeekend_2_Pack with 2
  //   branches and 2 themes; SaleWeekend_1_Pack with 3 bird skins;
  // - weekday Even: TwoBranchThemePack with 2 branches and 2 themes,
  //   ThreeSkinBirdPack with 3 bird skins;
  // - weekday Odd: SetSkinInOddWeekdayPack while some set has a part left;
  // - either weekday list by the Even rules.
  // Any other row of the schedule never qualifies.
  const SalePackDataModel* GetRandomWeekendPack() const;
  const SalePackDataModel* GetRandomEvenWeekdayPack() const;
  const SalePackDataModel* GetRandomOddWeekdayPack() const;
  const SalePackDataModel* GetRandomInWeekPack() const;
};

}  // namespace economy
