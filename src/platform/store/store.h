#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/reactive/reactive.h"

namespace engine {
class Engine;
}

namespace store {

// How the store treats a product: a consumable can be bought again and
// again; a non-consumable is owned once and comes back on a restore.
enum class ProductType : int { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// A product the game sells, as it registers it.
struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
};

// A product as the store describes it once it is ready.
struct Product {
  std::string id;
  ProductType type = ProductType::Consumable;
  // The store's own name of the product, shown in its purchase dialog.
  std::string title;
  // The price as the store prints it for the player ("$0.99").
  std::string priceText;
  // The same price as a decimal number ("0.99") and the ISO 4217 code of its
  // currency ("USD").
  std::string localizedPrice;
  std::string isoCurrencyCode;
};

// One successful purchase. Every purchase gets a transaction id of its own;
// a purchase delivered again (a restore, a repeated callback) carries the id
// it had the first time, so a buyer can tell it has already granted it.
struct Purchase {
  std::string productId;
  std::string transactionId;
  // Delivered by RestorePurchases rather than by a new purchase.
  bool restored = false;
};

enum class PurchaseFailureReason : int {
  PurchasingUnavailable = 0,   // the store is not ready or cannot be reached
  ExistingPurchasePending = 1, // another purchase is still under way
  ProductUnavailable = 2,      // the store does not sell that product
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,    // a non-consumable that is owned already
  Unknown = 7,
};
std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason);

struct PurchaseFailure {
  std::string productId;
  PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
  std::string message;
};

// What the game hears from the store. Every callback arrives on the main
// thread, never inside the call that caused it.
struct StoreListener {
  std::function<void()> onInitialized;
  std::function<void(const std::string& message)> onInitializeFailed;
  std::function<void(const Purchase& purchase)> onPurchaseSucceeded;
  std::function<void(const PurchaseFailure& failure)> onPurchaseFailed;
};

// The in-app store: the game registers what it sells, reads price texts
// once the store is ready, starts purchases and restores owned products.
// The store never grants anything itself; the game grants on a success.
//
// Access: one per engine, `Store::Of(engine)`, made on first use (the local
// store) and destroyed with the engine; tests put another in its place with
// `Install`. Main thread only.
class Store {
 public:
  virtual ~Store() = default;

  // Registers the products and the listener (replacing earlier ones) and
  // starts getting ready; onInitialized follows once the store is ready.
  virtual void Initialize(std::vector<ProductDefinition> products, StoreListener listener) = 0;
  // The products' descriptions and prices are known.
  virtual bool IsReady() const = 0;
  // Called each time the store becomes ready (prices available); not at
  // once when it is ready already, so check IsReady first.
  [[nodiscard]] virtual engine::Subscription SubscribeReady(std::function<void()> observer) = 0;

  // A registered product the store sells, once ready; nothing otherwise.
  virtual std::optional<Product> GetProduct(std::string_view productId) const = 0;
  // Its price text, "" when the store has none (not ready, not sold).
  std::string PriceText(std::string_view productId) const;

  // Starts a purchase; its end comes to onPurchaseSucceeded or
  // onPurchaseFailed, exactly once.
  virtual void Purchase(std::string productId) = 0;
  // Delivers every owned non-consumable again to onPurchaseSucceeded (with
  // `restored` set), then calls `done` with whether the restore ran.
  virtual void RestorePurchases(std::function<void(bool ok)> done) = 0;

  static Store& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<Store> store);
};

}  // namespace store
