/*
 * Runs the currency shop popup and its coin, store gem and video gem cells. Setup loads the box
 * once, binds the cells through the controller, then scrolls to the wanted currency. Each cell
 * takes a copy of its table row and passes purchases to IapController; the result comes back as a
 * BUY_PRODUCT_SUCCESS event, whose text a cell compares with its own pack before it changes state.
 * The video cell also counts watched ads itself, and joins the controller's countdown list when
 * its day is used up.
 */
#include "economy/shop/currency_shop_box.h"

#include <algorithm>
#include <any>
#include <string>

#include "economy/packs/iap_pack.h"
#include "economy/rewards/amounts.h"
#include "economy/rewards/root_services.h"
#include "economy/store/iap_controller.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/localization/localization.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

void SetText(const engine::Ref<ui::Text>& ref, std::string text) {
  if (ui::Text* label = ref.get()) label->SetText(std::move(text));
}

void SetShown(const engine::ObjectRef& ref, bool shown) {
  if (engine::Object* object = ref.get()) object->SetActive(shown);
}

// A button's run-time listeners, replaced by one that calls the cell.
template <typename Cell>
void Bind(const engine::Ref<ui::Button>& button, Cell& cell) {
  ui::Button* b = button.get();
  if (!b) return;
  // Clearing first keeps a repeated Init from leaving two listeners on one button, which would
  // start two purchases per click.
  b->onClick.RemoveAllListeners();
  cell.Keep(b->onClick.AddListener([ref = cell.template RefAs<Cell>()] {
    if (Cell* live = ref.get()) live->OnClickBuy();
  }));
}

std::string PayloadText(const shell::EventPayload& payload) {
  // The cast matches the exact type, so a payload that holds anything but a std::string gives an
  // empty text.
  if (const auto* text = std::any_cast<std::string>(&payload)) return *text;
  return {};
}

}  // namespace

// ---- ShopCurrencyItem ----

void ShopCurrencyItem::Init(CurrencyShopController& owner) {
  controller = owner.RefAs<CurrencyShopController>();
  // The row is a copy, but its counters are read from the preferences on each call, so they stay
  // current.
  packData = CurrencyPackDatabase::Of(engine()).GetPack(orignalyTypePack);
  IAPDatabase& packs = IAPDatabase::Of(engine());
  // Either pointer is null when the store list has no such pack, so the code that uses them checks
  // first.
  originalPack = packs.GetPack(orignalyTypePack);
  offerPack = packs.GetPack(offerTypePack);
  SetText(quantityRewardText, std::to_string(packData.GetQuantityReward()));
  Bind(buyBtn, *this);
  // A second Init must not register again: the video cell's ReloadState takes one reward off the
  // day on every call, so a doubled event would take two.
  if (!listening_) {
    Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::BUY_PRODUCT_SUCCESS,
                                                             {this, &ShopCurrencyItem::OnBuyProductSuccess}));
    listening_ = true;
  }
}

void ShopCurrencyItem::OnBuyProductSuccess(const shell::EventPayload& payload) { ReloadState(PayloadText(payload)); }

void ShopCurrencyItem::OnClickBuy() { shell::PlayClickSound(); }

// ---- ShopCoinItem ----

void ShopCoinItem::Init(CurrencyShopController& owner) {
  ShopCurrencyItem::Init(owner);
  IapController* iap = IapController::Instance();
  SetText(priceText, std::to_string(iap ? iap->GetPriceNotInapp(orignalyTypePack) : 0));
}

void ShopCoinItem::OnClickBuy() {
  ShopCurrencyItem::OnClickBuy();
  if (IapController* iap = IapController::Instance()) iap->BuyProductNotInapp(packData.TypePack(), true);
}

void ShopCoinItem::OnShown() {
  // The cell listens only between OnShown and OnHidden, so a hidden popup neither scrolls nor
  // shows a toast when gems run short elsewhere.
  notEnoughGem_ = shell::EventDispatcher::Instance().RegisterListener(shell::EventID::NOT_ENOUGH_GEM_TO_BUY,
                                                                      {this, &ShopCoinItem::OnNotEnoughGem});
}

void ShopCoinItem::OnHidden() { notEnoughGem_.Dispose(); }

void ShopCoinItem::OnNotEnoughGem(const shell::EventPayload& payload) {
  // The event reaches every shown coin cell; only the one whose pack was refused may answer, or
  // the toast would appear once per cell.
  if (PayloadText(payload) != TypePackIAPName(orignalyTypePack)) return;
  if (CurrencyShopController* list = controller.get()) {
    if (CurrencyShopBox* box = list->controller.get()) box->InitState(CurrencyType::Gem);
  }
  ToastAt(object().position(), "s_need_more_gem");
}

// ---- ShopIAPGemItem ----

void ShopIAPGemItem::Init(CurrencyShopController& owner) {
  // The base Init must come first, because InitState reads the row and the packs it fetches.
  ShopCurrencyItem::Init(owner);
  InitState();
  Bind(buyBg, *this);
  if (IapController* iap = IapController::Instance()) {
    // The cell draws itself at once and again when the store reports ready, so that a price
    // fetched too early is replaced.
    storeReady_ = iap->SubscribeReady([ref = RefAs<ShopIAPGemItem>()] {
      if (ShopIAPGemItem* live = ref.get()) live->InitState();
    });
  }
}

void ShopIAPGemItem::InitState() {
  if (packData.originaTypePack != orignalyTypePack) return;  // no row of this pack
  const bool offerOpen = packData.OneTimeOffer();
  // Without an offer pack the price label is left as it is, while the reward labels below are
  // still updated.
  if (offerPack) {
    const IAPPack* priced = offerOpen ? offerPack : originalPack;
    IapController* iap = IapController::Instance();
    if (priced && iap) SetText(priceText, iap->GetPrice(priced->ProductID()));
  }
  // While the offer is open the cell shows both amounts, the ordinary one beside the offer's;
  // afterwards only the ordinary one remains.
  SetShown(originalRewardObj, offerOpen);
  SetShown(oneTimeOfferObj, offerOpen);
  if (offerOpen) {
    SetText(originalRewardText, std::to_string(packData.GetOriginalQuantityReward()));
    SetText(quantityRewardText, std::to_string(packData.GetOfferQuantityReward()));
  } else {
    SetText(quantityRewardText, std::to_string(packData.GetOriginalQuantityReward()));
  }
}

void ShopIAPGemItem::ReloadState(const std::string& sender) {
  // Store purchases are matched by product id, unlike coin and video packs, which are matched by
  // kind name. Buying the ordinary pack therefore changes nothing here.
  if (!offerPack || sender != offerPack->ProductID()) return;
  packData.OffOneTimeOffer();
  // With the offer closed, this redraw switches to the ordinary price and amount, and TypePack
  // gives the ordinary pack to the next click.
  InitState();
}

void ShopIAPGemItem::OnClickBuy() {
  ShopCurrencyItem::OnClickBuy();
  // The pack is chosen at click time, so the purchase follows the offer flag as it is now.
  if (IapController* iap = IapController::Instance()) iap->BuyProduct(packData.TypePack());
}

// ---- ShopVideoGemItem ----

void ShopVideoGemItem::Init(CurrencyShopController& owner) {
  // The base Init also sets the controller, which UpdateRemainText needs to join the countdown
  // when no reward is left.
  ShopCurrencyItem::Init(owner);
  InitState();
}

void ShopVideoGemItem::InitState() {
  UpdateWatchText();
  UpdateRemainText();
}

void ShopVideoGemItem::UpdateWatchText() {
  SetText(watchText, std::to_string(packData.CurrentWatchTime()) + "/" + std::to_string(packData.watchTime));
}

void ShopVideoGemItem::UpdateRemainText() {
  const int left = packData.CurrentWatchTimePerDay();
  SetText(remainText, shell::LocalizeFormat("s_turnsremain", left));
  if (left != 0) return;
  // The day is used up: the cell stays off for the life of the popup and
  // counts down to midnight.
  if (ui::Image* image = buttonUI.get()) image->sprite = disableSprite;
  if (ui::Button* button = buyBtn.get()) {
    engine::Engine::Current().tweens().KillTarget(&button->object());
    button->interactable = false;
  }
  // From here on OnFrame overwrites the remaining-turns text with the time left until the day
  // ends.
  if (CurrencyShopController* list = controller.get()) list->AddCountDownItem(*this);
}

void ShopVideoGemItem::CountDownTime(const std::string& text) { SetText(remainText, text); }

void ShopVideoGemItem::OnClickBuy() {
  ShopCurrencyItem::OnClickBuy();
  // With watchTime 3, the clicks at counts 0 and 1 show an ad here and raise the count to 1 and 2.
  // The click at count 2 goes to the controller instead, and its success event brings the count
  // back to 0 through ReloadState. With watchTime 1 every click takes this path.
  if (packData.CheckGetReward()) {
    if (IapController* iap = IapController::Instance()) iap->BuyProductNotInapp(packData.TypePack(), true);
    return;
  }
  // The ad may end after the popup is gone, so the callbacks hold a reference they can check
  // instead of the cell itself.
  const engine::Ref<ShopVideoGemItem> self = RefAs<ShopVideoGemItem>();
  auto notLoaded = [self] {
    if (ShopVideoGemItem* live = self.get()) {
      ui::Button* button = live->buyBtn.get();
      ToastAt(button ? button->object().position() : live->object().position(), "s_noads_moment");
    }
  };
  ads_analytics::AdmobAds* ads = RootAds(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  ads->ShowVideoReward(
      [self] {
        ShopVideoGemItem* live = self.get();
        if (!live) return;
        // A watched ad changes only the ad count; the day's rewards go down in ReloadState, once
        // the pack has been given.
        live->packData.SetCurrentWatchTime(SaturatingAdd(live->packData.CurrentWatchTime(), 1));
        live->UpdateWatchText();
      },
      notLoaded, nullptr, ads_analytics::ActionWatchVideo::ClaimGem,
      std::to_string(shell::UseProfile::Current().CurrentLevelPlay()), "Video_ClaimGemInShop");
}

void ShopVideoGemItem::ReloadState(const std::string& sender) {
  if (sender != TypePackIAPName(orignalyTypePack)) return;
  packData.SetCurrentWatchTime(0);
  // With one reward left this stores 0, and the InitState below then disables the button. At 0 the
  // setter's clamp keeps it there.
  packData.SetCurrentWatchTimePerDay(SaturatingAdd(packData.CurrentWatchTimePerDay(), -1));
  InitState();
}

// ---- CurrencyShopController ----

void CurrencyShopController::InitItem() {
  for (const engine::Ref<ShopCurrencyItem>& ref : listItem) {
    if (ShopCurrencyItem* item = ref.get()) item->Init(*this);
  }
}

void CurrencyShopController::AddCountDownItem(ShopVideoGemItem& item) {
  // UpdateRemainText asks for this on every refresh at 0 rewards left, so a cell already listed is
  // not added twice.
  const bool listed = std::any_of(listCountdownItem.begin(), listCountdownItem.end(),
                                  [&](const engine::Ref<ShopVideoGemItem>& ref) { return ref.get() == &item; });
  if (!listed) listCountdownItem.push_back(item.RefAs<ShopVideoGemItem>());
}

void CurrencyShopController::OnFrame() {
  if (listCountdownItem.empty()) return;
  // The time is formatted once per frame and shared by all listed cells; with none listed the work
  // is skipped.
  const std::string text = shell::TimeManager::GetStringTimeUntilEndDay();
  for (const engine::Ref<ShopVideoGemItem>& ref : listCountdownItem) {
    if (ShopVideoGemItem* item = ref.get()) item->CountDownTime(text);
  }
}

// ---- CurrencyShopBox ----

CurrencyShopBox* CurrencyShopBox::Setup(CurrencyType currencyType, bool, bool, bool, std::function<void()>) {
  bool made = false;
  CurrencyShopBox* box = shell::BoxInstance<CurrencyShopBox>::LoadOnce(shell::PathTemplates::CURRENCY_SHOP_BOX, made);
  if (!box) return nullptr;
  // Cells and buttons are set up only when the box is first created, while the scroll below
  // happens on every call, so reopening the shop can lead to the other currency.
  if (made) box->Init();
  box->InitState(currencyType);
  return box;
}

void CurrencyShopBox::Init() {
  if (ui::Button* close = closeBtn.get()) {
    close->onClick.RemoveAllListeners();
    Keep(close->onClick.AddListener([ref = RefAs<CurrencyShopBox>()] {
      if (CurrencyShopBox* live = ref.get()) live->OnClickClose();
    }));
  }
  if (CurrencyShopController* list = currencyShopController.get()) {
    list->InitItem();
    // The link back to the box is set after the cells' Init, so a cell must not rely on it there;
    // the coin cell follows it only later, when it handles an event.
    list->controller = RefAs<CurrencyShopBox>();
  }
}

void CurrencyShopBox::InitState(CurrencyType currencyType) {
  ui::RectTransform* list = container.get();
  if (!list) return;
  // CurrencyType::None matches neither branch and leaves the list where it was.
  if (currencyType == CurrencyType::Coin) {
    ui::UiTween::AnchorMoveY(list, kCoinRowsY, kScrollSeconds);
  } else if (currencyType == CurrencyType::Gem) {
    ui::UiTween::AnchorMoveY(list, kGemRowsY, kScrollSeconds);
  }
}

void CurrencyShopBox::OnClickClose() { Close(); }

}  // namespace economy
