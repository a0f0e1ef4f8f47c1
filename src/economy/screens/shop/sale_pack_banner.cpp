/*
 * Runs the shop's sale banner for one sale pack at a time: its picture, prices, purchase count and
 * countdown. Init ties it to the controller that holds the picture's parent and leads to the shop
 * box, so it has to come before ChangePack, which fills the banner from the given pack. From then
 * on OnFrame counts remainTime down, a purchase refreshes the count, and the store's ready signal
 * fills the prices in again. Showing or hiding the banner also resizes the shop's scrolls.
 */
#include "economy/screens/shop/sale_pack_banner.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_config.h"
#include "economy/offers/sale_pack_data_model.h"
#include "economy/packs/iap_pack.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/shop_box.h"
#include "economy/store/iap_controller.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"

namespace economy {
namespace {

using screen_parts::SetShown;
using screen_parts::SetText;

// A number as the designers write percentages: 40, 12.5.
std::string Plain(float value) {
  // Default stream formatting drops trailing zeros, so 40.0f prints as 40 and 12.5f as 12.5.
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

void SalePackBanner::Init(ShopBannerController& owner) {
  controller = owner.RefAs<ShopBannerController>();
  // Init may run again to set another owner; a second registration would make each purchase reload
  // everything twice.
  if (listening_) return;
  Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::BUY_PRODUCT_SUCCESS,
                                                           {this, &SalePackBanner::OnBuyProductSuccess}));
  listening_ = true;
}

void SalePackBanner::OnBuyProductSuccess(const shell::EventPayload& payload) {
  ReloadItem(screen_parts::PayloadText(payload));
}

// The product name is not used: any purchase refreshes the skins in play, the shop box, the game
// screen and this banner's count. Setup is called only when a ShopBox instance exists, so a
// purchase elsewhere does not set up a shop.
void SalePackBanner::ReloadItem(const std::string& /*productName*/) {
  screen_parts::ReloadSkinsInPlay();
  // The box this banner belongs to, open or hidden, is refreshed in place.
  if (ShopBox::instance()) ShopBox::Setup(false);
  screen_parts::RefreshGameScreen();
  ChangeNumOfBuy();
}

// Keeps the raw pointer and reads it again every frame, so the model must outlive its use here.
// Null clears the pack and the button listeners but leaves the last picture and texts in place.
void SalePackBanner::ChangePack(const SalePackDataModel* salePack) {
  currentSalePack = salePack;
  for (const engine::Ref<ui::Button>* button : {&buyBtn, &showBtn}) {
    if (ui::Button* b = button->get()) b->onClick.RemoveAllListeners();
  }
  if (!salePack) return;
  object().SetActive(true);
  SetShown(timeTxt, true);
  screen_parts::Bind(buyBtn, *this, &SalePackBanner::OnClickBuyProduct);
  screen_parts::Bind(showBtn, *this, &SalePackBanner::OnClickBuyProduct);
  SpawnBanner();
  ChangePriceText();
  ChangeNumOfBuy();
  if (salePack->typeSale == TypeSale::Config) {
    const PackController* offers = PackController::Instance();
    // A missing controller or record gives -1, which hides the timer below; OnFrame then clamps
    // the value to 0.
    const SalePackConfig* record = offers ? offers->SeasonalConfig(salePack->typeConfigSale) : nullptr;
    remainTime = record ? static_cast<float>(shell::TimeManager::CaculateTime2(
                              device::UnbiasedClock::Current().Now(), record->end_date))
                        : -1;
    if (remainTime < 0) SetShown(timeTxt, false);
  } else {
    remainTime = static_cast<float>(salePack->GetRemainTime());
  }
  // Comes last because ChangePriceText and ChangeNumOfBuy may both have switched the same text.
  ActiveDefaultPriceText();
}

void SalePackBanner::SpawnBanner() {
  ShopBannerController* holder = controller.get();
  engine::Object* parent = holder ? holder->saleBannerParent.get() : nullptr;
  if (!parent || !currentSalePack) return;
  // Removes one live child, as each call adds at most one banner. Children already being destroyed
  // stay in the list for a while and are passed over.
  for (engine::Object* child : parent->children()) {
    if (child->destroying()) continue;
    child->SetActive(false);
    child->Destroy();
    break;
  }
  if (currentSalePack->shopBanner.empty()) return;
  engine::Object* banner = engine().resources().Instantiate(currentSalePack->shopBanner, parent);
  if (!banner) return;
  banner->SetLocalScale(1.0f);
  banner->SetLocalPosition({0, 0, 0});
  ui::RectTransform& rect = ui::RectOf(*banner);
  // For a banner stretched over its parent, these offsets put each edge 8 units outside it.
  rect.SetOffsetMax({8, 8});
  rect.SetOffsetMin({-8, -8});
}

void SalePackBanner::ChangePriceText() {
  const IAPPack* row = currentSalePack ? IAPDatabase::Of(engine()).GetPack(currentSalePack->typePackIAP) : nullptr;
  if (!row) return;
  if (currentSalePack->typePackIAP == TypePackIAP::ChristmasSalePack_3) {
    SetText(salePercentTxt, shell::Localize("s_free"));
    SetShown(defaultPriceTxt, false);
    SetShown(priceTxt, false);
    SetShown(claimNowButton, true);
    return;
  }
  SetText(salePercentTxt, shell::LocalizeFormat("s_sale_off", Plain(row->percentSale)));
  if (IapController* iap = IapController::Instance()) {
    SetText(defaultPriceTxt, iap->GetPrice(row->ProductID_Origin()));
    SetText(priceTxt, iap->GetPrice(row->ProductID()));
  }
  SetShown(priceTxt, true);
  SetShown(claimNowButton, false);
}

// A pack that can be bought once shows its original price; a repeatable one shows the purchases
// left and the total instead, such as 2 and 5.
void SalePackBanner::ChangeNumOfBuy() {
  const SalePackDataModel* sale = currentSalePack;
  if (!sale) return;
  if (!sale->buyMany) {
    SetShown(defaultPriceTxt, true);
    SetShown(numOfBuyTxt, false);
    return;
  }
  SetShown(defaultPriceTxt, false);
  SetShown(numOfBuyTxt, true);
  if (sale->typePackIAP == TypePackIAP::ChristmasSalePack_2) {
    SetText(numOfBuyTxt, shell::LocalizeFormat("s_wish", sale->RemainPurchase(), sale->buyTimes));
  } else if (sale->typePackIAP == TypePackIAP::BlackFridaySalePack_2) {
    SetText(numOfBuyTxt, shell::LocalizeFormat("s_deals", sale->RemainPurchase(), sale->buyTimes));
  }
}

void SalePackBanner::ActiveDefaultPriceText() {
  SetShown(defaultPriceTxt, currentSalePack && currentSalePack->typeSale != TypeSale::Config);
}

void SalePackBanner::OnClickBuyProduct() {
  shell::PlayClickSound();
  if (!currentSalePack) return;
  if (const PackController* offers = PackController::Instance()) offers->OpenPackBox(currentSalePack->typePackIAP);
}

void SalePackBanner::DeactivateBody() { object().SetActive(false); }

// ChangePack may have run before the store was ready, so the prices are asked for again here.
void SalePackBanner::OnCompleteIAPInit() {
  const IAPPack* row = currentSalePack ? IAPDatabase::Of(engine()).GetPack(currentSalePack->typePackIAP) : nullptr;
  IapController* iap = IapController::Instance();
  if (!row || !iap) return;
  SetText(salePercentTxt, Plain(row->percentSale) + "%\nOFF");
  SetText(defaultPriceTxt, iap->GetPrice(row->ProductID_Origin()));
  SetText(priceTxt, iap->GetPrice(row->ProductID()));
}

void SalePackBanner::OnFrame() {
  // Unscaled time keeps the countdown going while game time is slowed or paused. The clamp stops
  // it at zero: 0.01 left less a frame of 0.02 gives 0. The cast below cuts to whole seconds, so
  // 59.9 counts as 59.
  remainTime = std::max(0.0f, remainTime - engine().time().unscaledDeltaTime());
  if (!currentSalePack) return;
  const auto seconds = static_cast<int64_t>(remainTime);
  currentSalePack->CheckEndSale(seconds);
  SetText(timeTxt, shell::LocalizeFormat("s_timeleft", shell::TimeManager::ShowTime3(seconds)));
}

// Does nothing before Init has set the controller, or while that controller has no live shop box.
void SalePackBanner::ResizeShop(bool bannerShown) {
  ShopBannerController* owner = controller.get();
  ShopBox* box = owner ? owner->controller.get() : nullptr;
  if (!box) return;
  box->ChangeSizeOwnedScroll(bannerShown);
  box->ChangeSizePackScroll(bannerShown);
}

void SalePackBanner::OnShown() {
  if (IapController* iap = IapController::Instance()) {
    // The callback holds a Ref instead of this, so a signal that arrives after the banner is gone
    // does nothing.
    storeReady_ = iap->SubscribeReady([ref = RefAs<SalePackBanner>()] {
      if (SalePackBanner* live = ref.get()) live->OnCompleteIAPInit();
    });
  }
  ResizeShop(true);
}

void SalePackBanner::OnHidden() {
  storeReady_.Dispose();
  ResizeShop(false);
}

}  // namespace economy
