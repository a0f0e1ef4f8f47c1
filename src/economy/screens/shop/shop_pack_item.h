#pragma once

#include <functional>
#include <string>
#include <vector>

#include "economy/packs/pack_types.h"
#include "economy/screens/shop/shop_types.h"
#include "economy/screens/shop/skin_previews.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/object.h"
#include "platform/engine/reactive/reactive.h"

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace economy {

struct IAPPack;
struct BirdSkinData;
struct BranchSkinData;
struct ThemeSkinData;

// The pack cell. On the shop's Pack tab it shows a sale pack and opens the
// pack's own box; in a skin tab's daily sale it shows a store skin (bird,
// branch or theme) and starts the store purchase of that skin's pack. Store
// prices arrive when the store is ready and are written in place.
class ShopPackItem : public engine::Component {
 public:
  // Degrees per second the aura of a cell on sale turns.
  static constexpr float kAuraSpeed = 30;

  // ---- designer values ----
  // [0] a cell on sale, [1] an owned skin; [0] of the buy button.
  std::vector<std::string> backgroundSprites;
  std::vector<std::string> buttonSprites;
  // Shown instead of the price by the one pack that is claimed, not bought.
  engine::ObjectRef claimObj;
  engine::ObjectRef aura;
  engine::ObjectRef birdAnimParent;
  engine::ObjectRef branchAnimParent;
  // The pack's or the theme's picture.
  engine::Ref<ui::Image> icon;
  // A branch's picture when it has no animated view.
  engine::Ref<ui::Image> branchIcon;
  engine::Ref<ui::Button> buyBtn;
  // The whole cell of a pack: opens its box.
  engine::Ref<ui::Button> showBoxBtn;
  engine::Ref<ui::Image> background;
  engine::Ref<ui::Image> buttonBackground;
  engine::Ref<ui::Text> priceText;
  // The undiscounted price (struck through by the layout).
  engine::Ref<ui::Text> defaultPriceText;
  engine::Ref<ui::Text> numOfBuyTxt;
  engine::ObjectRef tick;

  // ---- run time ----
  TypePackIAP typePack{};
  bool rotateAura = false;
  ShopType itemType = ShopType::Pack;

  // A pack of the Pack tab (typePack set by the builder).
  void Init();
  void SetIAPPack(const IAPPack& pack);
  void SetPack(TypePackIAP type);
  void ChangeNumOfBuy();
  void ActiveDefaultPriceText();
  void SetUI(bool isActive);
  void DisableAll();

  // A store skin on sale, or already owned (grey, with its tick).
  void SetBird(const BirdSkinData& row);
  void SetGrayBird(const BirdSkinData& row);
  void SetBranch(const BranchSkinData& row);
  void SetGrayBranch(const BranchSkinData& row);
  void SetTheme(const ThemeSkinData& row);
  void SetGrayTheme(const ThemeSkinData& row);
  // The same inside the pop, staggered by the slot's index.
  void SetBirdWithAnimation(const BirdSkinData& row, int index);
  void SetBranchWithAnimation(const BranchSkinData& row, int index);
  void SetThemeWithAnimation(const ThemeSkinData& row, int index);

  void EnableBody() { object().SetActive(true); }
  void DisableBody() { object().SetActive(false); }
  void OnClickBuy();
  // The store's prices have come: the price texts again.
  void OnCompleteIAPInit();

 protected:
  void OnShown() override;
  void OnHidden() override;
  void OnFrame() override;

 private:
  SkinPreviewParts Previews() const;
  engine::Subscription storeReady_;
};

}  // namespace economy
