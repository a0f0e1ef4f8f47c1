#pragma once

#include <functional>
#include <string>
#include <vector>

#include "economy/screens/shop/shop_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace ui

namespace economy {

class SalePackBanner;
class ShopBox;
class ShopItem;
class ShopSaleItemController;

// The banner holder of the skins shop.
class ShopBannerController : public engine::Component {
 public:
  engine::Ref<SalePackBanner> salePackBanner;
  // Where the banner of the current sale pack sits.
  engine::ObjectRef saleBannerParent;
  engine::Ref<ShopBox> controller;

  void Init(ShopBox& owner);
  // The banner shows the offers' current pack, or hides (no offer on, or the
  // remote switch "on_off_sale_inapp" off).
  void InitState();
};

// The skins shop, "UI/Popups/ShopBox", opened from the gameplay screen's shop
// button. Four kind tabs (birds, branches, themes, packs); on the three skin
// tabs the daily sale sits above one of two lists chosen by two sub-tabs: the
// shop list (unowned skins for one ad, locked until their checkpoint) and
// the owned list (every owned skin, the worn one first). The Pack tab lists
// the sale packs on offer.
//
// Every opening starts on the shop list of the first tab that still has
// something to obtain (birds, then themes, then branches; birds when nothing
// is left). A purchase success refreshes the open (or hidden) box in place:
// the tab and sub-tab stay, but a tab left with nothing to obtain moves to
// its owned list. A refresh destroys the lists' cells at the end of the
// frame, the one whose listener started it included.
class ShopBox : public shell::BaseBox {
 public:
  // The scroll views' bottom offsets with and without a sale banner below.
  static constexpr float kOwnedTabHasBanner = 262;
  static constexpr float kOwnedTabNoBanner = -6.5f;
  static constexpr float kPackTabHasBanner = 258;
  static constexpr float kPackTabNoBanner = 8;

  // ---- designer values ----
  engine::Ref<ShopSaleItemController> shopSaleItemController;
  engine::Ref<ShopBannerController> shopBannerController;
  engine::Ref<ui::RectTransform> ownedScroll;
  float ownedTabHasBanner = kOwnedTabHasBanner;
  float ownedTabNoBanner = kOwnedTabNoBanner;
  engine::Ref<ui::RectTransform> packScroll;
  float packTabHasBanner = kPackTabHasBanner;
  float packTabNoBanner = kPackTabNoBanner;
  engine::ObjectRef packContent;
  engine::ObjectRef shopContent;
  engine::ObjectRef ownedContent;
  // The block that holds the shop list.
  engine::ObjectRef unlockLevelContent;
  // The page of the skin tabs, of the Pack tab.
  engine::ObjectRef shopOwnedContainer;
  engine::ObjectRef packContainer;
  engine::ObjectRef ownedContainer;
  engine::ObjectRef shopContainer;
  std::string shopItemTemplate;
  std::string packItemTemplate;
  // Nothing left to earn by one ad on this tab; nothing left to obtain at
  // all; no pack on offer.
  engine::ObjectRef comingTxt;
  engine::ObjectRef fullComingTxt;
  engine::ObjectRef iapComingTxt;
  engine::Ref<ui::Button> shopTab;
  engine::Ref<ui::Text> shopTxt;
  engine::Ref<ui::Image> shopTabIcon;
  engine::Ref<ui::Button> ownedTab;
  engine::Ref<ui::Image> ownedTabIcon;
  engine::Ref<ui::Text> ownedTxt;
  // Each kind tab's two looks ([0] selected, [1] not), button and icon.
  std::vector<std::string> birdSprites;
  engine::Ref<ui::Button> birdTab;
  engine::Ref<ui::Image> birdIcon;
  std::vector<std::string> branchSprites;
  engine::Ref<ui::Button> branchTab;
  engine::Ref<ui::Image> branchIcon;
  std::vector<std::string> themeSprites;
  engine::Ref<ui::Button> themeTab;
  engine::Ref<ui::Image> themeIcon;
  std::vector<std::string> packSprites;
  engine::Ref<ui::Button> packTab;
  engine::Ref<ui::Image> packIcon;
  engine::Ref<ui::Button> closeBtn;
  // The sub-tab icon when selected and when not.
  std::string activateIcon;
  std::string deactivateIcon;
  engine::Color activeColor = engine::Color::Bytes(255, 190, 75);
  engine::Color deactivateColor = engine::Color::Bytes(209, 132, 76);

  // ---- run time ----
  ShopType shopType = ShopType::Bird;
  // False: the shop list; true: the owned list.
  bool currentTab = false;
  // While set (from each InitState to the next tab selection) selecting the
  // selected tab runs in full.
  bool loadFirstTime = false;
  std::vector<engine::Ref<ShopItem>> shopItems;
  bool hasBirdCanBuy = false;
  bool hasBranchCanBuy = false;
  bool hasThemeCanBuy = false;
  // The kind tabs' scale and anchored positions when the box was made.
  engine::Vec3 creationScale{1, 1, 1};
  engine::Vec2 baseAnchoredPosBirdTab, baseAnchoredPosBranchTab, baseAnchoredPosThemeTab, baseAnchoredPosPackTab;

  // The tab animation: the selected tab grows, the others shrink, move aside
  // and bob, each after its own delay.
  static constexpr float kTabScaleSeconds = 0.25f;
  static constexpr float kTabMoveSeconds = 0.5f;
  static constexpr float kTabBobSeconds = 0.6f;
  static constexpr float kTabBobHeight = 10;
  static constexpr float kSelectedTabScale = 1.2f;
  static constexpr float kOtherTabScale = 0.9f;

  static ShopBox* instance();
  // The scene's box, made on first use (then Init); then InitState. Only
  // reloadBox counts: true opens afresh, false refreshes in place. Not
  // shown: the caller shows it. nullptr without the template.
  static ShopBox* Setup(bool reloadBox, bool buyLastItem = false, bool isSaveBox = false,
                        std::function<void()> actionOpenBoxSave = {});

  void Init();
  void InitState(bool reloadBox, bool buyLastItem);

  void OnClickBird();
  void OnClickBranch();
  void OnClickTheme();
  void OnClickPack();
  void OnClickShopTab();
  void OnClickOwnedTab();
  void OnClickClose();

  void ChangeSizeOwnedScroll(bool bannerShow);
  void ChangeSizePackScroll(bool bannerShow);
  // Every cell of the list works out its state again (after an equip).
  void InitStateItems();
  static void ResetTransform(engine::Object& object);

  // The steps of the page.
  void LoadItem();
  void SortItem();
  void LoadPackItem();
  void UpdateUINormalTab();
  void LoadWhenChangeTab();
  void LoadOwned();
  void ChangeIconTabs();

 protected:
  void OnFrame() override;

 private:
  // A skin tab selected: the shared steps of OnClickBird/Branch/Theme.
  void SelectSkinTab(ShopType kind, bool clickFirst);
  void ResetTab();
  void AnimateTabs();
  // Both lists' contents back to their top.
  void ContentsToTop();
  // The looks of the two sub-tabs: the shop list selected or the owned one.
  void SubTabLooks(bool owned);
  bool KindCanBuy(ShopType kind) const;
  void UpdateUIKindTab(bool video, bool store, bool special);
  engine::Object* KindTab(ShopType kind) const;
  engine::Vec2 BasePosition(ShopType kind) const;
};

}  // namespace economy
