/*
 * Builds and runs a popup that offers tickets for watching a video or through two store packs.
 * RegisterShopTickitPvPBox ties the builder to the path that Setup loads from, so it has to run
 * before the first Setup. The builder links the widgets into the component's fields, and Setup
 * then binds the clicks and refreshes the prices. The video route pays out through a reward popup,
 * a pack tap goes to the store controller, and closing passes through an interstitial first.
 */
#include "pvp/shop/shop_tickit_pvp_box.h"

#include <string>
#include <utility>
#include <vector>

#include "economy/packs/iap_pack.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/rewards/gift_database.h"
#include "economy/rewards/gift_type.h"
#include "economy/rewards/root_services.h"
#include "economy/store/iap_controller.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/core/bind_click.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

namespace pvp {

namespace {

using economy::TypePackIAP;
using engine::Object;

// A pack the database does not know blanks the label, so no earlier price stays on show.
void SetPrice(engine::Ref<ui::Text>& text, economy::IapController& iap, TypePackIAP type) {
  ui::Text* label = text.get();
  if (!label) return;
  economy::IAPPack* pack = iap.inappDatabase().GetPack(type);
  label->text = pack ? iap.GetPrice(pack->ProductID()) : "";
}

}  // namespace

ShopTickitPvPBox* ShopTickitPvPBox::instance() { return shell::BoxInstance<ShopTickitPvPBox>::Get(); }

// The three arguments have no effect on the box. The result is null when the box cannot be loaded,
// so callers must check it.
ShopTickitPvPBox* ShopTickitPvPBox::Setup(std::optional<std::string> /*tickitText*/, bool /*isSaveBox*/,
                                          std::function<void()> /*reopen*/) {
  bool made = false;
  ShopTickitPvPBox* box = shell::BoxInstance<ShopTickitPvPBox>::LoadOnce(shell::PathTemplates::SHOP_TICKIT_PVP_BOX, made);
  if (!box) return nullptr;
  // Clicks are bound once, when the box is newly made; later calls reuse those bindings and only
  // reset the state below.
  if (made) {
    shell::BindClick(box->btnClose, *box, [](ShopTickitPvPBox& shop) { shop.HandleClose(); });
    shell::BindClick(box->btnWatchAdsToTakeTickit, *box, [](ShopTickitPvPBox& shop) { shop.HandleWatchVideo(); });
    shell::BindClick(box->btnPackTickitOne, *box, [](ShopTickitPvPBox& shop) { shop.HandleBuyPack(kPackOne); });
    shell::BindClick(box->btnPackTickitTwo, *box, [](ShopTickitPvPBox& shop) { shop.HandleBuyPack(kPackTwo); });
  }
  // A reused box may still carry the flag from a close that never finished, and HandleClose would
  // then ignore every tap.
  box->closing_ = false;
  box->RefreshPrices();
  return box;
}

// Without a store controller the labels keep their text, which is empty on a newly built box.
void ShopTickitPvPBox::RefreshPrices() {
  economy::IapController* iap = economy::IapController::Instance();
  if (!iap) return;
  SetPrice(tv_buttn_IAP_Pack_1, *iap, kPackOne);
  SetPrice(tv_buttn_IAP_Pack_2, *iap, kPackTwo);
}

void ShopTickitPvPBox::HandleWatchVideo() {
  shell::PlayClickSound();
  // The ad callbacks can run after the box is gone, so they hold a Ref and test it instead of
  // using this.
  const engine::Ref<ShopTickitPvPBox> self = RefAs<ShopTickitPvPBox>();
  // Serves both a missing ads service and the ad call's own callback. The toast appears at the
  // video button, or at the box when the button is gone.
  auto notLoaded = [self] {
    ShopTickitPvPBox* shop = self.get();
    if (!shop) return;
    ui::Button* button = shop->btnWatchAdsToTakeTickit.get();
    economy::ToastAt(button ? button->object().position() : shop->object().position(), "s_noads_moment");
  };
  ads_analytics::AdmobAds* ads = economy::RootAds(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  // The reward callback captures nothing from the box, so the ticket can still be paid after the
  // shop has been removed.
  ads->ShowVideoReward(
      [] {
        economy::RewardIAPBox* reward = economy::RewardIAPBox::Setup2(false, false);
        if (!reward) return;
        shell::GiftRewardShow ticket;
        ticket.type = economy::GiftType::Tickit;
        ticket.amountSingle = 1;
        // The ticket is claimed in the callback given to Show, not when the video ends. The amount
        // shown, the amount claimed and the count on the video card are separate literals of 1 and
        // must change together.
        reward->Show({ticket}, [] {
          economy::GiftDatabase::Of(engine::Engine::Current())
              .Claim(economy::GiftType::Tickit, 1, economy::Reason::none, true);
        });
      },
      notLoaded, nullptr, ads_analytics::ActionWatchVideo::Return,
      std::to_string(shell::UseProfile::Current().CurrentLevelPlay()), std::string(kVideoPlacement));
}

// Only starts the purchase; no ticket is added here. Without a store controller the tap just plays
// its sound.
void ShopTickitPvPBox::HandleBuyPack(TypePackIAP type) {
  shell::PlayClickSound();
  if (economy::IapController* iap = economy::IapController::Instance()) iap->BuyProduct(type);
}

void ShopTickitPvPBox::HandleClose() {
  // Further taps while the interstitial is pending are dropped, so one close asks for one ad.
  if (closing_) return;
  closing_ = true;
  shell::PlayClickSound();
  auto finish = [self = RefAs<ShopTickitPvPBox>()] {
    if (ShopTickitPvPBox* shop = self.get()) {
      // Cleared before closing so that the box can be closed again when it is next used.
      shop->closing_ = false;
      shop->CloseInBase();
    }
  };
  economy::ShowInterstitial(engine(), std::string(kClosePlacement), finish);
}

#ifndef NDEBUG
void ShopTickitPvPBox::CheckTickit() {
  shell::UseProfile profile = shell::UseProfile::Current();
  engine::Prefs::Group group(engine::Engine::Current().prefs());
  // Adds to the balance instead of setting it, so 3 tickets become 53.
  profile.SetAdsAndIapTickit(profile.AdsAndIapTickit() + 50);
  profile.SetIsRemoveAds(true);
}
#endif

namespace {

// Makes one card: background, ticket picture, amount and button. The button gets an empty caption
// of its own and a separate label on top, whose pointer goes out through priceOut so the caller
// can localize it or fill in a price. Pictures and texts are not raycast targets, which keeps them
// from taking the taps.
ui::Button* AddOffer(Object& row, const char* name, float x, int tickets, const char* sprite, std::string caption,
                     ui::Text** priceOut) {
  Object* card = ui::CreateUiObject(row, name, {0.5f, 0.5f}, {250, 420}, {x, 0});
  ui::AddImage(*card, "cell_bg")->raycastTarget = false;
  Object* picture = ui::CreateUiObject(*card, "Icon", {0.5f, 1}, {150, 150}, {0, -110});
  ui::AddImage(*picture, "icon_ticket", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* amount = ui::CreateUiObject(*card, "Amount", {0.5f, 1}, {220, 70}, {0, -220});
  ui::Text* amountText = ui::AddText(*amount, "x" + std::to_string(tickets), 48, ui::kInk, ui::TextAnchor::kMiddleCenter);
  amountText->raycastTarget = false;
  ui::Button* button = ui::CreateButton(*card, "Button", sprite, "", {220, 100}, {0.5f, 0}, {0, 70});
  Object* label = ui::CreateUiObject(button->object(), "Label", {0.5f, 0.5f}, {200, 80}, {0, 0});
  ui::Text* text = ui::AddText(*label, std::move(caption), 40, engine::Color::White(), ui::TextAnchor::kMiddleCenter);
  text->raycastTarget = false;
  if (priceOut) *priceOut = text;
  return button;
}

// Read once while the popup is built, and RefreshPrices does not update it. The store controller
// must exist by then, as a missing controller or pack makes the card read x0.
int TicketsOf(TypePackIAP type) {
  economy::IapController* iap = economy::IapController::Instance();
  economy::IAPPack* pack = iap ? iap->inappDatabase().GetPack(type) : nullptr;
  return pack ? pack->GetAmount(economy::GiftType::Tickit) : 0;
}

Object* BuildShopTickitPvPBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "ShopTickitPvPBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_tickets"), {900, 760});
  parts.title->object().AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_tickets"; });
  // The panel's own button row is hidden because each offer card carries its button.
  parts.buttons->SetActive(false);
  Object* row = ui::CreateUiObject(*parts.body, "Offers", {0.5f, 0.5f}, {840, 440});
  ui::Text* videoText = nullptr;
  // The cards are 250 wide and 280 apart, which leaves gaps of 30 and a total width of 810 inside
  // the 840 row.
  ui::Button* video = AddOffer(*row, "Video", -280, 1, "button_green", shell::LocalizedText("s_free"), &videoText);
  // Only the video label gets a localization key; the two price labels have none because SetPrice
  // writes their text.
  videoText->object().AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_free"; });
  Object* videoIcon = ui::CreateUiObject(video->object(), "VideoIcon", {0, 1}, {52, 52}, {12, -8});
  ui::AddImage(*videoIcon, "icon_video", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  ui::Text* priceOne = nullptr;
  ui::Text* priceTwo = nullptr;
  ui::Button* one = AddOffer(*row, "PackOne", 0, TicketsOf(ShopTickitPvPBox::kPackOne), "button_blue", "", &priceOne);
  ui::Button* two = AddOffer(*row, "PackTwo", 280, TicketsOf(ShopTickitPvPBox::kPackTwo), "button_blue", "", &priceTwo);
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  // Setup relies on these links for its click bindings and prices, so a new button or label needs
  // a line here as well.
  root->AddComponentWith<ShopTickitPvPBox>([&](ShopTickitPvPBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.btnClose = close->RefAs<ui::Button>();
    box.btnWatchAdsToTakeTickit = video->RefAs<ui::Button>();
    box.btnPackTickitOne = one->RefAs<ui::Button>();
    box.btnPackTickitTwo = two->RefAs<ui::Button>();
    box.tv_buttn_IAP_Pack_1 = priceOne->RefAs<ui::Text>();
    box.tv_buttn_IAP_Pack_2 = priceTwo->RefAs<ui::Text>();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterShopTickitPvPBox(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::SHOP_TICKIT_PVP_BOX), BuildShopTickitPvPBox);
}

}  // namespace pvp
