/*
 * Runs the congratulation popup, from choosing a layout to loading the next level. Setup loads the
 * box, wires it on first creation and fills it with up to three skins; the box picks a case panel,
 * and the panel fills its cells. A cell grants its skin after a rewarded video and counts it on
 * the panel. When the last one is claimed, or the player closes the box, an interstitial may run
 * before the game scene is loaded. Cells, panels and box reach each other through the `controller`
 * references set during Init, so Init has to come first.
 */
#include "economy/screens/accumulation/reward_congratulation_box.h"

#include "economy/rewards/accumulation_reward_database.h"
#include "economy/rewards/gift_database.h"
#include "economy/rewards/root_services.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/shop_bird.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/engine/timing/time.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "puzzle/play/game_links.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/effects/spine_extensions.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/scene_name.h"

namespace economy {

using screen_parts::SetShown;

namespace {

constexpr const char* kNextLevelPlacement = "Video_NextLevel";

// An interstitial when one is due, then `next` (at once when none shows).
void AfterInterstitial(engine::Engine& e, std::function<void()> next) {
  // Without an ads service `next` runs directly; otherwise it is handed over, and the caller must
  // not run it as well.
  ads_analytics::AdmobAds* ads = RootAds(e);
  if (!ads) {
    next();
    return;
  }
  ads->ShowInterstitial(false, kNextLevelPlacement, std::move(next));
}

void LoadNextLevel() { puzzle::LoadScene(shell::SceneName::GAME_PLAY); }

}  // namespace

// ---- AccumRewardItem ----

void AccumRewardItem::Init(AccumRewardCasePanel& panel) {
  // This way back is what later lets a claim raise the panel's count and reach the box.
  controller = panel.RefAs<AccumRewardCasePanel>();
  screen_parts::Bind(claimButton, *this, &AccumRewardItem::ClaimReward);
}

void AccumRewardItem::SetBranchIcon(const std::string& icon) {
  if (ui::Image* image = branchIcon.get()) {
    image->sprite = icon;
    // The template builds this picture hidden, so giving it a sprite is not enough to make it
    // visible.
    image->object().SetActive(true);
  }
}

void AccumRewardItem::SetThemeIcon(const std::string& icon) {
  if (ui::Image* image = themeIcon.get()) {
    image->sprite = icon;
    image->object().SetActive(true);
  }
}

void AccumRewardItem::ClaimReward() {
  shell::PlayClickSound();
  // A tap is ignored once the skin is claimed or while a video is under way, so one cell cannot
  // ask for two videos at a time.
  if (claimed || waitingForVideo_) return;
  const engine::Ref<AccumRewardItem> self = RefAs<AccumRewardItem>();
  // Clears the waiting flag so that the player can try again, then shows a notice at the button,
  // or at the cell when there is no button.
  auto notLoaded = [self] {
    AccumRewardItem* live = self.get();
    if (!live) return;
    live->waitingForVideo_ = false;
    ui::Button* button = live->claimButton.get();
    ToastAt(button ? button->object().position() : live->object().position(), "s_noads_moment");
  };
  ads_analytics::AdmobAds* ads = RootAds(engine());
  // No ads service is treated like no video to show: the player gets the notice and the skin stays
  // unclaimed.
  if (!ads) {
    notLoaded();
    return;
  }
  // Set before the call, because a callback may run inside it and clear the flag; set afterwards,
  // the flag would stay up and block further taps.
  waitingForVideo_ = true;
  ads->ShowVideoReward(
      [self] {
        if (AccumRewardItem* live = self.get()) live->OnRewarded();
      },
      notLoaded, nullptr, ads_analytics::ActionWatchVideo::ClaimSkin,
      std::to_string(shell::UseProfile::Current().CurrentLevelPlay()), "Video_ClaimAccumReward");
}

void AccumRewardItem::OnRewarded() {
  waitingForVideo_ = false;
  // Guards the grant itself: a second reward callback must neither give the skin nor raise the
  // panel's count again.
  if (claimed) return;
  claimed = true;
  SetShown(confetti, true);
  GiftDatabase::Of(engine()).Claim(giftType, 1, Reason::none, true);
  SetShown(claimedIcon, true);
  SetShown(claimButton, false);
  // A short flash to full alpha, then back to half, where the template left it.
  if (ui::Image* glow = aura.get()) {
    engine::Sequence::Make()
        .Append(ui::UiTween::ColorTo(glow, engine::Color::Bytes(255, 255, 255, 255), 0.3f))
        .Append(ui::UiTween::ColorTo(glow, engine::Color::Bytes(255, 255, 255, 128), 0.2f))
        .SetTarget(&glow->object());
  }
  if (engine::Object* preview = animParent.get()) {
    // The resting scale is read and not assumed, so the pulse goes to 1.3 times whatever it is and
    // returns exactly there.
    const engine::Vec3 scale = preview->localScale();
    engine::Sequence::Make()
        .Append(engine::Tween::Scale(preview, scale * 1.3f, 0.3f))
        .Append(engine::Tween::Scale(preview, scale, 0.15f))
        .SetTarget(preview);
  }
  // Both pictures are pulsed without asking which kind the cell holds; a hidden one simply shows
  // nothing.
  for (const engine::Ref<ui::Image>& icon : {branchIcon, themeIcon}) {
    if (ui::Image* image = icon.get()) {
      engine::Object* picture = &image->object();
      engine::Sequence::Make()
          .Append(engine::Tween::Scale(picture, 1.3f, 0.3f))
          .Append(engine::Tween::Scale(picture, 1.0f, 0.15f))
          .SetTarget(picture);
    }
  }
  AccumRewardCasePanel* panel = controller.get();
  RewardCongratulationBox* box = panel ? panel->controller.get() : nullptr;
  if (panel) {
    panel->numRewardDone += 1;
    // With two skins shown, the first claim gives 1 of 2 and the popup stays; the second gives 2
    // of 2 and starts the move to the next level.
    if (panel->numRewardDone >= panel->nunRewardShow && box) {
      // Leaving is now automatic, so the button goes away and cannot start a second departure
      // during the delay.
      SetShown(box->nextLevelBtn, false);
      engine().scheduler().After(
          RewardCongratulationBox::kNextLevelDelay,
          [self = RefAs<AccumRewardItem>()] {
            if (AccumRewardItem* live = self.get()) live->NextLevel();
          },
          engine::TimeKind::kGame, object().ref());
    }
  }
  if (box) shell::PlayEffectSound(box->collectRewardClip);
}

void AccumRewardItem::NextLevel() {
  AfterInterstitial(engine(), LoadNextLevel);
}

void AccumRewardItem::OnShown() {
  // The place is remembered on the first showing only, since a later one could find the cell in
  // the middle of its slide.
  if (!hasLayout_) {
    laidOut_ = object().localPosition();
    hasLayout_ = true;
  }
  // Every cell starts at the panel's origin and spreads out from there to its own place.
  object().SetLocalPosition({0, 0, 0});
  engine::Tween::LocalMove(&object(), laidOut_, kSlideSeconds);
}

void AccumRewardItem::OnFrame() {
  if (ui::Image* glow = aura.get()) {
    engine::Object& o = glow->object();
    // Multiplied by the frame time, so the aura turns at the same speed at any frame rate.
    o.SetLocalRotation(o.localRotation() + kAuraSpeed * engine().time().deltaTime());
  }
}

// ---- AccumRewardCasePanel ----

void AccumRewardCasePanel::Init(RewardCongratulationBox& box) {
  controller = box.RefAs<RewardCongratulationBox>();
  for (const engine::Ref<AccumRewardItem>& cell : rewards) {
    if (AccumRewardItem* item = cell.get()) item->Init(*this);
  }
}

void AccumRewardCasePanel::InitState(const BirdSkinData* bird, const BranchSkinData* branch,
                                     const ThemeSkinData* theme) {
  // The same box can be filled again, so the totals start from zero before the cells are counted.
  nunRewardShow = 0;
  numRewardDone = 0;
  // Only the cells of this showing's skins are seen (a layout for one skin
  // has a cell of each kind in the same place).
  for (size_t i = 0; i < rewards.size(); ++i) {
    // Follows the fixed cell order of bird, branch, theme; a layout without a cell at an index is
    // skipped on the next line.
    const bool filled = i == 0 ? bird != nullptr : i == 1 ? branch != nullptr : theme != nullptr;
    if (AccumRewardItem* cell = rewards[i].get()) cell->object().SetActive(filled);
  }
  if (AccumRewardItem* cell = rewards[0].get(); bird && cell) {
    // A missing holder costs just the picture: the cell still gets its gift type and is counted
    // below.
    if (engine::Object* parent = cell->animParent.get()) {
      screen_parts::ClearChildren(*parent);
      if (ShopBird* preview = SpawnBirdPreview(*bird, *parent)) {
        preview->SetAnchoredPositionCenter();
        preview->TurnWhite();
      }
    }
    cell->giftType = bird->birdType;
    screen_parts::SetText(cell->nameTxt, "NEW BIRD");
    // Counted only when both the skin and its cell exist, so the total never exceeds what the
    // player can claim. Otherwise the last claim would never lead on.
    ++nunRewardShow;
  }
  if (AccumRewardItem* cell = rewards[1].get(); branch && cell) {
    cell->SetBranchIcon(branch->branch4.icon);
    cell->giftType = branch->branchType;
    screen_parts::SetText(cell->nameTxt, "NEW BRANCH");
    ++nunRewardShow;
  }
  if (AccumRewardItem* cell = rewards[2].get(); theme && cell) {
    cell->SetThemeIcon(theme->icon);
    cell->giftType = theme->themeType;
    screen_parts::SetText(cell->nameTxt, "NEW THEME");
    ++nunRewardShow;
  }
}

bool AccumRewardCasePanel::IsGetLastReward() {
  ++numRewardDone;
  return numRewardDone >= nunRewardShow;
}

// ---- RewardCongratulationBox ----

RewardCongratulationBox* RewardCongratulationBox::instance() {
  return shell::BoxInstance<RewardCongratulationBox>::Get();
}

// Returns the box filled but not yet shown; showing it is left to the caller. The two unnamed
// parameters have no effect, and null comes back when the template cannot be loaded.
RewardCongratulationBox* RewardCongratulationBox::Setup(const BirdSkinData* bird, const BranchSkinData* branch,
                                                        const ThemeSkinData* theme, bool, std::function<void()>) {
  bool made = false;
  RewardCongratulationBox* box =
      shell::BoxInstance<RewardCongratulationBox>::LoadOnce(shell::PathTemplates::REWARD_CONGRATULATION_BOX, made);
  if (!box) return nullptr;
  // Init binds the button and starts a timer, so it runs for a newly made box alone, while
  // InitState runs on every call.
  if (made) box->Init();
  box->InitState(bird, branch, theme);
  return box;
}

void RewardCongratulationBox::Init() {
  screen_parts::Bind(nextLevelBtn, *this, &RewardCongratulationBox::Close);
  ui::Button* next = nextLevelBtn.get();
  // Scaled to nothing so that the way out is not offered at once; the timer below brings it in
  // after a remotely set wait.
  if (next) next->object().SetLocalScale(0.0f);
  if (anim::SkeletonAnimation* skeleton = skeletonGraphic.get()) {
    shell::SpineExtensions::SetAnimation(*skeleton, "animation", true, {}, 0);
  }
  const float wait =
      shell::RemoteConfigController::GetFloatConfig(kShowNextButtonKey, kShowNextButtonDefault);
  engine().scheduler().After(
      wait,
      [self = RefAs<RewardCongratulationBox>()] {
        RewardCongratulationBox* live = self.get();
        // Box and button are looked up again when the timer fires, because either may be gone by
        // then.
        ui::Button* button = live ? live->nextLevelBtn.get() : nullptr;
        if (!button) return;
        engine::Tween::Scale(&button->object(), 1.0f, 0.5f).SetEase(engine::Ease::kOutBack);
        shell::PlayEffectSound(live->nextShowLevelClip);
      },
      engine::TimeKind::kGame, object().ref());
  for (const engine::Ref<AccumRewardCasePanel>& panel : {fullReward, birdAnotherReward, branchThemeReward, onlyOneReward}) {
    if (AccumRewardCasePanel* p = panel.get()) p->Init(*this);
  }
}

void RewardCongratulationBox::InitState(const BirdSkinData* bird, const BranchSkinData* branch,
                                        const ThemeSkinData* theme) {
  const int level = shell::UseProfile::Current().CurrentLevel();
  // The same test for being past the last checkpoint as in the controller; up to it the title from
  // the template stays.
  if (AccumulationRewardDatabase::Of(engine()).GetMaxCheckpoint() < level - 1) {
    screen_parts::SetText(titleTxt, "COMPLETE");
  }
  // ShownPanel chooses by these fields, so they have to be stored before it is called.
  birdData = bird;
  branchData = branch;
  themeData = theme;
  // Every layout is hidden first, so a panel left open by an earlier filling cannot show beneath
  // the new one.
  for (const engine::Ref<AccumRewardCasePanel>& panel : {fullReward, birdAnotherReward, branchThemeReward, onlyOneReward}) {
    if (AccumRewardCasePanel* p = panel.get()) p->SetActive(false);
  }
  if (AccumRewardCasePanel* panel = ShownPanel()) {
    panel->SetActive(true);
    panel->InitState(bird, branch, theme);
  }
}

AccumRewardCasePanel* RewardCongratulationBox::ShownPanel() const {
  // The default covers any single skin. Bird and theme give birdAnotherReward, branch and theme
  // give branchThemeReward, and all three give fullReward. No skin at all also ends here, with
  // every cell hidden.
  const engine::Ref<AccumRewardCasePanel>* chosen = &onlyOneReward;
  if (birdData) {
    if (branchData && themeData) {
      chosen = &fullReward;
    } else if (branchData || themeData) {
      chosen = &birdAnotherReward;
    }
  } else if (branchData && themeData) {
    chosen = &branchThemeReward;
  }
  return chosen->get();
}

void RewardCongratulationBox::Close() {
  shell::PlayClickSound();
  // A second tap or the back key while the interstitial runs adds nothing.
  if (leaving_) return;
  // Set before the interstitial is asked for, as its callback may run at once or much later.
  leaving_ = true;
  AfterInterstitial(engine(), [self = RefAs<RewardCongratulationBox>()] {
    // The box is closed if it still exists, but the level is loaded either way, so the player is
    // not left behind when the box has gone.
    if (RewardCongratulationBox* live = self.get()) live->CloseInBase();
    LoadNextLevel();
  });
}

}  // namespace economy
