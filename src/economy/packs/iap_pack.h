#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "economy/packs/pack_types.h"
#include "economy/rewards/gift_type.h"
#include "platform/store/store.h"

namespace engine {
class Engine;
}

namespace economy {

// One entry of a pack's contents.
struct PackContent {
  GiftType type = GiftType::None;
  int amount = 0;
};

// A pack: a bundle the player gets for money in the store, for coins or
// gems, for a rewarded ad, or for free.
struct IAPPack {
  static constexpr std::string_view SALE = "sale";
  static constexpr std::string_view ONE_TIME_OFFER = "one_time_offer";

  // Designer labels; nothing reads them.
  std::string namePack;
  TypePackIAP type{};
  // Only a non-consumable changes what a claim does (its popup, once).
  store::ProductType productType = store::ProductType::Consumable;
  TypeBuy typeBuy = TypeBuy::Inapp;
  // The last part of the store product id.
  std::string shortID;
  // Runs when the player confirms the pack's reward popup; a caller that
  // wants to hear of it sets it before the claim.
  std::function<void()> actClaimDone;
  // The contents, in designer order.
  std::vector<PackContent> itemsResult;
  // Shown when the store gives no price.
  std::string defaultPrice;
  // Coins or gems, for a pack bought with them.
  int price = 0;
  std::string tittle;
  std::string icon;
  // The store's sale product of the pack, and the discount the offers show.
  bool isSale = false;
  std::string idSale;
  float percentSale = 0;

  // The store product: "<package identifier>.<shortID>", and the product of
  // the undiscounted price shown struck through beside a sale price.
  std::string ProductID() const;
  std::string ProductID_Origin() const;

  // The contents were granted once ("Is_Buy_" + ProductID, raw store).
  bool IsBought() const;
  void SetIsBought(bool bought) const;

  bool isNotInappPack() const { return typeBuy != TypeBuy::Inapp; }
  // The amount of a kind in the contents, 0 when absent.
  int GetAmount(GiftType kind) const;

  // Grants the contents, random ones resolved, shows the pack reward popup
  // and ends the matching sale offer. isSync is passed to every reward
  // claim; isIapInited decides the popup of a non-consumable store pack.
  // Every write of one claim reaches the store together.
  void Claim(bool isIapInited, bool isSync);
};

// The designers' pack table, the table "tables/IAPDatabase":
// {"lstPacksInapp": [...], "lstPacksNotInapp": [...]}, each row {"namePack",
// "type", "productType", "typeBuy", "shortID", "itemsResult": [{"type",
// "amount"}], "defaultPrice", "price", "tittle", "icon", "isSale", "idSale",
// "percentSale"}, enumeration values by name. A kind may have a row in both
// lists; each lookup names its list.
//
// A row that breaks a rule is left out with one log line naming the table
// and the row: an unknown kind or way of buying, an entry that is no reward
// kind or has an amount of 0 or less, a negative price, a store row without
// a short id or repeating one, a kind listed twice in one list.
class IAPDatabase {
 public:
  static constexpr std::string_view kResourceName = "tables/IAPDatabase";

  // Sold in the store; bought with coins, gems or ads, or given.
  std::vector<IAPPack> lstPacksInapp;
  std::vector<IAPPack> lstPacksNotInapp;

  static std::optional<IAPDatabase> Parse(std::string_view text, std::string* error = nullptr);
  // The engine's table: the built-in one, loaded on first use, unless one
  // was installed.
  static IAPDatabase& Of(engine::Engine& engine);
  static IAPDatabase& Current();
  static void Install(engine::Engine& engine, IAPDatabase table);

  // The first row of that kind in the store list / the other list, or
  // nullptr; GetPackAll tries the store list first.
  IAPPack* GetPack(TypePackIAP type);
  IAPPack* GetPackNotInapp(TypePackIAP type);
  IAPPack* GetPackAll(TypePackIAP type);
  // The store row whose ProductID is that product, or nullptr.
  IAPPack* GetPackByProductId(std::string_view productId);
};

}  // namespace economy
