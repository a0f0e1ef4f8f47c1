/*
 * Drives one sale cell for a skin that is earned by watching rewarded videos. SetBird, SetBranch
 * and SetTheme store the row's address and kind, then set the look, the pack type and the counter
 * text; the gray variants change only the look and the pack type. A tap reads the stored kind and
 * row: with one view left it claims the pack through IapController, otherwise it asks for a video
 * whose reward callback counts a view on the row. Rows are held by address, so they must outlive
 * the cell and any pending pop or video.
 */
#include "economy/screens/shop/shop_special_item.h"

#include "economy/rewards/root_services.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/skin_previews.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "economy/store/iap_controller.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

namespace economy {

using screen_parts::SetShown;
using screen_parts::SetText;

namespace {

std::string SpriteAt(const std::vector<std::string>& sprites, size_t index) {
  // An index past the end gives an empty name instead of a read outside the list, so a short
  // sprite list does no harm.
  return index < sprites.size() ? sprites[index] : std::string();
}

// The row's counter, whatever its kind.
template <typename Row>
void Count(const Row* row) {
  // A row with no views left is not counted again, and a null row is skipped.
  if (row && row->TimeRemain() > 0) row->SetTimeWatched(row->TimeWatched() + 1);
}

}  // namespace

void ShopSpecialItem::SetUI(bool isActive) {
  // OnFrame reads this flag, so the glow turns only while the skin can still be earned.
  rotateAura = isActive;
  if (isActive) {
    if (ui::Image* bg = background.get()) bg->sprite = SpriteAt(backgroundSprites, 0);
    if (ui::Image* button = buttonBackground.get()) button->sprite = SpriteAt(buttonSprites, 0);
    // A cell can go from the owned look back to this one, so whatever the owned look switched off
    // is switched on again and the tick is hidden.
    if (ui::Button* buy = buyBtn.get()) {
      buy->interactable = true;
      buy->object().SetActive(true);
    }
    SetShown(tick, false);
    return;
  }
  // The owned look needs only the second background: the button is hidden, so its sprite is left
  // alone.
  if (ui::Image* bg = background.get()) bg->sprite = SpriteAt(backgroundSprites, 1);
  SetShown(buyBtn, false);
  SetShown(tick, true);
}

void ShopSpecialItem::SetPack(TypePackIAP type) {
  typePack = type;
  // The handler is bound without a row; it reads typePack, shopType and the row pointers when the
  // tap comes.
  screen_parts::Bind(buyBtn, *this, &ShopSpecialItem::OnClickBuy);
}

void ShopSpecialItem::DisableAll() { SkinPreviewParts{birdAnimParent, branchAnimParent, icon, branchIcon}.DisableAll(); }

void ShopSpecialItem::ShowBird(const BirdSkinData& row, bool gray) {
  SkinPreviewParts{birdAnimParent, branchAnimParent, icon, branchIcon}.ShowBird(row, gray);
}

void ShopSpecialItem::ShowBranch(const BranchSkinData& row, bool gray) {
  SkinPreviewParts{birdAnimParent, branchAnimParent, icon, branchIcon}.ShowBranch(row, gray);
}

void ShopSpecialItem::ShowTheme(const ThemeSkinData& row, bool gray) {
  SkinPreviewParts{birdAnimParent, branchAnimParent, icon, branchIcon}.ShowTheme(row, gray);
}

void ShopSpecialItem::SetBird(const BirdSkinData& row) {
  // The row and shopType must both be set before UpdateSpecialVideoText runs, as it picks the row
  // by kind. The other two row pointers may still hold older rows; shopType alone tells which one
  // counts.
  birdData = &row;
  SetUI(true);
  shopType = ShopType::Bird;
  SetPack(row.typePack);
  ShowBird(row, false);
  UpdateSpecialVideoText();
}

void ShopSpecialItem::SetBranch(const BranchSkinData& row) {
  branchData = &row;
  SetUI(true);
  shopType = ShopType::Branch;
  SetPack(row.typePack);
  ShowBranch(row, false);
  UpdateSpecialVideoText();
}

void ShopSpecialItem::SetTheme(const ThemeSkinData& row) {
  themeData = &row;
  SetUI(true);
  shopType = ShopType::Theme;
  SetPack(row.typePack);
  ShowTheme(row, false);
  UpdateSpecialVideoText();
}

void ShopSpecialItem::SetGrayBird(const BirdSkinData& row) {
  SetUI(false);
  SetPack(row.typePack);
  ShowBird(row, true);
}

void ShopSpecialItem::SetGrayBranch(const BranchSkinData& row) {
  SetUI(false);
  SetPack(row.typePack);
  ShowBranch(row, true);
}

void ShopSpecialItem::SetGrayTheme(const ThemeSkinData& row) {
  SetUI(false);
  SetPack(row.typePack);
  ShowTheme(row, true);
}

void ShopSpecialItem::SetBirdWithAnimation(const BirdSkinData& row, int index) {
  // The callback may run after the cell is gone, so it holds a handle and checks it instead of
  // using this. The row travels as a pointer and is not copied.
  PopCell(object(), index, [self = RefAs<ShopSpecialItem>(), row = &row] {
    if (ShopSpecialItem* live = self.get()) live->SetBird(*row);
  });
}

void ShopSpecialItem::SetBranchWithAnimation(const BranchSkinData& row, int index) {
  PopCell(object(), index, [self = RefAs<ShopSpecialItem>(), row = &row] {
    if (ShopSpecialItem* live = self.get()) live->SetBranch(*row);
  });
}

void ShopSpecialItem::SetThemeWithAnimation(const ThemeSkinData& row, int index) {
  PopCell(object(), index, [self = RefAs<ShopSpecialItem>(), row = &row] {
    if (ShopSpecialItem* live = self.get()) live->SetTheme(*row);
  });
}

void ShopSpecialItem::UpdateSpecialVideoText() {
  switch (shopType) {
    case ShopType::Bird:
      // With 2 of 5 views left the text is 2/5; without a row the old text stays.
      if (birdData) SetText(watchText, std::to_string(birdData->TimeRemain()) + "/" + std::to_string(birdData->timeWatch));
      break;
    case ShopType::Branch:
      if (branchData) {
        SetText(watchText, std::to_string(branchData->TimeRemain()) + "/" + std::to_string(branchData->timeWatch));
      }
      break;
    case ShopType::Theme:
      if (themeData) SetText(watchText, std::to_string(themeData->TimeRemain()) + "/" + std::to_string(themeData->timeWatch));
      break;
    case ShopType::Pack:
      break;
  }
}

void ShopSpecialItem::OnClickBuy() {
  shell::PlayClickSound();
  int remain = 0;
  const char* placement = nullptr;
  switch (shopType) {
    case ShopType::Bird:
      // Without a row there is nothing to claim or count, so the tap ends after its sound.
      if (!birdData) return;
      remain = birdData->TimeRemain();
      placement = "Video_ClaimSpecialBird";
      break;
    case ShopType::Branch:
      if (!branchData) return;
      remain = branchData->TimeRemain();
      placement = "Video_ClaimSpecialBranch";
      break;
    case ShopType::Theme:
      if (!themeData) return;
      remain = themeData->TimeRemain();
      placement = "Video_ClaimSpecialTheme";
      break;
    case ShopType::Pack:
      return;
  }
  // A counter reading 1/3 therefore claims at once, without another video.
  if (remain == 1) {
    // The last view was counted already: this tap claims the skin.
    if (IapController* iap = IapController::Instance()) iap->BuyProductNotInapp(typePack, true);
    return;
  }
  const engine::Ref<ShopSpecialItem> self = RefAs<ShopSpecialItem>();
  // Used both when there is no ads object and as a callback of ShowVideoReward. The toast appears
  // at the button, or at the cell when there is no button.
  auto notLoaded = [self] {
    if (ShopSpecialItem* live = self.get()) {
      ui::Button* button = live->buyBtn.get();
      ToastAt(button ? button->object().position() : live->object().position(), "s_noads_moment");
    }
  };
  ads_analytics::AdmobAds* ads = RootAds(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  // The view counts for the skin, also when the shop has gone meanwhile.
  const ShopType kind = shopType;
  // Copied at the tap, because a new draw can give the cell another row while the video plays; the
  // view must go to the row that was tapped.
  const BirdSkinData* bird = birdData;
  const BranchSkinData* branch = branchData;
  const ThemeSkinData* theme = themeData;
  ads->ShowVideoReward(
      [self, kind, bird, branch, theme] {
        if (kind == ShopType::Bird) Count(bird);
        if (kind == ShopType::Branch) Count(branch);
        if (kind == ShopType::Theme) Count(theme);
        // The text follows the cell's present row, which may differ from the row just counted.
        if (ShopSpecialItem* live = self.get()) live->UpdateSpecialVideoText();
      },
      notLoaded, nullptr, ads_analytics::ActionWatchVideo::ClaimSkin,
      std::to_string(shell::UseProfile::Current().CurrentLevelPlay()), placement);
}

void ShopSpecialItem::OnFrame() {
  if (!rotateAura) return;
  if (engine::Object* glow = aura.get()) {
    // Scaling by the frame time keeps the speed the same at any frame rate: a frame of 0.02
    // seconds adds 30 * 0.02 = 0.6.
    glow->SetLocalRotation(glow->localRotation() + kAuraSpeed * engine().time().deltaTime());
  }
}

}  // namespace economy
