#pragma once

#include <cstdint>
#include <string>

#include "economy/packs/pack_types.h"
#include "economy/rewards/gift_type.h"
#include "economy/screens/shop/shop_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "shell/core/event_dispatcher.h"

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace economy {

class ShopBox;
struct BirdSkinData;
struct BranchSkinData;
struct ThemeSkinData;

// What a shop cell shows: a lock with the unlock level, a watch-video button,
// a select button, an in-use mark, or the counter of a skin for several ads.
// IAP is never assigned.
enum class ShopItemState : int32_t { Lock = 0, Video = 1, IAP = 2, Select = 3, Used = 4, SpecialVideo = 5 };

// One skin of a skin tab's shop list (unowned skins for one ad, locked until
// their checkpoint of the accumulated reward is won) or owned list (every
// owned skin; one is worn). Its state decides its single control.
//
// Every cell listens to purchase successes for as long as it lives; only the
// cell whose pack was bought refreshes the shop, which destroys the cells
// (this one too, at the end of the frame) and builds new ones.
class ShopItem : public engine::Component {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> videoBtn;
  engine::Ref<ui::Button> specialVideoBtn;
  engine::Ref<ui::Text> specialVideoText;
  // Never shown.
  engine::Ref<ui::Button> buyBtn;
  engine::Ref<ui::Button> selectBtn;
  engine::Ref<ui::Text> unlockTxt;
  engine::ObjectRef usedObject;
  engine::ObjectRef lockIcon;
  engine::ObjectRef darkBG;
  // Emptied by every InitState.
  engine::ObjectRef parentAnim;
  engine::Ref<ui::Image> branchIcon;
  engine::Ref<ui::Image> themeIcon;
  engine::Ref<ui::Image> birdIcon;

  // ---- set by the list builder before Init ----
  ShopType shopType = ShopType::Bird;
  // The skin's pack: it finds the catalogue row and is the name purchase
  // events are compared with.
  TypePackIAP typePack{};

  // ---- run time ----
  ShopItemState state = ShopItemState::Lock;
  // The skin is the worn one.
  bool used = false;
  // The row of the cell's kind; the other two stay empty.
  const BirdSkinData* birdData = nullptr;
  const BranchSkinData* branchData = nullptr;
  const ThemeSkinData* themeData = nullptr;
  engine::Ref<ShopBox> controller;

  // Binds the buttons, starts listening to purchases, then InitState.
  void Init(ShopBox& owner, bool isSpecialVideo);
  // Works out and shows the state.
  void InitState(bool isSpecialVideo);
  // "3/5" of a skin for several ads; at the last view the plain video button.
  void UpdateSpecialVideoText();
  void OnClickSelect();
  void OnClickBuyVideo();
  void OnClickBuySpecialVideo();
  // The purchase listener: the pack of this cell was bought.
  void LoadShop(const std::string& packName);
  void ResetTransform();

 protected:

 private:
  void OnBuyProductSuccess(const shell::EventPayload& payload);
  // The reward kind of the row (the accumulated reward's key).
  GiftType RewardKind() const;
  bool listening_ = false;
};

}  // namespace economy
