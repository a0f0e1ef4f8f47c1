#pragma once

#include <string>
#include <vector>

#include "economy/packs/pack_types.h"
#include "economy/screens/shop/shop_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/object.h"

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace economy {

struct BirdSkinData;
struct BranchSkinData;
struct ThemeSkinData;

// The daily sale's cell of a skin earned by several rewarded videos: each
// view counts for the skin (kept per skin, across draws and restarts), and
// the tap at the last one claims it.
class ShopSpecialItem : public engine::Component {
 public:
  static constexpr float kAuraSpeed = 30;

  // ---- designer values ----
  engine::Ref<ui::Button> buyBtn;
  // Views left / views needed.
  engine::Ref<ui::Text> watchText;
  engine::ObjectRef watchTextObj;
  engine::ObjectRef claimTextObj;
  // [0] a skin still to earn, [1] an owned one; [0] of the button.
  std::vector<std::string> backgroundSprites;
  std::vector<std::string> buttonSprites;
  engine::ObjectRef aura;
  engine::ObjectRef birdAnimParent;
  engine::ObjectRef branchAnimParent;
  engine::Ref<ui::Image> icon;
  engine::Ref<ui::Image> branchIcon;
  engine::Ref<ui::Image> background;
  engine::Ref<ui::Image> buttonBackground;
  engine::ObjectRef tick;

  // ---- run time ----
  ShopType shopType = ShopType::Bird;
  // The row shown (one of them).
  const BirdSkinData* birdData = nullptr;
  const BranchSkinData* branchData = nullptr;
  const ThemeSkinData* themeData = nullptr;
  TypePackIAP typePack{};
  bool rotateAura = false;

  void SetBird(const BirdSkinData& row);
  void SetBranch(const BranchSkinData& row);
  void SetTheme(const ThemeSkinData& row);
  // An owned one; the row, kind and counter of before stay.
  void SetGrayBird(const BirdSkinData& row);
  void SetGrayBranch(const BranchSkinData& row);
  void SetGrayTheme(const ThemeSkinData& row);
  void SetBirdWithAnimation(const BirdSkinData& row, int index);
  void SetBranchWithAnimation(const BranchSkinData& row, int index);
  void SetThemeWithAnimation(const ThemeSkinData& row, int index);

  void SetUI(bool isActive);
  void SetPack(TypePackIAP type);
  void DisableAll();
  void EnableBody() { object().SetActive(true); }
  void DisableBody() { object().SetActive(false); }
  void UpdateSpecialVideoText();
  void OnClickBuy();

 protected:
  void OnFrame() override;

 private:
  void ShowBird(const BirdSkinData& row, bool gray);
  void ShowBranch(const BranchSkinData& row, bool gray);
  void ShowTheme(const ThemeSkinData& row, bool gray);
};

}  // namespace economy
