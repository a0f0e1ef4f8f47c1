/*
 * Drives one skin cell of the shop: it finds the catalogue row of the cell's pack, works out from
 * ownership, wear and reward progress what the player may do, and shows the control for that.
 * shopType and typePack must be set before Init, since InitState finds the row through them.
 * Clicks go out to the skins in play, the store controller or the ads service. What they change
 * comes back as a refresh from the box, an ad callback, or a purchase event naming this cell's
 * pack.
 */
#include "economy/screens/shop/shop_item.h"

#include "economy/rewards/accumulation_reward_database.h"
#include "economy/rewards/root_services.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/shop_box.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "economy/store/iap_controller.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/play/skin_controller.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/core/simple_pool.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

namespace economy {

using screen_parts::SetShown;
using screen_parts::SetText;

void ShopItem::Init(ShopBox& owner, bool isSpecialVideo) {
  controller = owner.RefAs<ShopBox>();
  screen_parts::Bind(selectBtn, *this, &ShopItem::OnClickSelect);
  screen_parts::Bind(videoBtn, *this, &ShopItem::OnClickBuyVideo);
  screen_parts::Bind(specialVideoBtn, *this, &ShopItem::OnClickBuySpecialVideo);
  // Init may run again on a live cell; a second registration would make one purchase run LoadShop
  // twice.
  if (!listening_) {
    Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::BUY_PRODUCT_SUCCESS,
                                                             {this, &ShopItem::OnBuyProductSuccess}));
    listening_ = true;
  }
  InitState(isSpecialVideo);
}


// The event carries the name of the bought pack and reaches cells of other packs too, so LoadShop
// does the filtering.
void ShopItem::OnBuyProductSuccess(const shell::EventPayload& payload) {
  LoadShop(screen_parts::PayloadText(payload));
}

// InitState leaves at most one row set, so the order of the tests does not matter. None comes out
// for a Pack cell, or when the catalogue has no row for typePack.
GiftType ShopItem::RewardKind() const {
  if (birdData) return birdData->birdType;
  if (branchData) return branchData->branchType;
  if (themeData) return themeData->themeType;
  return GiftType::None;
}

void ShopItem::InitState(bool isSpecialVideo) {
  // The rows are emptied first because RewardKind and UpdateSpecialVideoText take the first one
  // that is set: a bird row left over from an earlier shopType would win over the new theme row.
  birdData = nullptr;
  branchData = nullptr;
  themeData = nullptr;
  state = ShopItemState::Lock;
  used = false;
  // Old previews go back to the pool. Children already being destroyed are skipped, so the pool is
  // not handed an object that is about to vanish.
  if (engine::Object* previews = parentAnim.get()) {
    for (engine::Object* child : previews->children()) {
      if (!child->destroying()) shell::SimplePool::Despawn(*child);
    }
  }
  // Everything is hidden up front, so the code below only has to show what belongs to the new
  // state.
  for (const engine::ObjectRef& part : {usedObject, darkBG, lockIcon}) SetShown(part, false);
  for (const engine::Ref<ui::Button>& button : {videoBtn, buyBtn, selectBtn, specialVideoBtn}) SetShown(button, false);
  for (const engine::Ref<ui::Image>& icon : {branchIcon, themeIcon, birdIcon}) SetShown(icon, false);
  SetShown(unlockTxt, false);

  engine::Engine& e = engine();
  bool owned = false;
  switch (shopType) {
    case ShopType::Bird: {
      const BirdSkinDatabase& birds = BirdSkinDatabase::Of(e);
      birdData = birds.GetBirdSkinData(typePack);
      if (birdData) {
        if (ui::Image* icon = birdIcon.get()) {
          icon->sprite = birdData->icon;
          icon->object().SetActive(true);
        }
        used = birds.HasUsedBirdSkin(birdData->birdSkin);
      }
      // Ownership is asked by pack, but the worn check above needs the row's own key, so a pack
      // without a row keeps used at false.
      owned = birds.OwnedBirdSkin(typePack);
      break;
    }
    case ShopType::Branch: {
      const BranchSkinDatabase& branches = BranchSkinDatabase::Of(e);
      branchData = branches.GetBranchSkinData(typePack);
      if (branchData) {
        if (ui::Image* icon = branchIcon.get()) {
          icon->sprite = branchData->branch4.icon;
          icon->SetEnabled(true);
          icon->object().SetActive(true);
        }
        used = branches.HasUsedBranch(branchData->id);
      }
      owned = branches.OwnedBranchSkin(typePack);
      break;
    }
    case ShopType::Theme: {
      const ThemeSkinDatabase& themes = ThemeSkinDatabase::Of(e);
      themeData = themes.GetThemeData(typePack);
      if (themeData) {
        if (ui::Image* icon = themeIcon.get()) {
          icon->sprite = themeData->icon;
          icon->object().SetActive(true);
        }
        used = themes.HasUsedTheme(themeData->id);
      }
      owned = themes.OwnedThemeSkin(typePack);
      break;
    }
    case ShopType::Pack:
      break;
  }
  const AccumulationRewardDatabase& checkpoints = AccumulationRewardDatabase::Of(e);
  // The reward kind is read from the row, so this has to follow the lookup above.
  const GiftType reward = RewardKind();
  const bool claimable = checkpoints.CanRewardClaim(reward);
  const int level = checkpoints.GetCheckpointLevel(reward);
  // Ownership wins over reward progress. An owned skin is Used when worn and Select when not; an
  // unowned one is Video once its reward can be claimed, and otherwise Lock with the checkpoint
  // level in its text.
  if (owned) {
    state = used ? ShopItemState::Used : ShopItemState::Select;
  } else {
    state = claimable ? ShopItemState::Video : ShopItemState::Lock;
  }

  // The caller's flag overrides the state just worked out. The button is shown before the text is
  // updated because UpdateSpecialVideoText may swap it for the plain video button; the other way
  // round, both would be visible at the last view.
  if (isSpecialVideo) {
    state = ShopItemState::SpecialVideo;
    SetShown(specialVideoBtn, true);
    UpdateSpecialVideoText();
    return;
  }
  switch (state) {
    case ShopItemState::Lock:
      SetText(unlockTxt, shell::LocalizeFormat("s_unlock_at_level", level));
      SetShown(unlockTxt, true);
      SetShown(darkBG, true);
      SetShown(lockIcon, true);
      break;
    case ShopItemState::Video:
      SetShown(videoBtn, true);
      break;
    case ShopItemState::IAP:
      SetShown(buyBtn, true);
      break;
    case ShopItemState::Select:
      SetShown(selectBtn, true);
      break;
    case ShopItemState::Used:
      SetShown(usedObject, true);
      break;
    case ShopItemState::SpecialVideo:
      SetShown(specialVideoBtn, true);
      UpdateSpecialVideoText();
      break;
  }
}

// Uses whichever row is set and does nothing without one. With 3 views left of 5 the text is
// "3/5"; with 1 or 0 left the counter gives way to the plain button. The state field is not
// changed here.
void ShopItem::UpdateSpecialVideoText() {
  int remain = 0;
  int needed = 0;
  if (birdData) {
    remain = birdData->TimeRemain();
    needed = birdData->timeWatch;
  } else if (branchData) {
    remain = branchData->TimeRemain();
    needed = branchData->timeWatch;
  } else if (themeData) {
    remain = themeData->TimeRemain();
    needed = themeData->timeWatch;
  } else {
    return;
  }
  if (remain <= 1) {
    // The last view goes through the plain video button.
    SetShown(videoBtn, true);
    SetShown(specialVideoBtn, false);
    return;
  }
  SetText(specialVideoText, std::to_string(remain) + "/" + std::to_string(needed));
}

void ShopItem::OnClickSelect() {
  shell::PlayClickSound();
  puzzle::SkinController* skins = screen_parts::SkinsInPlay();
  if (!skins) {
    engine::Log::Warning("Shop: no skins in play to wear a skin on");
    return;
  }
  switch (shopType) {
    case ShopType::Bird:
      if (birdData) skins->ChangeBirdSkin(birdData->birdSkin);
      break;
    case ShopType::Branch:
      if (branchData) skins->ChangeBranch(branchData->id);
      break;
    case ShopType::Theme:
      if (themeData) skins->ChangeTheme(themeData->id);
      break;
    case ShopType::Pack:
      break;
  }
  // The new skin is applied first, then the box refreshes its cells: this cell has to gain the
  // in-use mark and the one worn until now has to lose it.
  skins->ReloadSkins();
  if (ShopBox* box = controller.get()) box->InitStateItems();
}

void ShopItem::OnClickBuyVideo() {
  shell::PlayClickSound();
  if (IapController* iap = IapController::Instance()) iap->BuyProductNotInapp(typePack, true);
}

void ShopItem::OnClickBuySpecialVideo() {
  shell::PlayClickSound();
  // The ad may end after the shop has closed or been rebuilt, so the callbacks hold a handle and
  // look the cell up when they run; a raw this could be dangling by then.
  const engine::Ref<ShopItem> self = RefAs<ShopItem>();
  auto notLoaded = [self] {
    if (ShopItem* live = self.get()) {
      ui::Button* button = live->specialVideoBtn.get();
      ToastAt(button ? button->object().position() : live->object().position(), "s_noads_moment");
    }
  };
  ads_analytics::AdmobAds* ads = RootAds(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  // The views count for the skin even when the shop has gone meanwhile.
  const BirdSkinData* bird = birdData;
  // The row pointers are copied because InitState may clear the fields while the ad plays. The
  // rows themselves must outlive the ad.
  const BranchSkinData* branch = branchData;
  const ThemeSkinData* theme = themeData;
  ads->ShowVideoReward(
      [self, bird, branch, theme] {
        // At most one of the three is set. The TimeRemain test keeps a view from being counted
        // once none are left to watch.
        if (bird && bird->TimeRemain() > 0) bird->SetTimeWatched(bird->TimeWatched() + 1);
        if (branch && branch->TimeRemain() > 0) branch->SetTimeWatched(branch->TimeWatched() + 1);
        if (theme && theme->TimeRemain() > 0) theme->SetTimeWatched(theme->TimeWatched() + 1);
        if (ShopItem* live = self.get()) live->UpdateSpecialVideoText();
      },
      notLoaded, nullptr, ads_analytics::ActionWatchVideo::ClaimSkin,
      std::to_string(shell::UseProfile::Current().CurrentLevelPlay()), "Video_ClaimSpecialItem");
}

// Cells of other packs return at once; without the test, each listening cell would ask for its own
// rebuild after one purchase.
void ShopItem::LoadShop(const std::string& packName) {
  if (packName != TypePackIAPName(typePack)) return;
  screen_parts::ReloadSkinsInPlay();
  // Rebuilds the lists: this cell goes with the others at the end of the
  // frame and touches nothing after this.
  ShopBox::Setup(false);
}

// The values are local, so the cell ends up unscaled and unturned at its parent's origin.
void ShopItem::ResetTransform() {
  object().SetLocalScale(1.0f);
  object().SetLocalRotation(0);
  object().SetLocalPosition({0, 0, 0});
}

}  // namespace economy
