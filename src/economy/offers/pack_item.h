#pragma once

#include <string_view>

#include "economy/offers/sale_offer_view.h"
#include "platform/engine/core/handle.h"

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace economy {

// The pack button of the gameplay screen: the picture and countdown of the
// pack the offers show now; a tap opens that pack's box. Its countdown is
// its own copy, set when a pack is handed over and counted down every
// frame; at 0 it ends the offer, which the offers then drop.
class PackItem : public SaleOfferView {
 public:
  static constexpr std::string_view kTemplate = "UI/PackItem";

  // ---- designer values ----
  engine::Ref<ui::Image> icon;
  engine::Ref<ui::Text> timeTxt;
  engine::Ref<ui::Button> showBtn;

  // ---- run time ----
  const SalePackDataModel* currentSalePack = nullptr;
  double remainTime = 0;

  void OnBound() override { Init(); }
  void Init();
  void ChangePack(const SalePackDataModel* salePack) override;
  void ActiveBody();
  void DeactivateBody() override;
  void OnClickShowPack();

 protected:
  void OnFrame() override;
};

}  // namespace economy
