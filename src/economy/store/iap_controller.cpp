/*
 * Sells packs in two ways: store products, whose purchases come back through a listener, and packs
 * paid with coins, gems or a watched ad. Init registers the products and the callbacks; BuyProduct
 * only starts a purchase, and the grant happens in OnPurchaseSucceeded, behind a ledger of
 * transaction ids. BuyProductNotInapp pays and grants by itself, at once except for an ad. A
 * successful purchase on either path claims the pack and then posts BUY_PRODUCT_SUCCESS, with the
 * product id for a store purchase and the pack name otherwise.
 */
#include "economy/store/iap_controller.h"

#include <vector>

#include "economy/packs/iap_pack.h"
#include "economy/rewards/gift_database.h"
#include "economy/rewards/root_services.h"
#include "economy/store/purchase_ledger.h"
#include "platform/device/log_hash.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "services/ads_analytics/admob_ads.h"
#include "services/ads_analytics/analytics_controller.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"

namespace economy {
namespace {

void Post(shell::EventID id, const std::string& payload) { shell::EventDispatcher::Instance().PostEvent(id, payload); }

}  // namespace

IapController* IapController::Instance() {
  if (shell::GameController* root = shell::GameController::Instance()) {
    if (IapController* iap = root->services.Find<IapController>()) return iap;
  }
  return engine::Engine::Current().FindObjectOfType<IapController>();
}

IAPDatabase& IapController::inappDatabase() { return IAPDatabase::Of(engine()); }

bool IapController::isIapInited() const { return store::Store::Of(engine()).IsReady(); }

void IapController::Init() {
  std::vector<store::ProductDefinition> products;
  for (const IAPPack& pack : inappDatabase().lstPacksInapp) {
    products.push_back({pack.ProductID(), pack.productType});
    // A pack on sale also registers its origin id under the same product type, so three packs with
    // one on sale make four definitions.
    if (pack.isSale) products.push_back({pack.ProductID_Origin(), pack.productType});
  }
  // The store keeps the listener after this method returns, so the purchase callbacks hold a Ref
  // and test it on each call instead of capturing this.
  const engine::Ref<IapController> self = RefAs<IapController>();
  store::StoreListener listener;
  listener.onInitialized = [] { engine::Log::Info("IAP: the store is ready"); };
  listener.onInitializeFailed = [](const std::string& message) {
    engine::Log::Warning("IAP: the store could not start: " + message);
  };
  listener.onPurchaseSucceeded = [self](const store::Purchase& purchase) {
    if (IapController* iap = self.get()) {
      iap->OnPurchaseSucceeded(purchase);
    } else {
      engine::Log::Error("IAP: a purchase arrived with no purchase controller; nothing granted: " +
                         purchase.productId);
    }
  };
  listener.onPurchaseFailed = [self](const store::PurchaseFailure& failure) {
    if (IapController* iap = self.get()) iap->OnPurchaseFailed(failure);
  };
  store::Store::Of(engine()).Initialize(std::move(products), std::move(listener));
}

engine::Subscription IapController::SubscribeReady(std::function<void()> observer) {
  return store::Store::Of(engine()).SubscribeReady(std::move(observer));
}

// An empty store text falls back to the pack's defaultPrice, and an id that no pack has gives an
// empty string.
std::string IapController::GetPrice(std::string_view productId) {
  std::string text = store::Store::Of(engine()).PriceText(productId);
  if (!text.empty()) return text;
  if (const IAPPack* pack = inappDatabase().GetPackByProductId(productId)) return pack->defaultPrice;
  return {};
}

void IapController::BuyProduct(TypePackIAP type) {
  const IAPPack* pack = inappDatabase().GetPack(type);
  if (!pack) {
    engine::Log::Error("IAP: no store pack " + TypePackIAPName(type));
    return;
  }
  BuyProductId(pack->ProductID());
}

void IapController::BuyProductId(const std::string& productId) { store::Store::Of(engine()).Purchase(productId); }

void IapController::RestorePurchases(std::function<void(bool ok)> done) {
  store::Store::Of(engine()).RestorePurchases(std::move(done));
}

// Runs for new and restored purchases alike. The order matters: find the pack, check the ledger,
// record and claim, then log and announce, so an unknown product or a repeated transaction returns
// before anything is granted or announced.
void IapController::OnPurchaseSucceeded(const store::Purchase& purchase) {
  IAPPack* pack = inappDatabase().GetPackByProductId(purchase.productId);
  if (!pack) {
    engine::Log::Error("IAP: a purchase of \"" + purchase.productId + "\", which no pack sells, grants nothing");
    return;
  }
  engine::Prefs& store = engine().prefs();
  PurchaseLedger ledger(store);
  if (!purchase.transactionId.empty() && ledger.Has(purchase.transactionId)) {
    engine::Log::Info("IAP: transaction " + device::HashForLog(purchase.transactionId) +
                      " was granted already; nothing more");
    return;
  }
  {
    // The ledger entry and the grant reach the store together.
    engine::Prefs::Group group(store);
    if (purchase.transactionId.empty()) {
      engine::Log::Warning("IAP: a purchase of \"" + purchase.productId + "\" without a transaction id");
    } else {
      ledger.Record(purchase.transactionId);
    }
    pack->Claim(isIapInited(), true);
  }
  // A restore gives back what was bought before: it earns nothing new.
  if (!purchase.restored) LogPurchase(purchase);
  Post(shell::EventID::BUY_PRODUCT_SUCCESS, pack->ProductID());
}

void IapController::LogPurchase(const store::Purchase& purchase) {
  // The store may have no such product; the logs then go out with an empty price and currency.
  const std::optional<store::Product> product = store::Store::Of(engine()).GetProduct(purchase.productId);
  const std::string priceText = product ? product->priceText : std::string();
  const std::string currency = product ? product->isoCurrencyCode : std::string();
  ads_analytics::AnalyticsController::LogBuyInapp(purchase.productId, purchase.transactionId);
  ads_analytics::AnalyticsController::AppsFlyerPurchaseEvent(purchase.productId,
                                                             product ? product->localizedPrice : std::string(), currency);
  // The grant is already made at this point, so an exception from this log is caught here;
  // otherwise it would skip the BUY_PRODUCT_SUCCESS event that follows in OnPurchaseSucceeded.
  try {
    publisher_sdk::DWHLog::Log().InAppLog(shell::UseProfile::Current().CurrentLevel(), purchase.productId, currency,
                                          priceText, purchase.transactionId, "", "shop");
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

void IapController::OnPurchaseFailed(const store::PurchaseFailure& failure) {
  engine::Log::Info(engine::Log::Line("IAP: the purchase of \"", failure.productId, "\" did not complete (",
                                      store::PurchaseFailureReasonName(failure.reason), ")"));
}

// A pack that does not exist gives 0, the same answer as a pack priced 0, so 0 alone does not tell
// the two apart.
int IapController::GetPriceNotInapp(TypePackIAP typePack) {
  const IAPPack* pack = inappDatabase().GetPackNotInapp(typePack);
  return pack ? pack->price : 0;
}

void IapController::BuyProductNotInapp(TypePackIAP typePack, bool isSync) {
  const std::string name = TypePackIAPName(typePack);
  // Goes out before the pack lookup, the balance test and any ad, so it marks an attempt, not a
  // completed purchase.
  Post(shell::EventID::BUY_PRODUCT_SUCCESS_FIRST, name);
  IAPPack* pack = inappDatabase().GetPackNotInapp(typePack);
  if (!pack) {
    engine::Log::Error("IAP: no pack " + name + " to buy outside the store");
    return;
  }
  shell::UseProfile profile = shell::UseProfile::Current();
  switch (pack->typeBuy) {
    case TypeBuy::Coin:
    case TypeBuy::Gem: {
      const bool coins = pack->typeBuy == TypeBuy::Coin;
      const int balance = coins ? profile.Coin() : profile.Gem();
      // A balance equal to the price is enough: 100 coins buy a pack priced 100, 99 do not.
      if (balance < pack->price) {
        Post(coins ? shell::EventID::NOT_ENOUGH_COIN_TO_BUY : shell::EventID::NOT_ENOUGH_GEM_TO_BUY, name);
        return;
      }
      {
        // Paying and granting are one change of the profile.
        engine::Prefs::Group group(engine().prefs());
        // Payment is a claim of a negative amount: a price of 50 claims -50 of the currency.
        GiftDatabase::Of(engine()).Claim(coins ? GiftType::Coin : GiftType::Gem, -pack->price, Reason::none, isSync);
        pack->Claim(true, isSync);
      }
      Post(shell::EventID::BUY_PRODUCT_SUCCESS, name);
      return;
    }
    case TypeBuy::Video: {
      ads_analytics::AdmobAds* ads = RootAds(engine());
      // Captures nothing, so it serves both the missing ad service below and the callback handed
      // to ShowVideoReward.
      auto notLoaded = [] { ToastAtLastTouch(engine::Engine::Current(), "s_noads_moment"); };
      if (!ads) {
        notLoaded();
        return;
      }
      const engine::Ref<IapController> self = RefAs<IapController>();
      // The reward can arrive after this method has returned, so the callback captures the pack's
      // type and name by value and looks the pack up again rather than keeping the pointer; with
      // the controller or the pack gone, nothing is granted.
      ads->ShowVideoReward(
          [self, typePack, isSync, name] {
            IapController* iap = self.get();
            IAPPack* rewarded = iap ? iap->inappDatabase().GetPackNotInapp(typePack) : nullptr;
            if (!rewarded) return;
            rewarded->Claim(true, isSync);
            Post(shell::EventID::BUY_PRODUCT_SUCCESS, name);
          },
          notLoaded, nullptr, ads_analytics::ActionWatchVideo::None, "", "Video_Claim" + name);
      // No success event is posted here, because starting an ad earns nothing yet; the reward
      // callback posts it after the claim.
      return;
    }
    default:
      pack->Claim(true, isSync);
      Post(shell::EventID::BUY_PRODUCT_SUCCESS, name);
      return;
  }
}

}  // namespace economy
