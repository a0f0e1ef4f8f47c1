#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/store/store.h"

namespace store {

// The embedded store of a local run: it sells what its price table lists
// and charges nothing. Prices and titles come from the designer table
// "tables/StoreProducts": {"products": [{"id", "title", "price"}]}, the price
// being the text the player sees; a row may give the price as a decimal
// ("amount") and its currency's code ("currency"), else both are read from
// the text ("$2.99": 2.99 in USD). A row without an id, title or price, or
// repeating an id, is left out with one log line naming the table and row.
//
// Before a purchase completes the player confirms it: the game may install
// a confirmer (the window shows a popup with the product's title and price
// and Buy / Cancel); without one every purchase is confirmed at once, as a
// scripted test wants. Owned non-consumables and the transaction counter are
// kept in the preference store, so a restore works in a later run too.
//
// Knobs (device::ServiceKnobs): offline (the device's reachability counts
// too) keeps the store from getting ready and fails purchases and restores
// with PurchasingUnavailable; latency delays every answer; FailNextCall
// fails the next Initialize wait or restore. The store's own knobs hold it
// not ready, fail or cancel the next purchase, or deliver the next success
// twice (the same transaction id both times).
class LocalStore final : public Store {
 public:
  static constexpr std::string_view kResourceName = "tables/StoreProducts";
  // Seconds of real time between two looks at whether an initialising
  // store may get ready.
  static constexpr double kReadyPoll = 1.0;

  using Confirmer = std::function<void(const Product& product, std::function<void(bool buy)> answer)>;

  explicit LocalStore(engine::Engine& engine);
  ~LocalStore() override;

  static LocalStore& InstallOn(engine::Engine& engine);

  void Initialize(std::vector<ProductDefinition> products, StoreListener listener) override;
  bool IsReady() const override { return ready_; }
  [[nodiscard]] engine::Subscription SubscribeReady(std::function<void()> observer) override;
  std::optional<Product> GetProduct(std::string_view productId) const override;
  void Purchase(std::string productId) override;
  void RestorePurchases(std::function<void(bool ok)> done) override;

  void SetConfirmer(Confirmer confirmer) { confirmer_ = std::move(confirmer); }

  // ---- knobs ----
  device::ServiceKnobs& knobs() { return knobs_; }
  // While held the store stays not ready (an initialising store waits).
  void SetReadyHeld(bool held) { readyHeld_ = held; }
  void FailNextPurchase(PurchaseFailureReason reason, std::string message = {});
  void CancelNextPurchase() { cancelNext_ = true; }
  void DeliverNextSuccessTwice() { deliverTwice_ = true; }

  // ---- what happened (tests) ----
  int purchaseCalls() const { return purchaseCalls_; }
  bool purchasePending() const { return pending_.has_value(); }
  // The price table as loaded.
  const std::map<std::string, Product, std::less<>>& catalogue() const { return catalogue_; }

 private:
  void LoadCatalogue();
  void TryGetReady();
  bool Offline() const;
  // Reports the failure after the latency; `endsPending` when it ends the
  // purchase under way.
  void Fail(std::string productId, PurchaseFailureReason reason, std::string message, bool endsPending = false);
  void Complete(const std::string& productId, bool buy);
  std::string NextTransactionId();
  std::vector<store::Purchase> OwnedPurchases() const;
  void RecordOwned(const store::Purchase& purchase);
  std::optional<ProductType> RegisteredType(std::string_view productId) const;

  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  std::map<std::string, Product, std::less<>> catalogue_;
  std::vector<ProductDefinition> registered_;
  StoreListener listener_;
  engine::Subject<bool> readySubject_;
  engine::TimerHandle readyPoll_;
  bool initializing_ = false;
  bool ready_ = false;
  bool readyHeld_ = false;
  std::optional<std::string> pending_;
  // The player has not answered the confirmation yet.
  bool confirming_ = false;
  std::optional<PurchaseFailure> failNext_;
  bool cancelNext_ = false;
  bool deliverTwice_ = false;
  Confirmer confirmer_;
  std::string nonce_;
  int purchaseCalls_ = 0;
  // Answers still to come are dropped with the store.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace store
