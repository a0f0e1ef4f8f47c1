/*
 * Runs the win popup: it books the level's IQ score, claims and shows the campaign reward, and
 * fills the bar towards the next pet bird. Setup wires the buttons once through Init, then
 * refreshes these three parts through InitState. When a bird is reached, it is granted first and
 * the next-level button is hidden; the bar, the egg pulse and the reward popup then follow in
 * turn, and the last step brings the button back. Close shows an interstitial and loads the
 * gameplay scene from its callback.
 */
#include "progression/level_end/win_box.h"

#include <cmath>
#include <string>
#include <utility>

#include "economy/data/data_pieces_and_coin.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/rewards/gift_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "progression/level_end/iq_score_pass_controller.h"
#include "progression/level_end/level_end_links.h"
#include "progression/level_end/level_reward.h"
#include "progression/level_end/reward_lable.h"
#include "progression/progression_support.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

namespace progression {

namespace {

// Gives 0 when there is no gameplay controller or it has no score part.
int LevelIQScore() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  puzzle::IQScoreControllerBase* iq = root ? root->iqScoreController.get() : nullptr;
  return iq ? iq->score : 0;
}

void SetShown(const engine::ObjectRef& object, bool shown) {
  if (engine::Object* o = object.get()) o->SetActive(shown);
}

// Hiding at zero matters because the box is kept and the cell may still show an earlier amount.
void ShowCell(const engine::Ref<RewardLable>& cell, int amount) {
  RewardLable* label = cell.get();
  if (!label) return;
  if (amount > 0) {
    label->Show(amount);
  } else {
    label->Hide();
  }
}

}  // namespace

WinBox* WinBox::instance() { return shell::BoxInstance<WinBox>::Get(); }

WinBox* WinBox::Setup(bool /*isSaveBox*/, std::function<void()> /*actionOpenBoxSave*/) {
  bool made = false;
  WinBox* box = shell::BoxInstance<WinBox>::LoadOnce(shell::PathTemplates::WIN_BOX, made);
  if (!box) return nullptr;
  if (made) box->Init();
  // Runs for a kept box too, so each Setup call adds the level's score to the profile and claims
  // rewards again.
  box->InitState();
  return box;
}

void WinBox::Init() {
  if (ui::Button* next = nextLevelBtn.get()) {
    next->onClick.RemoveAllListeners();
    Keep(next->onClick.AddListener([self = RefAs<WinBox>()] {
      if (WinBox* box = self.get()) box->Close();
    }));
  }
  if (economy::AccumRewardController* accum = accumRewardController.get()) accum->Init(*this);
  if (IQScorePassController* pass = iqScorePassController.get()) pass->Init(*this);
}

void WinBox::InitState() {
  UpdateIQScore();
  HandelShowReward();
  HandleShowProgessUnlockBird();
}

// The score is not sent to the leaderboard here: the IQ ranking and the
// home's record send it.
void WinBox::UpdateIQScore() {
  const int level = LevelIQScore();
  shell::UseProfile profile = shell::UseProfile::Current();
  // The total is written before the panel check, so the score counts even when there is no panel
  // to show it.
  profile.SetIQScore(profile.IQScore() + level);
  IQScorePassController* pass = iqScorePassController.get();
  if (!pass) return;
  if (ui::Text* text = pass->iqScoreText.get()) text->text = std::to_string(level);
  const LevelEndLinks& links = LevelEndLinks::Of(engine());
  if (IsOnline(engine()) && links.isConnected && links.isConnected()) pass->StartAnim();
}

void WinBox::HandelShowReward() {
  const std::optional<LevelRewardGrant> grant = ClaimLevelRewards(engine());
  // Without a grant the whole reward area is hidden, so its cells can be left as they are.
  SetShown(levelRewardContent, grant.has_value());
  if (!grant) return;
  ShowCell(coinReward, grant->coin);
  ShowCell(gemReward, grant->gem);
  ShowCell(specialPieceReward, grant->specialPiece);
  ShowCell(pieceReward, grant->pieces);
  if (grant->pieces > 0) {
    if (const economy::InfoPiece* piece = economy::DataPiecesAndCoin::Of(engine()).Piece(grant->pieceBird)) {
      if (RewardLable* cell = pieceReward.get()) cell->SetThumbnail(piece->thumnailPieces);
    }
  }
}

// Finds the first unlock level not below the current one, so the list must be ascending. With
// unlocks 5 and 15 and current level 8, the second bird is next and the share is 3 of 10, shown as
// 30. An empty list, or a level past the last unlock, gives no progress.
std::optional<WinBox::BirdProgress> WinBox::ProgressTowardsBird(const std::vector<int>& unlockLevels,
                                                                 int currentLevel) {
  for (size_t i = 0; i < unlockLevels.size(); ++i) {
    const int unlock = unlockLevels[i];
    if (unlock < currentLevel) continue;
    // The span starts at the bird before (at 0 for the first bird), which
    // lies below the current level, so the share is above 0 and at most 1.
    const int from = i == 0 ? 0 : unlockLevels[i - 1];
    const float percent =
        static_cast<float>(currentLevel - from) / static_cast<float>(unlock - from) * 100.0f;
    // A half goes to the even neighbour: 62.5 shows 62, 37.5 shows 38.
    const int shown = static_cast<int>(std::nearbyint(percent));
    // Reached is tested on the unrounded share: level 249 of 250 is 99.6, which shows as 100 but
    // does not unlock the bird.
    return BirdProgress{i, shown, percent == 100.0f};
  }
  return std::nullopt;
}

void WinBox::HandleShowProgessUnlockBird() {
  const LevelEndLinks& links = LevelEndLinks::Of(engine());
  const std::vector<PetBird> birds = links.petBirds ? links.petBirds() : std::vector<PetBird>{};
  std::vector<int> unlocks;
  unlocks.reserve(birds.size());
  // The order is kept, so the index in the progress also fits the bird list.
  for (const PetBird& bird : birds) unlocks.push_back(bird.levelUnlock);
  const std::optional<BirdProgress> progress =
      ProgressTowardsBird(unlocks, shell::UseProfile::Current().CurrentLevel());
  SetShown(progessObject, progress.has_value());
  if (!progress) return;
  if (ui::Text* text = tvPercent.get()) text->text = std::to_string(progress->shown) + "%";
  const economy::GiftType gift = birds[progress->bird].giftName;
  // The reward popup's one line: the bird, its amounts left as they are.
  shell::GiftRewardShow shown;
  shown.type = gift;
  if (progress->reached) {
    // The grant comes before the animation, so leaving the popup early costs the player only the
    // show. The hold taken here is given back in HandleCompleteProgess.
    economy::GiftDatabase::Of(engine()).Claim(gift, 1, economy::Reason::none, false);
    HoldNextLevelButton();
  }
  ui::Image* fill = unlockBirdProgess.get();
  if (!fill) {
    // With no bar there is no tween to wait for, so the finish runs directly; otherwise the button
    // would stay hidden.
    if (progress->reached) HandleCompleteProgess({shown});
    return;
  }
  // Stops a fill still running from an earlier InitState, so that two tweens do not drive the same
  // bar.
  engine().tweens().KillTarget(&fill->object());
  // The bar uses the rounded number, so it agrees with the text: 62% fills to 0.62.
  engine::Tween tween = ui::UiTween::Fill(fill, static_cast<float>(progress->shown) * 0.01f, kFillSeconds);
  if (progress->reached) {
    tween.OnComplete([self = RefAs<WinBox>(), shown] {
      if (WinBox* box = self.get()) box->HandleCompleteProgess({shown});
    });
  }
}

void WinBox::HandleCompleteProgess(std::vector<shell::GiftRewardShow> giftRewardShows) {
  // The callback owns the reward list, since it may run long after this method has returned.
  auto finish = [self = RefAs<WinBox>(), rewards = std::move(giftRewardShows)] {
    WinBox* box = self.get();
    if (!box) return;
    // The bird is the player's already; this popup only shows it, with the
    // way into home decoration.
    if (economy::RewardIAPBox* reward = economy::RewardIAPBox::Setup2(false, true)) reward->Show(rewards, {}, 0);
    // Released even when the reward popup could not be made, so the player can still go on.
    box->ReleaseNextLevelButton();
  };
  engine::Object* egg = iconEggBird.get();
  if (!egg) {
    finish();
    return;
  }
  // The sequence below takes the egg as its target, which lets this call stop an earlier pulse.
  engine().tweens().KillTarget(egg);
  engine::Sequence::Make()
      .Append(engine::Tween::Scale(egg, kEggPulseScale, kEggPulseSeconds))
      .Append(engine::Tween::Scale(egg, 1.0f, kEggPulseSeconds))
      .AppendCallback(std::move(finish))
      .SetTarget(egg);
}

void WinBox::DisableContent() {
  if (engine::Object* panel = mainPanel.get()) panel->SetActive(false);
}

void WinBox::MoveUpCompleteContent() {
  engine::Object* content = completeContent.get();
  if (!content) return;
  ui::RectTransform& rect = ui::RectOf(*content);
  engine::Vec2 p = rect.anchoredPosition();
  // The shift is relative, so a second call moves the content up again.
  p.y += kMoveUpCompleteContent;
  rect.SetAnchoredPosition(p);
}

// Holds are counted, not just switched: after two holds and one release the button stays hidden.
void WinBox::HoldNextLevelButton() {
  ++nextLevelHolds_;
  ShowNextLevelButton();
}

void WinBox::ReleaseNextLevelButton() {
  // A release without a hold leaves the count at 0, so a later hold still hides the button.
  if (nextLevelHolds_ > 0) --nextLevelHolds_;
  ShowNextLevelButton();
}

void WinBox::ShowNextLevelButton() {
  if (ui::Button* next = nextLevelBtn.get()) next->object().SetActive(nextLevelHolds_ == 0);
}

void WinBox::Close() {
  // The button and a direct call both arrive here, and only the first starts the ad and the scene
  // change.
  if (leaving_) return;
  leaving_ = true;
  shell::PlayClickSound();
  // The ad may outlive the popup (another scene change while it plays):
  // then there is no level left to lead on from.
  ShowInterstitial(engine(), "Video_NextLevel", [self = RefAs<WinBox>()] {
    WinBox* box = self.get();
    if (!box) return;
    // Calling Close here would return at the leaving_ check and leave the box open.
    box->CloseInBase();
    puzzle::LoadScene("GamePlay");
  });
}

}  // namespace progression
