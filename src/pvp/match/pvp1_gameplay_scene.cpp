/*
 * Drives the duel's on-screen controls: the wave and time texts, undo and replay with their
 * cool-downs, surrender, and the loading mask. PvP1Controller calls Init, then pushes the wave and
 * the seconds in, and clears the mask when the match starts or ends. Taps go the other way, to the
 * undo controller, the match controller or the session. OnFrame runs the two cool-downs down
 * separately and starts the last-seconds clip once.
 */
#include "pvp/match/pvp1_gameplay_scene.h"

#include <algorithm>

#include "platform/anim/clip_player.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/return_controller.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/session/duel_session_controller.h"
#include "shell/core/bind_click.h"
#include "shell/localization/localization.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"

namespace pvp {

namespace {

// Looked up on each use and may be null, because the scene root, or its return controller, may not
// be there yet.
puzzle::ReturnController* Undo() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  return root ? root->returnController.get() : nullptr;
}

// Keeps the fill and the raycasts in step: the overlay takes raycasts only while some of it is
// drawn.
void SetOverlay(ui::Image* image, float fill) {
  if (!image) return;
  image->SetFillAmount(fill);
  image->raycastTarget = fill > 0;
}

}  // namespace

// May run more than once. The cool-downs, flags and mask are reset each time, while the clicks are
// bound only on the first run.
void PvP1GameplayScene::Init() {
  isCommingEnd = false;
  timeLeftPlayed_ = false;
  returnLeft_ = replayLeft_ = 0;
  SetOverlay(coolDownReturnImg.get(), 0);
  SetOverlay(coolDownReplayWaveImg.get(), 0);
  if (engine::Object* mask = loadingMask.get()) mask->SetActive(true);
  const engine::Ref<PvP1GameplayScene> self = RefAs<PvP1GameplayScene>();
  // The replay button is locked together with undo; undo exists once the
  // scene root does.
  puzzle::ReturnController* undo = Undo();
  // Has its own flag, apart from inited_, because undo may be missing at the first Init; a later
  // one can then still subscribe, and never twice.
  if (undo && !undoWired_) {
    undoWired_ = true;
    Keep(undo->buttonsEnabled.Subscribe([self](bool enabled) {
      // The callback holds a reference and checks it, so a signal that comes after the screen has
      // gone does nothing.
      if (PvP1GameplayScene* screen = self.get()) screen->ActiveReplayWaveBtn(enabled);
    }));
  }
  if (inited_) return;
  inited_ = true;
  shell::BindClick(returnBtn, *this, [](PvP1GameplayScene& screen) { screen.OnClickReturn(); });
  shell::BindClick(replayWaveBtn, *this, [](PvP1GameplayScene& screen) { screen.OnClickReplayWave(); });
  shell::BindClick(btnSurrender, *this, [](PvP1GameplayScene& screen) { screen.HanderBtnSurrender(); });
}

void PvP1GameplayScene::UpdateWave(int index) {
  // The index counts from 0 and the player sees it from 1: index 0 is shown as wave 1.
  if (ui::Text* text = waveTxt.get()) text->SetText(shell::LocalizeFormat("s_wave", index + 1));
}

void PvP1GameplayScene::UpdateTime(int seconds) {
  if (ui::Text* text = timeTxt.get()) text->SetText(shell::TimeManager::ShowTime2(seconds));
  // Only ever switched on here, so the flag holds until the next Init; OnFrame reacts to it.
  if (seconds <= kCommingEndSeconds) isCommingEnd = true;
}

bool PvP1GameplayScene::UndoLocked() const {
  const puzzle::ReturnController* undo = Undo();
  return undo && undo->IsLockReturn();
}

// Ignored while undo is locked or its own cool-down is running; replay's cool-down does not matter
// here.
void PvP1GameplayScene::OnClickReturn() {
  if (UndoLocked() || returnLeft_ > 0) return;
  shell::PlayClickSound();
  puzzle::ReturnController* undo = Undo();
  if (undo) undo->Return();
  // Checked after Return, so taking back the last move switches the button off.
  if (ui::Button* button = returnBtn.get(); button && undo && undo->stackReturn.empty()) button->interactable = false;
  // The total is kept beside the time left because OnFrame needs both for the overlay's share.
  returnTotal_ = returnLeft_ = static_cast<float>(puzzle::RemoteInt("time_cool_down_return_pvp1", kDefaultReturnCoolDown));
  SetOverlay(coolDownReturnImg.get(), 1);
}

void PvP1GameplayScene::OnClickReplayWave() {
  if (UndoLocked() || replayLeft_ > 0) return;
  // Undo goes off before the wave restarts, and this class does not switch it back on itself.
  if (ui::Button* button = returnBtn.get()) button->interactable = false;
  shell::PlayClickSound();
  if (PvP1Controller* match = PvP1Controller::Instance()) match->ReplayWave();
  replayTotal_ = replayLeft_ = static_cast<float>(puzzle::RemoteInt("time_cool_down_replay_pvp1", kDefaultReplayCoolDown));
  SetOverlay(coolDownReplayWaveImg.get(), 1);
}

void PvP1GameplayScene::HanderBtnSurrender() {
  shell::PlayClickSound();
  shell::ConfirmBox* box = shell::ConfirmBox::Setup();
  if (!box) return;
  box->AddMessageYesNo(shell::LocalizedText("s_surrender"), shell::LocalizedText("s_do_you_surrender"),
                       [] {
                         // The session is looked up when the player confirms, since it may have
                         // gone while the box was open. Opening the box changes nothing in the
                         // match.
                         if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->Surrender(false);
                       },
                       // The popup's buttons close it themselves.
                       nullptr,
                       shell::LocalizedText("s_yes"), shell::LocalizedText("s_no"));
}

void PvP1GameplayScene::ActiveReplayWaveBtn(bool isActive) {
  if (ui::Button* button = replayWaveBtn.get()) button->interactable = isActive;
}

void PvP1GameplayScene::ClearLoadingMask() {
  if (engine::Object* mask = loadingMask.get()) mask->SetActive(false);
}

void PvP1GameplayScene::OnFrame() {
  const float dt = engine().time().deltaTime();
  if (returnLeft_ > 0) {
    returnLeft_ = std::max(0.0f, returnLeft_ - dt);
    // The share still to wait: 4 of 10 seconds left gives a fill of 0.4. At 0 the overlay also
    // stops taking raycasts.
    SetOverlay(coolDownReturnImg.get(), returnTotal_ > 0 ? returnLeft_ / returnTotal_ : 0);
  }
  if (replayLeft_ > 0) {
    replayLeft_ = std::max(0.0f, replayLeft_ - dt);
    SetOverlay(coolDownReplayWaveImg.get(), replayTotal_ > 0 ? replayLeft_ / replayTotal_ : 0);
  }
  // The second flag keeps the clip from restarting on every frame of the last seconds.
  if (isCommingEnd && !timeLeftPlayed_) {
    timeLeftPlayed_ = true;
    if (anim::ClipPlayer* clip = animTimeLeft.get()) clip->Play(kTimeLeftClip);
  }
}

}  // namespace pvp
