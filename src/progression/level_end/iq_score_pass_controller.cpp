/*
 * Plays the win popup's overtaking animation as a chain of steps, each started when the one before
 * completes. Init fills the badges and records their places; StartAnim then enters Step1, which
 * counts the score up, and Steps 2 to 4 swap the own badge with players 3, 2 and 1 before Step5
 * pops the gold badge. The list of players belongs to the scene's IQScoreController and is read
 * from there each time. With the default timings the whole chain takes 1 + 3 x 0.25 + 0.42 = 2.17
 * seconds.
 */
#include "progression/level_end/iq_score_pass_controller.h"

#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"
#include "progression/level_end/iq_score_controller.h"
#include "progression/level_end/iq_score_player_badge.h"
#include "progression/level_end/level_end_links.h"
#include "progression/level_end/win_box.h"
#include "progression/progression_support.h"
#include "puzzle/play/game_play_controller.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

namespace progression {
namespace {

// Gives null without a gameplay root, without an IQ part, or when that part is another class than
// IQScoreController, so callers must check.
IQScoreController* SceneIQPart() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  return root ? dynamic_cast<IQScoreController*>(root->iqScoreController.get()) : nullptr;
}

size_t KnownPlayers() {
  const IQScoreController* iq = SceneIQPart();
  return iq ? iq->aroundPlayers.size() : 0;
}

engine::Vec2 AnchoredOf(const engine::Ref<IQScorePlayerBadge>& badge) {
  return badge ? ui::RectOf(badge->object()).anchoredPosition() : engine::Vec2{0, 0};
}

}  // namespace

bool IQScorePassController::OnlineAndLoggedIn() {
  const LevelEndLinks& links = LevelEndLinks::Of(engine());
  return IsOnline(engine()) && links.isConnected && links.isConnected();
}

void IQScorePassController::Init(WinBox& winBox) {
  controller_ = winBox.RefAs<WinBox>();
  if (OnlineAndLoggedIn()) {
    InitPlayersAround();
    // The four places are read before any badge moves. The swaps aim at these stored values, not
    // at where a badge happens to be.
    originalPos1 = AnchoredOf(player1);
    originalPos2 = AnchoredOf(player2);
    originalPos3 = AnchoredOf(player3);
    originalPos4 = AnchoredOf(player4);
    if (engine::Object* bar = passBar.get()) bar->SetActive(false);
  } else {
    HideBarAndMoveUp();
  }
}

void IQScorePassController::InitPlayersAround() {
  IQScoreController* iq = SceneIQPart();
  // Asked again while the scene's answer has not come (or found nobody);
  // that answer comes later, so this showing goes on with the list as it is.
  if (iq && iq->aroundPlayers.empty()) iq->GetPlayersAround();
  // A copy, so all three badges are filled from the same state of the list.
  const std::vector<IQPlayerBadgeData> players = iq ? iq->aroundPlayers : std::vector<IQPlayerBadgeData>{};
  if (players.size() < IQScoreController::kMaxAroundPlayers) {
    if (engine::Object* bar = passBar.get()) bar->SetActive(false);
  }
  const engine::Ref<IQScorePlayerBadge>* badges[] = {&player1, &player2, &player3};
  for (size_t i = 0; i < 3; ++i) {
    IQScorePlayerBadge* badge = badges[i]->get();
    if (!badge) continue;
    if (i < players.size()) {
      badge->SetUI(players[i]);
    } else {
      badge->SetFakeUI();
    }
  }
}

void IQScorePassController::StartAnim() {
  if (OnlineAndLoggedIn()) Step1();
}

void IQScorePassController::HideBarAndMoveUp() {
  if (engine::Object* bar = passBar.get()) bar->SetActive(false);
  // Both Init and Step1 can get here in one showing, for instance when the login comes between
  // them. The flag keeps the content from being moved a second time.
  if (movedUp_) return;
  movedUp_ = true;
  if (WinBox* box = controller_.get()) box->MoveUpCompleteContent();
}

void IQScorePassController::Step1() {
  // Counted again, because the answer may have arrived since Init.
  if (KnownPlayers() < IQScoreController::kMaxAroundPlayers) {
    HideBarAndMoveUp();
    return;
  }
  if (engine::Object* bar = passBar.get()) bar->SetActive(true);
  IQScorePlayerBadge* own = player4.get();
  // The gold badge is filled while still hidden, so it is ready when Step5 shows it.
  if (IQScorePlayerBadge* gold = goldBadge.get()) gold->SetCurrPlayer();
  if (!own) return;
  own->SetCurrPlayer();
  // The own score counts from 0 to the new total, not to the level's score.
  own->DOAnimScore(shell::UseProfile::Current().IQScore(), [self = RefAs<IQScorePassController>()] {
    if (IQScorePassController* pass = self.get()) pass->Step2();
  });
}

// Moves the own badge into the passed player's slot and that player into the slot the own badge
// leaves. With slots at -288, -96, 96 and 288, the own badge goes 288, 96, -96, -288 over three
// swaps and each passed player ends one slot further right. `next` hangs on the own badge's tween,
// so a missing other badge does not break the chain, but a missing own badge ends it.
void IQScorePassController::Swap(const engine::Ref<IQScorePlayerBadge>& passed, engine::Vec2 to, engine::Vec2 passedTo,
                                 const std::string& sound, void (IQScorePassController::*next)()) {
  IQScorePlayerBadge* own = player4.get();
  if (!own) return;
  if (IQScorePlayerBadge* other = passed.get()) {
    ui::UiTween::AnchorMove(&ui::RectOf(other->object()), passedTo, kSwapSeconds);
  }
  ui::UiTween::AnchorMove(&ui::RectOf(own->object()), to, kSwapSeconds)
      .OnComplete([self = RefAs<IQScorePassController>(), sound, next] {
        IQScorePassController* pass = self.get();
        if (!pass) return;
        shell::PlayEffectSound(sound);
        (pass->*next)();
      });
}

void IQScorePassController::Step2() { Swap(player3, originalPos3, originalPos4, soundUp1, &IQScorePassController::Step3); }

void IQScorePassController::Step3() { Swap(player2, originalPos2, originalPos3, soundUp2, &IQScorePassController::Step4); }

void IQScorePassController::Step4() { Swap(player1, originalPos1, originalPos2, soundUp3, &IQScorePassController::Step5); }

void IQScorePassController::Step5() {
  IQScorePlayerBadge* gold = goldBadge.get();
  if (!gold) return;
  engine::Object& badge = gold->object();
  badge.SetActive(true);
  // Grows to 1.2 in 0.2 seconds, holds for 0.1 and returns to 1 in 0.12.
  engine::Sequence::Make()
      .Append(engine::Tween::Scale(&badge, kGoldScale, kGoldUpSeconds))
      .AppendInterval(kGoldDelaySeconds)
      .Append(engine::Tween::Scale(&badge, 1.0f, kGoldDownSeconds))
      .SetTarget(&badge);
}

}  // namespace progression
