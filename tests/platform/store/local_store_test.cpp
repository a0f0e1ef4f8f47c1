/*
 * Runs purchases through the local store from a small product table and checks what reaches the
 * listener. Each rig holds its own app, device and store and collects every callback in lists.
 * Initialize registers products and the store turns ready on a later step; a purchase then ends on
 * a later step in a success or a failure, with one purchase open at a time. Transaction ids and
 * ownership are checked across repeated purchases, a second store on the same engine and a
 * restore.
 */
#include "platform/store/local_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/resources.h"
#include "support/log_capture.h"

namespace store {
namespace {

// Rows count from 0. Row 2 repeats the id of row 0 and row 3 has no price, so both are left out
// and three products remain. The last one is sold here but never registered by the rig.
constexpr const char* kTable = R"({"products": [
  {"id": "com.test.gems", "title": "100 Gems", "price": "$0.99"},
  {"id": "com.test.noads", "title": "No Ads", "price": "$2.99"},
  {"id": "com.test.gems", "title": "Again", "price": "$1.99"},
  {"id": "com.test.broken", "title": "No price"},
  {"id": "com.test.unregistered", "title": "Spare", "price": "$5.00"}
]})";

// A store over a fresh engine, with every callback recorded.
struct StoreRig {
  StoreRig() {
    // The table goes in before the store is installed, so the store finds it however early it
    // reads it.
    app.engine().resources().SetText("tables/StoreProducts", kTable);
    store = &LocalStore::InstallOn(app.engine());
  }

  // Registers two products of the table and one it lacks. The callbacks capture this, so the rig
  // must stay where it is while the store can still call them.
  void Initialize() {
    store->Initialize({{"com.test.gems", ProductType::Consumable},
                       {"com.test.noads", ProductType::NonConsumable},
                       {"com.test.missing", ProductType::Consumable}},
                      StoreListener{[this] { ++initialized; },
                                    [this](const std::string& message) { initFailures.push_back(message); },
                                    [this](const Purchase& p) { successes.push_back(p); },
                                    [this](const PurchaseFailure& f) { failures.push_back(f); }});
  }
  void Ready() {
    Initialize();
    app.Step();
    // A failed assert leaves only this function, not the test that called it.
    ASSERT_TRUE(store->IsReady());
  }

  // Declared first so that it already listens while the app and the store start up; the tests look
  // for the messages about left-out rows.
  test_support::LogCapture log;
  engine::HeadlessApp app;
  device::LocalDevice& device = device::LocalDevice::InstallOn(app.engine());
  // Not owned: InstallOn returns a reference and the rig keeps only its address.
  LocalStore* store = nullptr;
  int initialized = 0;
  std::vector<std::string> initFailures;
  std::vector<Purchase> successes;
  std::vector<PurchaseFailure> failures;
};

class LocalStoreTest : public ::testing::Test, public StoreRig {};

TEST_F(LocalStoreTest, GetsReadyLaterWithThePricesOfTheRegisteredProducts) {
  EXPECT_EQ(&Store::Of(app.engine()), store);
  EXPECT_EQ(store->catalogue().size(), 2u + 1u) << "rows without a price or repeating an id are left out";
  EXPECT_TRUE(log.Has("row 2 left out"));
  EXPECT_TRUE(log.Has("row 3 left out"));
  int notified = 0;
  // Kept in a variable because a listener lasts only as long as its subscription.
  engine::Subscription ready = store->SubscribeReady([&] { ++notified; });
  Initialize();
  // Initialize alone never makes the store ready; that takes a step, so callers can't count on
  // prices straight after the call.
  EXPECT_FALSE(store->IsReady());
  EXPECT_EQ(store->PriceText("com.test.gems"), "") << "no price before the store is ready";
  app.Step();
  EXPECT_TRUE(store->IsReady());
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(store->PriceText("com.test.gems"), "$0.99");
  EXPECT_EQ(store->GetProduct("com.test.noads")->type, ProductType::NonConsumable);
  EXPECT_EQ(store->GetProduct("com.test.noads")->title, "No Ads");
  // A product needs both sides, a row in the table and a registration. Each of these two ids has
  // just one and gives no product.
  EXPECT_FALSE(store->GetProduct("com.test.missing")) << "registered but not in the table";
  EXPECT_FALSE(store->GetProduct("com.test.unregistered")) << "in the table but not registered";
  EXPECT_TRUE(log.Has("\"com.test.missing\" is not sold here"));
}

TEST(LocalStorePrices, ThePriceAsADecimalAndItsCurrencyComeFromTheRowOrItsText) {
  struct Case {
    const char* row;
    const char* amount;
    const char* currency;
  };
  // Amount and currency fields win when the row has them. Otherwise they are read from the price
  // text: "$2.99" gives 2.99 and USD, the yen sign gives JPY, and "12." loses its bare point and
  // falls back to USD. Text without digits gives an empty amount.
  const Case cases[] = {
      {R"("price": "$2.99")", "2.99", "USD"},
      {R"("price": "4,99 \u20ac", "amount": "4.99", "currency": "EUR")", "4.99", "EUR"},
      {R"("price": "\u00a5120")", "120", "JPY"},
      {R"("price": "12.")", "12", "USD"},
      {R"("price": "free")", "", "USD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    engine::HeadlessApp app;
    device::LocalDevice::InstallOn(app.engine());
    app.engine().resources().SetText(
        "tables/StoreProducts", std::string(R"({"products": [{"id": "p", "title": "P", )") + c.row + "}]}");
    LocalStore& store = LocalStore::InstallOn(app.engine());
    // The listener is left empty, so the store has to get ready without any callback to call.
    store.Initialize({{"p", ProductType::Consumable}}, {});
    app.Step();
    ASSERT_TRUE(store.GetProduct("p"));
    EXPECT_EQ(store.GetProduct("p")->localizedPrice, c.amount);
    EXPECT_EQ(store.GetProduct("p")->isoCurrencyCode, c.currency);
  }
}

TEST_F(LocalStoreTest, OfflineOrHeldTheStoreWaitsAndGetsReadyOnceItMay) {
  store->knobs().SetOffline(true);
  // Two separate reasons to wait. They are lifted one after the other to show that lifting the
  // first isn't enough.
  store->SetReadyHeld(true);
  Initialize();
  app.Advance(3);
  EXPECT_FALSE(store->IsReady());
  EXPECT_TRUE(initFailures.empty()) << "a store waits for the network instead of failing";
  store->knobs().SetOffline(false);
  app.Advance(2);
  EXPECT_FALSE(store->IsReady()) << "still held";
  store->SetReadyHeld(false);
  // A waiting store looks again every kReadyPoll, so a little more than one interval must be
  // enough.
  app.Advance(LocalStore::kReadyPoll + 0.1);
  EXPECT_TRUE(store->IsReady());
  EXPECT_EQ(initialized, 1);
}

TEST_F(LocalStoreTest, AScriptedInitializeFailureIsReported) {
  // Scripted before Initialize, because that is the call meant to use it up.
  store->knobs().FailNextCall({1, "no billing"});
  Initialize();
  app.Step();
  EXPECT_FALSE(store->IsReady());
  EXPECT_EQ(initFailures, (std::vector<std::string>{"no billing"}));
}

TEST_F(LocalStoreTest, EveryPurchaseGetsATransactionIdOfItsOwnAcrossStores) {
  Ready();
  store->Purchase("com.test.gems");
  EXPECT_TRUE(successes.empty()) << "never inside the call";
  app.Step();
  store->Purchase("com.test.gems");
  app.Step();
  // Both purchases of the consumable succeed: it isn't owned afterwards and can be bought again.
  ASSERT_EQ(successes.size(), 2u);
  EXPECT_EQ(successes[0].productId, "com.test.gems");
  EXPECT_FALSE(successes[0].restored);
  EXPECT_NE(successes[0].transactionId, successes[1].transactionId);

  // A new store over the same preference store (a later run) goes on counting.
  LocalStore& later = LocalStore::InstallOn(app.engine());
  later.Initialize({{"com.test.gems", ProductType::Consumable}},
                   StoreListener{{}, {}, [this](const Purchase& p) { successes.push_back(p); }, {}});
  app.Step();
  later.Purchase("com.test.gems");
  app.Step();
  ASSERT_EQ(successes.size(), 3u);
  // A set drops equal ids, so a size of 3 means that all three differ.
  const std::set<std::string> ids{successes[0].transactionId, successes[1].transactionId, successes[2].transactionId};
  EXPECT_EQ(ids.size(), 3u);
}

struct FailureCase {
  const char* name;
  // Brings a new rig into the state in which the purchase has to fail; each case decides for
  // itself whether the store gets ready first.
  std::function<void(StoreRig&)> arrange;
  std::string product;
  PurchaseFailureReason reason;
};

TEST(LocalStoreFailures, PurchasesFailForEachReasonWithoutASuccess) {
  const FailureCase cases[] = {
      {"not ready", [](StoreRig& t) { t.store->SetReadyHeld(true); t.Initialize(); }, "com.test.gems",
       PurchaseFailureReason::PurchasingUnavailable},
      {"offline", [](StoreRig& t) { t.Ready(); t.store->knobs().SetOffline(true); }, "com.test.gems",
       PurchaseFailureReason::PurchasingUnavailable},
      {"device offline", [](StoreRig& t) { t.Ready(); t.device.SetOnline(false); }, "com.test.gems",
       PurchaseFailureReason::PurchasingUnavailable},
      {"not sold", [](StoreRig& t) { t.Ready(); }, "com.test.missing", PurchaseFailureReason::ProductUnavailable},
      {"scripted", [](StoreRig& t) { t.Ready(); t.store->FailNextPurchase(PurchaseFailureReason::PaymentDeclined); },
       "com.test.gems", PurchaseFailureReason::PaymentDeclined},
      {"cancelled", [](StoreRig& t) { t.Ready(); t.store->CancelNextPurchase(); }, "com.test.gems",
       PurchaseFailureReason::UserCancelled},
      {"confirmer says no",
       [](StoreRig& t) {
         t.Ready();
         t.store->SetConfirmer([](const Product&, std::function<void(bool)> answer) { answer(false); });
       },
       "com.test.gems", PurchaseFailureReason::UserCancelled},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A rig for each case, so that no scripted failure, offline switch or open purchase leaks into
    // the next.
    StoreRig t;
    c.arrange(t);
    t.store->Purchase(c.product);
    t.app.Step(2);
    EXPECT_TRUE(t.successes.empty());
    ASSERT_EQ(t.failures.size(), 1u);
    EXPECT_EQ(t.failures[0].reason, c.reason);
    EXPECT_EQ(t.failures[0].productId, c.product);
    // A failure must also close the purchase, or the next one would be refused as still pending.
    EXPECT_FALSE(t.store->purchasePending());
  }
}

TEST_F(LocalStoreTest, TheConfirmerSeesTitleAndPriceAndAPurchaseWaitsForIt) {
  Ready();
  std::function<void(bool)> pendingAnswer;
  std::string shown;
  store->SetConfirmer([&](const Product& product, std::function<void(bool)> answer) {
    shown = product.title + " " + product.priceText;
    pendingAnswer = std::move(answer);
  });
  store->Purchase("com.test.gems");
  // Checked without a step: the confirmer is called inside Purchase, and only the outcome comes
  // later.
  EXPECT_EQ(shown, "100 Gems $0.99");
  store->Purchase("com.test.noads");
  app.Step();
  ASSERT_EQ(failures.size(), 1u) << "one purchase at a time";
  // The second purchase is refused without disturbing the first, which still waits for its answer
  // and succeeds below.
  EXPECT_EQ(failures[0].reason, PurchaseFailureReason::ExistingPurchasePending);
  EXPECT_TRUE(successes.empty());
  pendingAnswer(true);
  pendingAnswer(true);  // a second answer changes nothing
  app.Step();
  ASSERT_EQ(successes.size(), 1u);
  EXPECT_EQ(successes[0].productId, "com.test.gems");
}

TEST_F(LocalStoreTest, TheDoubleDeliveryKnobRepeatsOneTransaction) {
  Ready();
  store->DeliverNextSuccessTwice();
  store->Purchase("com.test.gems");
  app.Step();
  ASSERT_EQ(successes.size(), 2u);
  // Both deliveries carry one id, which is how a receiver can tell a repeat from a second
  // purchase.
  EXPECT_EQ(successes[0].transactionId, successes[1].transactionId);
  store->Purchase("com.test.gems");
  app.Step();
  EXPECT_EQ(successes.size(), 3u) << "the knob is spent";
}

TEST_F(LocalStoreTest, NonConsumablesAreOwnedOnceAndComeBackOnRestore) {
  Ready();
  store->Purchase("com.test.noads");
  store->Purchase("com.test.gems");  // pending: refused
  app.Step();
  ASSERT_EQ(successes.size(), 1u);
  const std::string original = successes[0].transactionId;
  store->Purchase("com.test.noads");
  app.Step();
  // The first failure is the gems purchase refused while the other was pending; the second, at
  // index 1, is the attempt to buy the owned product again.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[1].reason, PurchaseFailureReason::DuplicateTransaction);

  // Emptied so that the list below holds only what the restore delivers.
  successes.clear();
  bool restored = false;
  store->RestorePurchases([&](bool ok) { restored = ok; });
  EXPECT_FALSE(restored);
  app.Step();
  EXPECT_TRUE(restored);
  ASSERT_EQ(successes.size(), 1u) << "consumables are not restored";
  EXPECT_EQ(successes[0].productId, "com.test.noads");
  // A restore brings back the id of the first purchase and makes no new one; the restored flag is
  // what tells the two apart.
  EXPECT_EQ(successes[0].transactionId, original);
  EXPECT_TRUE(successes[0].restored);

  store->knobs().SetOffline(true);
  // Shows that the callback ran at all: offline, a restore must answer with false rather than stay
  // silent.
  bool answered = false;
  store->RestorePurchases([&](bool ok) {
    answered = true;
    restored = ok;
  });
  app.Step();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(restored);
}

}  // namespace
}  // namespace store
