#include "economy/screens/shop/sale_pack_banner.h"

#include "economy/offers/sale_pack_data_model.h"
#include "economy/packs/iap_pack.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/shop_box.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace economy {

void SalePackBanner::Init(ShopBannerController& owner) {
  holder = owner.RefAs<ShopBannerController>();
  if (listening_) return;
  Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::BUY_PRODUCT_SUCCESS,
                                                           {this, &SalePackBanner::OnBuyProductSuccess}));
  listening_ = true;
}


void SalePackBanner::OnBuyProductSuccess(const shell::EventPayload& payload) {
  ReloadItem(screen_parts::PayloadText(payload));
}

void SalePackBanner::ReloadItem(const std::string& /*sender*/) {
  screen_parts::ReloadSkinsInPlay();
  // The box this banner belongs to, open or hidden, is refreshed in place.
  if (ShopBox::instance()) ShopBox::Setup(false);
}

void SalePackBanner::ShowPack(std::optional<TypePackIAP> pack) {
  shownPack = pack;
  const IAPPack* row = pack ? IAPDatabase::Of(engine()).GetPackAll(*pack) : nullptr;
  if (!row) {
    object().SetActive(false);
    return;
  }
  if (ui::Image* picture = icon.get()) picture->sprite = row->icon;
  screen_parts::SetText(nameText, row->tittle);
  object().SetActive(true);
}

void SalePackBanner::ChangePack(const SalePackDataModel* salePack) {
  ShowPack(salePack ? std::optional<TypePackIAP>(salePack->typePackIAP) : std::nullopt);
}

void SalePackBanner::ResizeShop(bool bannerShown) {
  ShopBannerController* owner = holder.get();
  ShopBox* box = owner ? owner->controller.get() : nullptr;
  if (!box) return;
  box->ChangeSizeOwnedScroll(bannerShown);
  box->ChangeSizePackScroll(bannerShown);
}

void SalePackBanner::OnShown() { ResizeShop(true); }

void SalePackBanner::OnHidden() { ResizeShop(false); }

}  // namespace economy
