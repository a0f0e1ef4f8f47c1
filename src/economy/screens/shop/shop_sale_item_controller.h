#pragma once

#include <vector>

#include "economy/skins/skin_types.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace ui {
class Button;
class Text;
}  // namespace ui

namespace economy {

class ShopBox;
class ShopPackItem;
class ShopSpecialItem;

// The daily sale above a skin tab's shop list: store skins and skins for
// several ads that the lists never show, drawn once a day per kind and kept
// in the profile, with the time left until the next draw and a rewarded
// video that draws the shown kind again.
//
// A draw is due on a new calendar day: the day starts (midnight) of the
// last draw and of now are compared, so a player back a whole number of
// weeks later gets new picks, and a day made shorter or longer by a
// daylight-saving change is still one day. Until then the picks stay, even
// when they become owned (they turn grey with a tick).
class ShopSaleItemController : public engine::Component {
 public:
  // ---- designer values ----
  engine::ObjectRef salePacksParent;
  // One sale slot each: slot i is salePacks[i] and specialItems[i], of which
  // at most one shows. Both lists have the same length.
  std::vector<engine::Ref<ShopPackItem>> salePacks;
  std::vector<engine::Ref<ShopSpecialItem>> specialItems;
  engine::Ref<ui::Button> resetBtn;
  engine::Ref<ui::Text> resetTimeTxt;

  // ---- run time ----
  engine::Ref<ShopBox> controller;
  std::vector<BirdSkin> tempRandomBirdSkin;
  std::vector<int> tempRandomBranchSkin;
  std::vector<int> tempRandomThemeSkin;

  void Init(ShopBox& owner);
  // The stored picks, and a draw when a new day has come.
  void InitState();
  void CheckRandomSaleItemNewDay();
  // The stored picks of a kind into the cells.
  void SpawnRandomSaleBird();
  void SpawnRandomSaleBranch();
  void SpawnRandomSaleTheme();
  // New picks of a kind, with the pop of the cells when rewardReset.
  void RandomSaleBirdItem(bool rewardReset);
  void RandomSaleBranchItem(bool rewardReset);
  void RandomSaleThemeItem(bool rewardReset);
  // New picks of the shown kind, after the reset video.
  void RandomSaleItem();
  void OnClickReset();
  // Every frame while the shop is open: "reset in" the time to midnight.
  void CountdownResetTime();
  void DisableAllItem();
  void ShowSaleParent();
  void HideSaleContainer();

  // The day has turned since the last draw (or none was ever made).
  static bool IsNewDay(const device::DateTime& lastDraw, const device::DateTime& now);

 private:
  // Slot i shows its store cell or its special cell.
  void ShowSlot(size_t slot, bool special);
  void HideSlot(size_t slot);
  void StoreDraw();
};

}  // namespace economy
