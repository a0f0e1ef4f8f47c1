#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "economy/packs/pack_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/store/store.h"

namespace economy {

class IAPDatabase;

// The purchase controller on the application root, for the whole run: the
// store side of the pack table (product ids, price texts, store purchases
// and what their successes grant) and the buy of every pack that is not
// sold for money (coins, gems, a rewarded ad, or free).
//
// A store success grants its pack once per transaction: a success the
// store delivers again, or a restored one, whose transaction was granted
// already grants nothing, and a success for a product no pack sells grants
// nothing; both are logged. Main thread only.
class IapController : public engine::Component {
 public:
  // The root's controller, or one found in the scene; nullptr without.
  static IapController* Instance();

  // The pack table.
  IAPDatabase& inappDatabase();
  // The store is ready (its prices are known).
  bool isIapInited() const;

  // Start-up: registers every store pack's product, and the undiscounted
  // product of each sale pack, with the store.
  void Init();
  // Called whenever the store's prices become available.
  [[nodiscard]] engine::Subscription SubscribeReady(std::function<void()> observer);
  // The store's price text of a product; for a pack's own product the
  // pack's default price while the store has none; otherwise "".
  std::string GetPrice(std::string_view productId);

  // Starts the store purchase of the store pack of that kind; the success
  // grants it (IAPPack::Claim) and posts BUY_PRODUCT_SUCCESS with its
  // product id.
  void BuyProduct(TypePackIAP type);
  void BuyProductId(const std::string& productId);
  // Asks the store for the owned non-consumables again.
  void RestorePurchases(std::function<void(bool ok)> done = {});

  // Buys a pack of the non-store list by its way of buying.
  void BuyProductNotInapp(TypePackIAP typePack, bool isSync);
  // The coin or gem price of that non-store pack (0 without one).
  int GetPriceNotInapp(TypePackIAP typePack);

  // What the store reports (public for the store's listener). A new
  // purchase (not a restore) that grants is also reported to analytics,
  // attribution and the data warehouse.
  void OnPurchaseSucceeded(const store::Purchase& purchase);
  void OnPurchaseFailed(const store::PurchaseFailure& failure);

 private:
  void LogPurchase(const store::Purchase& purchase);
};

}  // namespace economy
