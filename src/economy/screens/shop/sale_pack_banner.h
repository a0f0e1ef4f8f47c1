#pragma once

#include <string>
#include <vector>

#include "economy/offers/sale_offer_view.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"
#include "shell/core/event_dispatcher.h"

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace economy {

class ShopBannerController;

// The sale banner at the foot of the skins shop: the pack the offers show
// now, with its own banner picture, sale percent, prices (or purchases left)
// and countdown; a tap opens the pack's box. On every purchase success it
// brings the skins in play, the shop and the gameplay screen up to date.
class SalePackBanner : public SaleOfferView {
 public:
  // ---- designer values ----
  std::vector<engine::Ref<ui::Image>> skins;
  engine::Ref<ui::Button> buyBtn, showBtn;
  // Shown instead of the price by the pack that is claimed, not bought.
  engine::ObjectRef claimNowButton;
  engine::Ref<ui::Text> timeTxt, priceTxt, defaultPriceTxt, salePercentTxt, numOfBuyTxt;

  // ---- run time ----
  const SalePackDataModel* currentSalePack = nullptr;
  engine::Ref<ShopBannerController> controller;
  float remainTime = 0;

  // Starts listening to purchases.
  void Init(ShopBannerController& owner);
  void ChangePack(const SalePackDataModel* salePack) override;
  void DeactivateBody() override;
  void OnClickBuyProduct();
  // The purchase listener.
  void ReloadItem(const std::string& productName);
  // The store's prices have come.
  void OnCompleteIAPInit();

 protected:
  void OnShown() override;
  void OnHidden() override;
  void OnFrame() override;

 private:
  void SpawnBanner();
  void ChangePriceText();
  void ChangeNumOfBuy();
  void ActiveDefaultPriceText();
  void OnBuyProductSuccess(const shell::EventPayload& payload);
  void ResizeShop(bool bannerShown);
  bool listening_ = false;
  engine::Subscription storeReady_;
};

}  // namespace economy
