/*
 * Runs an in-app store without a payment service, from a price table loaded at construction.
 * Initialize registers products and waits for the network; only then do GetProduct and Purchase
 * work. A purchase passes a chain of checks, is confirmed through Complete, and ends in a delayed
 * listener call from there or from Fail. pending_ spans the whole purchase, while confirming_
 * covers only the wait for the player's answer. Owned products and the transaction counter live in
 * the preferences, which is what RestorePurchases reads from.
 */
#include "platform/store/local_store.h"

#include <algorithm>
#include <exception>
#include <iomanip>
#include <random>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/resources.h"

namespace store {
namespace {

// The number in a price text ("$2.99" gives "2.99"), "" when there is none.
std::string PriceAmount(std::string_view text) {
  const size_t first = text.find_first_of("0123456789");
  if (first == std::string_view::npos) return {};
  // The amount runs from the first digit to the first character that is neither digit nor dot.
  // Trailing dots are then dropped, so "$2.99." gives "2.99".
  const size_t end = text.find_first_not_of("0123456789.", first);
  std::string amount(text.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first));
  while (!amount.empty() && amount.back() == '.') amount.pop_back();
  return amount;
}

// The currency a price text is written in, by its sign; US dollars otherwise.
std::string PriceCurrency(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kSigns[] = {
      {"\u20ac", "EUR"}, {"\u00a3", "GBP"}, {"\u00a5", "JPY"}, {"\u20a9", "KRW"}, {"\u20ab", "VND"}, {"\u20b9", "INR"}};
  for (const auto& [sign, code] : kSigns) {
    // The sign may stand anywhere in the text, before or after the number; the first entry of the
    // table that matches wins.
    if (text.find(sign) != std::string_view::npos) return std::string(code);
  }
  return "USD";
}

using Json = engine::Json;

// The local store's own state in the preference store.
constexpr std::string_view kOwnedKey = "local_store_owned";
constexpr std::string_view kCounterKey = "local_store_transactions";

// Holds the one store of an engine. The pointer stays null until Of or Install fills it.
struct StoreSlot {
  explicit StoreSlot(engine::Engine&) {}
  std::unique_ptr<Store> store;
};

std::string Nonce() {
  std::random_device device;
  std::ostringstream text;
  // setw applies only to the next value, so it is repeated, while hex and setfill stay in force. A
  // draw of 0xab12 prints as "0000ab12"; the padding keeps the two draws from running together
  // ambiguously.
  text << std::hex << std::setfill('0') << std::setw(8) << device() << std::setw(8) << device();
  return text.str();
}

}  // namespace

std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    // Leaving the switch here also covers a number cast to the enum that matches no case: it is
    // named "Unknown" too.
    case PurchaseFailureReason::Unknown: break;
  }
  return "Unknown";
}

std::string Store::PriceText(std::string_view productId) const {
  std::optional<Product> product = GetProduct(productId);
  return product ? product->priceText : std::string();
}

Store& Store::Of(engine::Engine& engine) {
  StoreSlot& slot = engine.Extension<StoreSlot>();
  // The local store is made only if nothing was installed before the first use, or if a null store
  // was installed.
  if (!slot.store) slot.store = std::make_unique<LocalStore>(engine);
  return *slot.store;
}

void Store::Install(engine::Engine& engine, std::unique_ptr<Store> store) {
  // The store held before is destroyed here, so references obtained earlier from Of must not be
  // used afterwards.
  engine.Extension<StoreSlot>().store = std::move(store);
}

LocalStore::LocalStore(engine::Engine& engine) : engine_(engine), replies_(engine.scheduler()), nonce_(Nonce()) {
  LoadCatalogue();
}

LocalStore::~LocalStore() { readyPoll_.Cancel(); }

LocalStore& LocalStore::InstallOn(engine::Engine& engine) {
  auto store = std::make_unique<LocalStore>(engine);
  // The reference is taken before the pointer is moved away. It stays valid until another store is
  // installed or the engine goes.
  LocalStore& ref = *store;
  Install(engine, std::move(store));
  return ref;
}

// A missing or broken table leaves the catalogue empty with an error logged; the store can still
// get ready, but every product is then unavailable.
void LocalStore::LoadCatalogue() {
  const std::string* text = engine_.resources().LoadText(kResourceName);
  if (!text) {
    engine::Log::Error(engine::Log::Line("No store table \"", kResourceName, "\": nothing is for sale"));
    return;
  }
  Json document;
  try {
    document = Json::parse(*text);
  } catch (const std::exception& error) {
    engine::Log::Error(engine::Log::Line("The store table \"", kResourceName, "\" is broken: ", error.what()));
    return;
  }
  const auto list = document.is_object() ? document.find("products") : document.end();
  if (list == document.end() || !list->is_array()) {
    engine::Log::Error(engine::Log::Line("The store table \"", kResourceName, "\" has no list \"products\""));
    return;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& row = (*list)[i];
    // A member that is absent or not a string reads as "". An amount written as the number 2.99
    // instead of "2.99" is therefore ignored and taken from the price text.
    auto field = [&](const char* name) -> std::string {
      auto found = row.is_object() ? row.find(name) : row.end();
      return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    // Consumable is only a placeholder: the table has no type, and GetProduct puts in the
    // registered one.
    Product product{field("id"), ProductType::Consumable, field("title"), field("price"), field("amount"),
                    field("currency")};
    if (product.localizedPrice.empty()) product.localizedPrice = PriceAmount(product.priceText);
    if (product.isoCurrencyCode.empty()) product.isoCurrencyCode = PriceCurrency(product.priceText);
    std::string problem;
    if (product.id.empty() || product.title.empty() || product.priceText.empty()) {
      problem = "needs an id, a title and a price";
    } else if (catalogue_.count(product.id)) {
      problem = "repeats the id \"" + product.id + "\"";
    }
    if (!problem.empty()) {
      engine::Log::Error(engine::Log::Line(kResourceName, ": row ", i, " left out (", problem, ")"));
      continue;
    }
    // The key is copied first, because the product is moved into the map together with its own id.
    std::string id = product.id;
    catalogue_.emplace(std::move(id), std::move(product));
  }
}

bool LocalStore::Offline() const { return knobs_.offline() || !device::Device::Of(engine_).isOnline(); }

void LocalStore::Initialize(std::vector<ProductDefinition> products, StoreListener listener) {
  registered_ = std::move(products);
  listener_ = std::move(listener);
  for (const ProductDefinition& definition : registered_) {
    if (!catalogue_.count(definition.id)) {
      engine::Log::Warning(engine::Log::Line("Store: \"", definition.id, "\" is not sold here"));
    }
  }
  // A wait already under way carries on and reports to the listener just stored, so two
  // overlapping calls cause one round of getting ready. Otherwise a ready store becomes not ready
  // until the new wait ends.
  if (initializing_) return;
  ready_ = false;
  initializing_ = true;
  replies_.After(knobs_.latency(), [this] {
    // A scripted failure ends this attempt for good, without polling; only another Initialize
    // starts again.
    if (std::optional<device::ServiceError> failure = knobs_.TakeNextFailure()) {
      initializing_ = false;
      if (listener_.onInitializeFailed) listener_.onInitializeFailed(failure->message);
      return;
    }
    TryGetReady();
  });
}

void LocalStore::TryGetReady() {
  // Like a real store, an initialising store waits for the network rather
  // than giving up, so a device that comes online later can still buy.
  if (readyHeld_ || Offline()) {
    std::weak_ptr<const bool> alive = alive_;
    readyPoll_ = engine_.scheduler().After(
        kReadyPoll,
        [this, alive] {
          if (alive.lock()) TryGetReady();
        },
        engine::TimeKind::kReal);
    return;
  }
  initializing_ = false;
  // Set before the callbacks, so that a listener can already read prices and start a purchase.
  ready_ = true;
  engine::Log::Info(engine::Log::Line("Store: ready with ", catalogue_.size(), " products"));
  if (listener_.onInitialized) listener_.onInitialized();
  readySubject_.OnNext(true);
}

engine::Subscription LocalStore::SubscribeReady(std::function<void()> observer) {
  return readySubject_.Subscribe([observer = std::move(observer)](const bool&) {
    if (observer) observer();
  });
}

std::optional<ProductType> LocalStore::RegisteredType(std::string_view productId) const {
  for (const ProductDefinition& definition : registered_) {
    if (definition.id == productId) return definition.type;
  }
  return std::nullopt;
}

// Needs three things: a ready store, a registered id and a row in the table. The type comes from
// the registration, the rest from the row.
std::optional<Product> LocalStore::GetProduct(std::string_view productId) const {
  if (!ready_) return std::nullopt;
  std::optional<ProductType> type = RegisteredType(productId);
  auto found = catalogue_.find(productId);
  if (!type || found == catalogue_.end()) return std::nullopt;
  Product product = found->second;
  product.type = *type;
  return product;
}

void LocalStore::FailNextPurchase(PurchaseFailureReason reason, std::string message) {
  // The product id stays empty, since Purchase supplies the real one. A second call before the
  // failure is used replaces the first.
  failNext_ = PurchaseFailure{{}, reason, std::move(message)};
}

void LocalStore::Fail(std::string productId, PurchaseFailureReason reason, std::string message, bool endsPending) {
  engine::Log::Warning(engine::Log::Line("Store: purchase of \"", productId, "\" failed: ",
                                         PurchaseFailureReasonName(reason), message.empty() ? "" : " (", message,
                                         message.empty() ? "" : ")"));
  replies_.After(knobs_.latency(), [this, endsPending,
                                    failure = PurchaseFailure{std::move(productId), reason, std::move(message)}] {
    // Cleared before the listener runs, so the game can start a new purchase from its failure
    // callback. A rejected second purchase passes false, leaving the first one under way.
    if (endsPending) pending_.reset();
    if (listener_.onPurchaseFailed) listener_.onPurchaseFailed(failure);
  });
}

// The order of the checks decides which reason is reported. Scripted outcomes come last, so a call
// refused earlier, for example while offline, leaves them waiting for the next purchase.
void LocalStore::Purchase(std::string productId) {
  ++purchaseCalls_;
  if (pending_) {
    Fail(std::move(productId), PurchaseFailureReason::ExistingPurchasePending, "");
    return;
  }
  if (!ready_ || Offline()) {
    Fail(std::move(productId), PurchaseFailureReason::PurchasingUnavailable, ready_ ? "offline" : "not ready");
    return;
  }
  std::optional<Product> product = GetProduct(productId);
  if (!product) {
    Fail(std::move(productId), PurchaseFailureReason::ProductUnavailable, "");
    return;
  }
  if (product->type == ProductType::NonConsumable) {
    // Ownership is read from the preferences, so a product bought in an earlier run is refused as
    // well.
    const std::vector<store::Purchase> owned = OwnedPurchases();
    if (std::any_of(owned.begin(), owned.end(), [&](const store::Purchase& p) { return p.productId == productId; })) {
      Fail(std::move(productId), PurchaseFailureReason::DuplicateTransaction, "owned already");
      return;
    }
  }
  if (std::optional<PurchaseFailure> scripted = std::exchange(failNext_, std::nullopt)) {
    Fail(std::move(productId), scripted->reason, scripted->message);
    return;
  }
  // Under way until its outcome is delivered.
  pending_ = productId;
  confirming_ = true;
  if (std::exchange(cancelNext_, false)) {
    Complete(productId, false);
    return;
  }
  if (!confirmer_) {
    Complete(productId, true);
    return;
  }
  // The confirmer may keep the answer function for as long as the player thinks; the weak pointer
  // turns a late answer into nothing once the store is destroyed.
  std::weak_ptr<const bool> alive = alive_;
  confirmer_(*product, [this, alive, productId](bool buy) {
    if (alive.lock()) Complete(productId, buy);
  });
}

void LocalStore::Complete(const std::string& productId, bool buy) {
  if (!confirming_) return;  // answered twice
  confirming_ = false;
  if (!buy) {
    Fail(productId, PurchaseFailureReason::UserCancelled, "", true);
    return;
  }
  const store::Purchase purchase{productId, NextTransactionId(), false};
  // Recorded before the delayed delivery, so a product whose success callback never arrived can
  // still be restored later.
  if (RegisteredType(productId) == ProductType::NonConsumable) RecordOwned(purchase);
  // The transaction id was drawn once above, so both deliveries carry the same one and the game
  // can recognise the repeat.
  const int deliveries = std::exchange(deliverTwice_, false) ? 2 : 1;
  for (int i = 0; i < deliveries; ++i) {
    replies_.After(knobs_.latency(), [this, purchase] {
      pending_.reset();
      if (listener_.onPurchaseSucceeded) listener_.onPurchaseSucceeded(purchase);
    });
  }
}

void LocalStore::RestorePurchases(std::function<void(bool ok)> done) {
  replies_.After(knobs_.latency(), [this, done = std::move(done)] {
    // Judged when the answer is due, not when the restore was asked for: going offline during the
    // latency makes it fail.
    bool ok = ready_ && !Offline();
    if (std::optional<device::ServiceError> failure = knobs_.TakeNextFailure()) {
      engine::Log::Warning("Store: restore failed: " + failure->message);
      ok = false;
    }
    if (ok) {
      for (store::Purchase purchase : OwnedPurchases()) {
        purchase.restored = true;
        if (listener_.onPurchaseSucceeded) listener_.onPurchaseSucceeded(purchase);
      }
    }
    if (done) done(ok);
  });
}

// The counter is saved before the id is used, so it goes on counting across runs. With 4 stored,
// the next id is "LOCAL.", the nonce, then ".5"; the nonce keeps ids distinct should the
// preferences be wiped.
std::string LocalStore::NextTransactionId() {
  engine::Prefs& prefs = engine_.prefs();
  const int next = prefs.GetInt(kCounterKey, 0) + 1;
  prefs.SetInt(kCounterKey, next);
  prefs.Save();
  return "LOCAL." + nonce_ + "." + std::to_string(next);
}

std::vector<store::Purchase> LocalStore::OwnedPurchases() const {
  std::vector<store::Purchase> owned;
  const std::string text = engine_.prefs().GetString(kOwnedKey);
  if (text.empty()) return owned;
  try {
    for (const Json& entry : Json::parse(text)) {
      owned.push_back({entry.at("productId").get<std::string>(), entry.at("transactionId").get<std::string>(), false});
    }
  } catch (const std::exception& error) {
    engine::Log::Error(engine::Log::Line("Store: the owned products under \"", kOwnedKey, "\" are unreadable: ",
                                         error.what()));
    // One bad entry discards the whole list, so a caller never sees part of it.
    owned.clear();
  }
  return owned;
}

// Rewrites the full list with the new entry at the end. It does not look for duplicates; Purchase
// has already refused a product that is owned.
void LocalStore::RecordOwned(const store::Purchase& purchase) {
  Json list = Json::array();
  for (const store::Purchase& owned : OwnedPurchases()) {
    list.push_back({{"productId", owned.productId}, {"transactionId", owned.transactionId}});
  }
  list.push_back({{"productId", purchase.productId}, {"transactionId", purchase.transactionId}});
  engine::Prefs& prefs = engine_.prefs();
  prefs.SetString(kOwnedKey, list.dump());
  prefs.Save();
}

}  // namespace store
