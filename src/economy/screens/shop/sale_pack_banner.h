#pragma once

#include <optional>
#include <string>

#include "economy/offers/sale_offer_view.h"
#include "economy/packs/pack_types.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "shell/core/event_dispatcher.h"

namespace ui {
class Image;
class Text;
}  // namespace ui

namespace economy {

class ShopBannerController;

// The sale banner at the foot of the skins shop: it shows the pack the
// offers put on it, or hides; and on every purchase success it brings the
// skins in play and the shop up to date (the bought skin turns grey in the
// daily sale, a skin bought elsewhere leaves the lists).
class SalePackBanner : public SaleOfferView {
 public:
  // ---- designer values ----
  engine::Ref<ui::Image> icon;
  engine::Ref<ui::Text> nameText;

  // ---- run time ----
  engine::Ref<ShopBannerController> holder;
  std::optional<TypePackIAP> shownPack;

  // Starts listening to purchases.
  void Init(ShopBannerController& owner);
  // The pack to show, or nothing (hidden).
  void ShowPack(std::optional<TypePackIAP> pack);
  void ChangePack(const SalePackDataModel* salePack) override;
  void DeactivateBody() override { ShowPack(std::nullopt); }
  // The purchase listener.
  void ReloadItem(const std::string& sender);

 protected:
  void OnShown() override;
  void OnHidden() override;

 private:
  void OnBuyProductSuccess(const shell::EventPayload& payload);
  void ResizeShop(bool bannerShown);
  bool listening_ = false;
};

}  // namespace economy
