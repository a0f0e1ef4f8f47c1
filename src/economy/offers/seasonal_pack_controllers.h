#pragma once

#include <optional>
#include <string_view>

#include "economy/offers/pack_base_controller.h"
#include "economy/offers/sale_pack_config.h"
#include "economy/offers/sale_pack_types.h"

namespace economy {

// A seasonal sale switched on and off by its remote record: from the
// record's level, as long as the record is active and carries the version
// this build accepts, whatever the dates (they only drive the countdowns).
// Its first pack is offered until bought, then its second. Its packs never
// expire and are never reset. The record is read at its first use and kept
// for the run.
class SeasonalPackController : public ConfigSalePackController {
 public:
  // What tells one seasonal sale from another.
  struct Sale {
    TypeConfigSale kind;
    std::string_view remoteKey;
    int versionAccept;
    TypePackIAP firstPack, secondPack;
  };

  void Init(PackController& root) override;
  void HandleGetPack() override;
  void CheckActive() override;
  void ShowPopup() override;
  const SalePackConfig* Config() override;

  virtual const Sale& sale() const = 0;

 protected:
  // The record used while the remote has none (never active).
  virtual SalePackConfig DefaultRecord() const = 0;
  // The default's level: the pack's unlock level, or 15 without a pack.
  int DefaultMinLevel() const;

 private:
  std::optional<SalePackConfig> config_;
};

// Halloween: "config_sale_pack_halloween", version 3; its default runs over
// October of the current year, at version 2 (so never).
class HalloweenPackController : public SeasonalPackController {
 public:
  static constexpr Sale kSale{TypeConfigSale::Halloween, "config_sale_pack_halloween", 3,
                              TypePackIAP::HalloweenSalePack_1, TypePackIAP::HalloweenSalePack_2};
  const Sale& sale() const override { return kSale; }

 protected:
  SalePackConfig DefaultRecord() const override;
};

// Black Friday, as Halloween over "config_sale_pack_black_friday". Nothing
// starts it; its record serves the countdowns of its packs.
class BlackFridayPackController : public SeasonalPackController {
 public:
  static constexpr Sale kSale{TypeConfigSale::BlackFriday, "config_sale_pack_black_friday", 3,
                              TypePackIAP::BlackFridaySalePack_1, TypePackIAP::BlackFridaySalePack_2};
  const Sale& sale() const override { return kSale; }

 protected:
  SalePackConfig DefaultRecord() const override;
};

// Christmas, "config_sale_pack_christmas", version 4. Nothing starts it
// either; only its record (for the countdowns) and its boxes are carried.
class ChristmasPackController : public ConfigSalePackController {
 public:
  static constexpr std::string_view kRemoteKey = "config_sale_pack_christmas";
  static constexpr int kVersionAccept = 4;
  const SalePackConfig* Config() override;
  void ShowPopup() override;

 private:
  std::optional<SalePackConfig> config_;
};

// The remote record under `key`, or `fallback` (logged) without one; a
// record of another accepted version or with a date that does not read is
// said so in one line.
SalePackConfig ReadSeasonalRecord(std::string_view key, int versionAccept, SalePackConfig fallback);

}  // namespace economy
