#pragma once

#include <functional>
#include <string>
#include <vector>

#include "economy/packs/pack_types.h"
#include "economy/shop/currency_pack_database.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"
#include "shell/core/event_dispatcher.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace ui

namespace economy {

struct IAPPack;
class CurrencyShopBox;
class CurrencyShopController;

// One row of the currency shop, bound to a currency pack. Its cells are set
// up once, when the popup is made; a purchase success refreshes them.
class ShopCurrencyItem : public engine::Component {
 public:
  // ---- designer values ----
  TypePackIAP orignalyTypePack{};
  TypePackIAP offerTypePack{};
  // A glow view; not driven by code.
  engine::ObjectRef aura;
  engine::Ref<ui::Text> priceText;
  engine::Ref<ui::Text> quantityRewardText;
  engine::Ref<ui::Button> buyBtn;

  // ---- run time ----
  CurrencyPackData packData;
  // The store rows of the pack and of its twin, or nullptr.
  const IAPPack* originalPack = nullptr;
  const IAPPack* offerPack = nullptr;
  engine::Ref<CurrencyShopController> controller;

  virtual void Init(CurrencyShopController& owner);
  virtual void InitState() {}
  // After a purchase success: the event's payload (a pack kind's name or a
  // product id).
  virtual void ReloadState(const std::string& sender) { (void)sender; }
  virtual void OnClickBuy();

 private:
  void OnBuyProductSuccess(const shell::EventPayload& payload);
  bool listening_ = false;
};

// Coins for gems.
class ShopCoinItem : public ShopCurrencyItem {
 public:
  void Init(CurrencyShopController& owner) override;
  void OnClickBuy() override;

 protected:
  void OnShown() override;
  void OnHidden() override;

 private:
  void OnNotEnoughGem(const shell::EventPayload& payload);

  engine::Subscription notEnoughGem_;
};

// Gems for money, with the one-time offer of the first purchase.
class ShopIAPGemItem : public ShopCurrencyItem {
 public:
  engine::ObjectRef oneTimeOfferObj;
  // The undiscounted amount, struck through beside the offer's.
  engine::ObjectRef originalRewardObj;
  engine::Ref<ui::Text> originalRewardText;
  // A second buy area (the cell's background).
  engine::Ref<ui::Button> buyBg;

  void Init(CurrencyShopController& owner) override;
  void InitState() override;
  void ReloadState(const std::string& sender) override;
  void OnClickBuy() override;

 private:
  // Prices arrive when the store is ready.
  engine::Subscription storeReady_;
};

// Gems for rewarded ads, a few times a day.
class ShopVideoGemItem : public ShopCurrencyItem {
 public:
  engine::Ref<ui::Text> remainText;
  engine::Ref<ui::Text> watchText;
  // The buy button's image and its look once the day is used up.
  engine::Ref<ui::Image> buttonUI;
  std::string disableSprite;
  bool countDown = false;

  void Init(CurrencyShopController& owner) override;
  void InitState() override;
  void ReloadState(const std::string& sender) override;
  void OnClickBuy() override;
  void UpdateWatchText();
  void UpdateRemainText();
  void CountDownTime(const std::string& text);
};

// The popup's list of cells; every frame it hands the video cells that used
// up the day the time left until midnight.
class CurrencyShopController : public engine::Component {
 public:
  std::vector<engine::Ref<ShopCurrencyItem>> listItem;
  std::vector<engine::Ref<ShopVideoGemItem>> listCountdownItem;
  engine::Ref<CurrencyShopBox> controller;

  void InitItem();
  void AddCountDownItem(ShopVideoGemItem& item);

 protected:
  void OnFrame() override;
};

// The currency shop: coins for gems, gems for money, gems for ads. Opened
// from the home screens when a price is out of reach, scrolled to the coin
// or the gem rows.
class CurrencyShopBox : public shell::BaseBox {
 public:
  // The list's vertical position that shows the coin rows, and the gem rows.
  static constexpr float kCoinRowsY = 300;
  static constexpr float kGemRowsY = 0;
  static constexpr float kScrollSeconds = 0.3f;

  engine::Ref<CurrencyShopController> currencyShopController;
  // The scrolled list's rectangle.
  engine::Ref<ui::RectTransform> container;
  engine::Ref<ui::Button> closeBtn;

  static CurrencyShopBox* instance() { return shell::BoxInstance<CurrencyShopBox>::Get(); }
  // The scene's popup from "UI/Popups/CurrencyShopBox", made and set up on
  // first use, then scrolled to the kind asked for (the other arguments do
  // nothing). Not shown: the caller shows it. nullptr without the template.
  static CurrencyShopBox* Setup(CurrencyType currencyType, bool reloadBox = false, bool buyLastItem = false,
                                bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  void Init();
  void InitState(CurrencyType currencyType);
  void OnClickClose();
};

}  // namespace economy
