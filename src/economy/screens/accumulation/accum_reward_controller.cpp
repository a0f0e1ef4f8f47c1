/*
 * Decides, for a level just won, whether the win popup shows its plain icon, the filling bar or a
 * random-skin offer, and later opens the congratulation popup. Init reads the remote switch, the
 * profile and the reward table, stores the chosen rows in birdData, branchData and themeData, and
 * starts the tweens. The preview methods and ShowCongratulationBox read those three fields, so
 * they must be set first. Delayed work runs through the scheduler or a sequence, and each of those
 * callbacks looks the controller up again through a Ref before touching it.
 */
#include "economy/screens/accumulation/accum_reward_controller.h"

#include <cmath>
#include <cstdint>

#include "economy/rewards/accumulation_reward_database.h"
#include "economy/rewards/gift_database.h"
#include "economy/screens/accumulation/reward_congratulation_box.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/shop_bird.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/play/skin_controller.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/remote_config_controller.h"

namespace economy {

using screen_parts::SetShown;

namespace {

using Table = AccumulationRewardDatabase;

// The win icon and the bar panel take the same role, so exactly one is switched on; a host may
// return null for either, and then that half is skipped.
void ShowPanel(AccumRewardHost& host, bool bar) {
  if (engine::Object* icon = host.WinIcon()) icon->SetActive(!bar);
  if (engine::Object* panel = host.AccumulationPanel()) panel->SetActive(bar);
}

}  // namespace

// The comparison is strict because `shown` counts past openings: with a limit of 10, a count of 9
// still passes and a count of 10 does not.
bool AccumRewardController::RandomPopupLeft(int shown, int max) { return shown < max; }

bool AccumRewardController::RandomPopupLevel(int currentLevelPlay, int interval) {
  // Widened before the subtraction so that the smallest int cannot overflow. For interval 5, level
  // play 11 gives 10, a multiple, while 12 gives 11 and is refused.
  const int64_t won = static_cast<int64_t>(currentLevelPlay) - 1;
  // A remainder by zero is undefined, so interval 0 is answered here: zero's only multiple is
  // zero, which means level play 1.
  if (interval == 0) return won == 0;
  return won % interval == 0;
}

// Starts at the parent and climbs, so the nearest host above wins. The host is an interface and
// not a component type, hence the cast on every component; one already marked removed is passed
// over.
AccumRewardHost* AccumRewardController::Host() const {
  for (engine::Object* o = object().parent(); o; o = o->parent()) {
    for (const auto& component : o->components()) {
      if (auto* host = dynamic_cast<AccumRewardHost*>(component.get()); host && !component->removed()) return host;
    }
  }
  return nullptr;
}

void AccumRewardController::Init(AccumRewardHost& controller) {
  engine::Engine& e = engine();
  shell::UseProfile profile = shell::UseProfile::Current();
  const Table& table = Table::Of(e);
  const int level = profile.CurrentLevel();
  // Leaves before any tween, timer or hold on the next-level button is started, so a switched-off
  // feature has nothing to undo.
  if (!shell::RemoteConfigController::GetBoolConfig(Table::kOnOffKey, Table::kOnOffDefault) ||
      level < Table::LevelStart()) {
    ShowPanel(controller, false);
    return;
  }
  RotateGift();
  UpdateProgressRewardUI();

  // The level just won is level - 1. With a last checkpoint of 50, level 51 still gets the bar (50
  // < 50 fails) and level 52 goes random. ShowCongratulationBox and the popup's InitState repeat
  // this test and must stay in agreement with it.
  if (table.GetMaxCheckpoint() < level - 1) {
    // Past the last checkpoint: random skins for one ad, every few levels.
    ShowPanel(controller, false);
    birdData = BirdSkinDatabase::Of(e).GetRandomVideoBirdSkinData();
    branchData = BranchSkinDatabase::Of(e).GetRandomVideoBranchData();
    themeData = ThemeSkinDatabase::Of(e).GetRandomVideoThemeData();
    const int max = shell::RemoteConfigController::GetIntConfig(Table::kMaxTurnRandomKey, Table::kMaxTurnRandomDefault);
    // The gates run before the counter is raised, so a win that fails one of them uses up no turn.
    if (!RandomPopupLeft(profile.NumShowedAccumulationRewardRandom(), max)) return;
    const int interval =
        shell::RemoteConfigController::GetIntConfig(Table::kEndLevelRandomKey, Table::kEndLevelRandomDefault);
    if (!RandomPopupLevel(profile.CurrentLevelPlay(), interval)) return;
    // With no skin to offer there would be no popup to lead on, so this return has to come before
    // the button is held.
    if (!birdData && !branchData && !themeData) return;
    // Its popup leads on; the win popup's button stays hidden.
    controller.HoldNextLevelButton();
    profile.SetNumShowedAccumulationRewardRandom(profile.NumShowedAccumulationRewardRandom() + 1);
    // The win popup is shown after this set-up; the congratulation popup
    // follows it (the next frame), so it is the one on top that takes the taps.
    congratulation_ = e.scheduler().After(
        0, [self = RefAs<AccumRewardController>()] {
          if (AccumRewardController* live = self.get()) live->ShowCongratulationBox();
        },
        engine::TimeKind::kGame, object().ref());
    return;
  }

  ShowPanel(controller, true);
  // Picks left from an earlier call are dropped; if the table has no next reward they stay null
  // and the previews use their own handling of null.
  birdData = nullptr;
  branchData = nullptr;
  themeData = nullptr;
  if (const AccumulationRewardData* next = table.GetNextReward()) {
    const BirdSkinDatabase& birds = BirdSkinDatabase::Of(e);
    const BranchSkinDatabase& branches = BranchSkinDatabase::Of(e);
    const ThemeSkinDatabase& themes = ThemeSkinDatabase::Of(e);
    // GiftType::None marks a kind this checkpoint does not give, so no row is looked up for it and
    // its pointer stays null.
    birdData = next->birdType == GiftType::None ? nullptr : birds.GetBirdSkinData(next->birdType);
    branchData = next->branchType == GiftType::None ? nullptr : branches.GetBranchSkinData(next->branchType);
    themeData = next->themeType == GiftType::None ? nullptr : themes.GetThemeData(next->themeType);
    // A skin already owned gives way to a trial pick of an unowned one.
    if (birdData && birds.OwnedBirdSkin(birdData->birdSkin)) birdData = birds.GetRandomAccumBirdSkinData();
    if (branchData && branches.OwnedBranchSkin(branchData->id)) branchData = branches.GetRandomAccumBranchData();
    if (themeData && themes.OwnedThemeSkin(themeData->id)) themeData = themes.GetRandomAccumThemeData();
  }
  ShowBird();
  ShowBranch();
  ShowTheme();
  // The table gives a whole percentage, so an exact comparison is enough; below 100 the win ends
  // with the bar animation alone.
  if (table.GetCurrentAccumulationPercent() != 100) return;
  // The checkpoint is reached: the trial picks have done their work.
  if (puzzle::SkinController* skins = screen_parts::SkinsInPlay()) skins->currentRandomSkin = BirdSkin{};
  profile.SetCurrentRandomBird("");
  profile.SetCurrentRandomBranch(-1);
  profile.SetCurrentRandomTheme(-1);
  // Sent after the picks are cleared, so a listener that reads the profile now sees the cleared
  // values.
  GiftDatabase::Of(e).skinsChanged.OnNext(GiftType::None);
  controller.HoldNextLevelButton();
  // Waits as long as the two bar tweens started above last, so the popup sequence begins about
  // when the bar reaches 100 %.
  congratulation_ = e.scheduler().After(
      timeChangeProgress, [self = RefAs<AccumRewardController>()] {
        if (AccumRewardController* live = self.get()) live->ShowCongratulationBox();
      },
      engine::TimeKind::kGame, object().ref());
}

float AccumRewardController::BarHeight() const {
  engine::Object* panel = parentProgress.get();
  return panel ? ui::RectOf(*panel).size().y : 0;
}

void AccumRewardController::WritePercent(int percent) {
  // Text and fill come from the same whole number, so they cannot drift apart: 45 gives "45%" and
  // a fill of 0.45.
  screen_parts::SetText(progressTxt, std::to_string(percent) + "%");
  if (ui::Image* fill = progressBar.get()) fill->SetFillAmount(static_cast<float>(percent) / 100.0f);
}

void AccumRewardController::UpdateProgressRewardUI() {
  const Table& table = Table::Of(engine());
  const float height = BarHeight();
  const int before = table.GetPrevAccumulationPercent();
  screen_parts::SetText(progressTxt, std::to_string(before));
  // These two fields are the starting points of the tweens below, so they must hold the old state
  // before either tween is made.
  tempPercent = before;
  // The colour layer is stretched over the panel, so a negative top offset lowers its top edge. At
  // height 196 and 25 % the offset is -147, leaving the lowest 49 units in colour; 100 % gives 0.
  tempPro = -static_cast<int>(std::trunc(height * static_cast<float>(100 - before) / 100.0f));
  if (ui::RectTransform* layer = progressUI.get()) layer->SetOffsetMax({layer->offsetMax().x, static_cast<float>(tempPro)});
  if (ui::Image* fill = progressBar.get()) fill->SetFillAmount(static_cast<float>(before) / 100.0f);
  const int after = table.GetCurrentAccumulationPercent();
  DOProgressNumber(after);
  DOProgressPanel(-static_cast<int>(std::trunc(static_cast<float>(100 - after) / 100.0f * height)));
}

void AccumRewardController::DOProgressNumber(int target) {
  // An older tween would go on writing the same text and fill, so it is stopped first; the new one
  // starts from tempPercent, the last value written.
  tween1.Kill();
  const engine::Ref<AccumRewardController> self = RefAs<AccumRewardController>();
  tween1 = engine::Tween::Value(static_cast<float>(tempPercent), static_cast<float>(target), timeChangeProgress,
                                [self](float value) {
                                  if (AccumRewardController* live = self.get()) {
                                    // The cast drops the fraction, so 49.9 shows as 49. That is
                                    // why the completion callback writes the exact target again.
                                    live->tempPercent = static_cast<int>(value);
                                    live->WritePercent(live->tempPercent);
                                  }
                                })
               .SetEase(engine::Ease::kLinear)
               .SetTarget(&object())
               .OnComplete([self, target] {
                 if (AccumRewardController* live = self.get()) {
                   live->tempPercent = target;
                   live->WritePercent(target);
                 }
               });
}

void AccumRewardController::DOProgressPanel(int target) {
  tween2.Kill();
  const engine::Ref<AccumRewardController> self = RefAs<AccumRewardController>();
  // Shared by the steps and the completion. Just the top edge is moved, the right edge is kept,
  // and tempPro follows so that a restart continues from the visible position.
  auto write = [self](int offset) {
    AccumRewardController* live = self.get();
    ui::RectTransform* layer = live ? live->progressUI.get() : nullptr;
    if (!layer) return;
    live->tempPro = offset;
    layer->SetOffsetMax({layer->offsetMax().x, static_cast<float>(offset)});
  };
  tween2 = engine::Tween::Value(static_cast<float>(tempPro), static_cast<float>(target), timeChangeProgress,
                                [write](float value) { write(static_cast<int>(value)); })
               .SetEase(engine::Ease::kLinear)
               .SetTarget(&object())
               .OnComplete([write, target] { write(target); });
}

void AccumRewardController::ShowBird() {
  // Without a bird both holders are left as they are; unlike the branch and the theme there is no
  // default to show.
  if (!birdData) return;
  if (engine::Object* colour = parentBird.get()) {
    // A spawned preview is added as a child, so the holder is emptied first or a second call would
    // stack two birds.
    screen_parts::ClearChildren(*colour);
    if (ShopBird* bird = SpawnBirdPreview(*birdData, *colour)) bird->TurnWhite();
  }
  if (engine::Object* shadow = parentShadowBird.get()) {
    screen_parts::ClearChildren(*shadow);
    if (ShopBird* bird = SpawnBirdPreview(*birdData, *shadow)) bird->TurnBlack();
  }
}

void AccumRewardController::ShowBranch() {
  // Without a picked branch the default row 0 fills the picture, so the preview is not left
  // without a perch.
  const BranchSkinData* row = branchData ? branchData : BranchSkinDatabase::Of(engine()).GetBranchSkinData(0);
  if (!row) return;
  // Both layers need the same sprite, or the colour part would not match the silhouette under it.
  for (const engine::Ref<ui::Image>& image : {branch, shadowBranch}) {
    if (ui::Image* picture = image.get()) picture->sprite = row->branch4.icon;
  }
}

void AccumRewardController::ShowTheme() {
  const ThemeSkinData* row = themeData ? themeData : ThemeSkinDatabase::Of(engine()).GetThemeData(0);
  if (!row) return;
  for (const engine::Ref<ui::Image>& image : {background, shadowBackground}) {
    if (ui::Image* picture = image.get()) picture->sprite = row->icon;
  }
}

void AccumRewardController::RotateGift() {
  engine::Object* gift = giftIcon.get();
  if (!gift) return;
  // The sequence below loops without end, so a second call would set two of them turning the same
  // icon. One round takes 0.5 + 4 × 0.15 = 1.1 seconds.
  engine().tweens().KillTarget(gift);
  // A wiggle now and then, for as long as the popup lives.
  engine::Sequence::Make()
      .AppendInterval(kGiftWiggleWait)
      .Append(engine::Tween::LocalRotate(gift, kGiftWiggleDegrees, kGiftWiggleStep))
      .Append(engine::Tween::LocalRotate(gift, -kGiftWiggleDegrees, kGiftWiggleStep))
      .Append(engine::Tween::LocalRotate(gift, kGiftWiggleDegrees, kGiftWiggleStep))
      .Append(engine::Tween::LocalRotate(gift, -kGiftWiggleDegrees, kGiftWiggleStep))
      .SetLoops(-1)
      .SetTarget(gift);
}

void AccumRewardController::ShowCongratulationBox() {
  engine::Engine& e = engine();
  const Table& table = Table::Of(e);
  const bool pastLast = table.GetMaxCheckpoint() < shell::UseProfile::Current().CurrentLevel() - 1;
  // The rows are copied into locals so that the delayed `open` shows the skins chosen now, even if
  // the fields change during the panel's animation.
  const BirdSkinData* bird = birdData;
  const BranchSkinData* branchRow = branchData;
  const ThemeSkinData* theme = themeData;
  // No bar is visible in this case, so there is nothing to animate: the host's content is hidden
  // and the box opens at once.
  if (pastLast) {
    if (AccumRewardHost* host = Host()) host->DisableContent();
    if (RewardCongratulationBox* box = RewardCongratulationBox::Setup(bird, branchRow, theme)) box->Show();
    return;
  }
  engine::Object* panel = parentProgress.get();
  const engine::Ref<AccumRewardController> self = RefAs<AccumRewardController>();
  auto open = [self, bird, branchRow, theme] {
    AccumRewardController* live = self.get();
    if (!live) return;
    if (RewardCongratulationBox* box = RewardCongratulationBox::Setup(bird, branchRow, theme)) box->Show();
    shell::PlayEffectSound(live->accumClip);
  };
  // The animation needs the panel as its target; without one the popup still has to open, since
  // Init has already held the next-level button.
  if (!panel) {
    open();
    return;
  }
  // The panel shrinks for 0.3 seconds, confetti and sound start at its smallest, and it springs
  // back over 0.6, so the popup opens about 0.9 seconds after this call.
  engine::Sequence::Make()
      .Append(engine::Tween::Scale(panel, 0.5f, 0.3f))
      .AppendCallback([self] {
        AccumRewardController* live = self.get();
        if (!live) return;
        SetShown(live->confettiFx, true);
        shell::PlayEffectSound(live->congratulationClip);
      })
      .Append(engine::Tween::Scale(panel, 1.0f, 0.6f).SetEase(engine::Ease::kOutElastic))
      .AppendCallback(open)
      .SetTarget(panel);
}

}  // namespace economy
