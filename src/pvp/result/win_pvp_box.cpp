/*
 * Shows the result of a won or drawn duel and holds the actions the result popups share: going
 * back to the lobby, searching again, and building the buttons and the extra text line. Setup
 * reuses one box, resets its state for this match, fills both cards through ShowCards and, after a
 * win, schedules a rank check. Back passes through an interstitial before the lobby loads, while
 * fight again closes the box directly. The leaving_ flag, set by Back and cleared by Setup, keeps
 * later presses from starting a second exit.
 */
#include "pvp/result/win_pvp_box.h"

#include <string>
#include <utility>

#include "economy/rewards/root_services.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "pvp/matchmaking/match_other_player_pvp_box.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lable_popup_win.h"
#include "pvp/shop/shop_tickit_pvp_box.h"
#include "shell/core/bind_click.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {

namespace {

using engine::Object;

const RankData* RungOf(int score) {
  const RankController* ranks = RankController::Instance();
  return ranks ? ranks->GetRankData(score) : nullptr;
}

// The plus sign is added here, so a rung with winScore 25 gives "+25"; without a rung the card
// reads "+0".
std::string Gain(int score) {
  const RankData* rung = RungOf(score);
  return "+" + std::to_string(rung ? rung->winScore : 0);
}

// Prints loseScore as stored and adds no sign: -10 gives "-10", but 10 would give "10", so the
// minus has to come from the ladder's data.
std::string Loss(int score) {
  const RankData* rung = RungOf(score);
  return std::to_string(rung ? rung->loseScore : 0);
}

// Jumps in from the side and swings to the middle.
void EnterFrom(LablePopupWin* card, engine::Vec2 start) {
  if (!card) return;
  ui::RectTransform* rect = card->object().GetComponent<ui::RectTransform>();
  if (!rect) return;
  // The tween changes x alone, so start must already carry the card's resting height; 171 and -353
  // are the heights used in BuildWinPvPBox.
  rect->SetAnchoredPosition(start);
  ui::UiTween::AnchorMoveX(rect, 0, 1).SetEase(engine::Ease::kInOutBack);
}

}  // namespace

// ---- shared by the result popups ----

void ReturnToDuelLobby() {
  if (shell::GameController* root = shell::GameController::Instance()) {
    // Set before the load is requested, so that code of the new scene finds the campaign mode.
    root->modeGame = shell::ModeGame::Campaign;
    root->LoadScene(shell::SceneName::HOME_SCENE_PVP);
  }
}

void FightAgain(shell::BaseBox& box) {
  shell::PlayClickSound();
  // Without a ticket the result box stays open under the shop, so the player can press fight again
  // after buying one.
  if (shell::UseProfile::Current().Tickit() <= 0) {
    if (ShopTickitPvPBox* shop = ShopTickitPvPBox::Setup()) shop->Show();
    return;
  }
  // CloseInBase rather than Close: WinPvPBox overrides Close with the interstitial and the return
  // to the lobby, which would cut off the new search.
  box.CloseInBase();
  if (MatchOtherPlayerPvPBox* search = MatchOtherPlayerPvPBox::Setup(false, nullptr)) search->Show();
}

ResultButtons AddResultButtons(Object& panel) {
  auto add = [&](const char* name, const char* sprite, const char* icon, float x) {
    ui::Button* button = ui::CreateButton(panel, name, sprite, "", {300, 130}, {0.5f, 0}, {x, 80});
    Object* picture = ui::CreateUiObject(button->object(), "Icon", {0.5f, 0.5f}, {80, 80});
    ui::AddImage(*picture, icon, engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
    return button;
  };
  // The order must match the fields of ResultButtons, back first and then fight.
  return {add("BackButton", "button_blue", "icon_home", -180), add("FightButton", "button_green", "icon_duel", 180)};
}

Object* AddResultMark(Object& panel, const char* name, const char* key) {
  Object* mark = ui::CreateUiObject(panel, name, {0.5f, 0.5f}, {800, 80}, {0, -110});
  ui::Text* text = ui::AddText(*mark, shell::LocalizedText(key), 44, engine::Color::White(), ui::TextAnchor::kMiddleCenter);
  text->raycastTarget = false;
  mark->AddComponentWith<shell::UILocalize>([key](shell::UILocalize& l) { l.key = key; });
  // Starts hidden; WinPvPBox::Setup switches it on or off for each match.
  mark->SetActive(false);
  return mark;
}

// ---- win and draw ----

WinPvPBox* WinPvPBox::instance() { return shell::BoxInstance<WinPvPBox>::Get(); }

WinPvPBox* WinPvPBox::Setup(EndGameType type, int scoreBefore, bool /*isSaveBox*/, std::function<void()> /*reopen*/,
                            bool isOtherSurrender) {
  bool made = false;
  WinPvPBox* box = shell::BoxInstance<WinPvPBox>::LoadOnce(shell::PathTemplates::WIN_PVP_BOX, made);
  if (!box) return nullptr;
  // Clicks are bound once per made box, since a second Setup on the same box would bind them
  // again.
  if (made) {
    shell::BindClick(box->btnBack, *box, [](WinPvPBox& popup) { popup.Close(); });
    shell::BindClick(box->btnFight, *box, [](WinPvPBox& popup) { popup.HandleFight(); });
  }
  // A reused box may still have this set from its last exit, and both buttons would then do
  // nothing.
  box->leaving_ = false;
  box->endGameType = type;
  box->pvpScore = scoreBefore;
  if (Object* mark = box->_otherSurrender.get()) mark->SetActive(isOtherSurrender);
  box->ShowCards();
  // A check left from an earlier Setup must not run for this match; a draw schedules none.
  box->rankCheck_.Cancel();
  if (type == EndGameType::Win) {
    // The callback holds a handle instead of the raw pointer, because the box may be gone when the
    // delay ends.
    box->rankCheck_ = box->engine().scheduler().After(
        kRankCheckDelay,
        [self = box->RefAs<WinPvPBox>()] {
          if (WinPvPBox* popup = self.get()) popup->CheckRank();
        },
        engine::TimeKind::kGame, box->object().ref());
  }
  return box;
}

void WinPvPBox::ShowCards() {
  LablePopupWin* own = lablePlayer.get();
  LablePopupWin* other = lableOtherPlayer.get();
  // Both cards are needed; with one missing, neither is filled or moved.
  if (!own || !other) return;
  // The opponent's change is read from the rung of the opponent's own score, so the two cards can
  // show different amounts for the same match.
  const int opponent = PvP1Controller::State().OppRankScore;
  own->ResetLayble();
  other->ResetLayble();
  switch (endGameType) {
    case EndGameType::Win:
      own->HandleShow(winSprite, std::string(kWinText), true, Gain(pvpScore));
      other->HandleShow(loseSprite, std::string(kLoseText), false, Loss(opponent));
      break;
    case EndGameType::Lose:
      other->HandleShow(winSprite, std::string(kWinText), true, Gain(opponent));
      own->HandleShow(loseSprite, std::string(kLoseText), false, Loss(pvpScore));
      break;
    case EndGameType::Draw:
      // A draw gives both cards the winner's sprite, yet passes false as a loser's card does.
      own->HandleShow(winSprite, std::string(kDrawText), false, std::string(kDrawChange));
      other->HandleShow(winSprite, std::string(kDrawText), false, std::string(kDrawChange));
      break;
  }
  own->HandleDataForPlayer();
  other->HandleDataForOtherPlayer(endGameType == EndGameType::Win);
  EnterFrom(own, {-1200, 171});
  EnterFrom(other, {1200, -353});
}

void WinPvPBox::CheckRank() {
  // Uses the score as it is when the timer fires, not pvpScore, which is the score before the
  // match.
  if (RankController* ranks = RankController::Instance()) ranks->CheckUpRank(shell::UseProfile::Current().ScorePvP());
}

void WinPvPBox::Close() {
  if (leaving_) return;
  leaving_ = true;
  shell::PlayClickSound();
  // leaving_ is already set here, so a second press during the ad cannot start another. The lobby
  // loads even if the popup has gone by the time the callback runs.
  economy::ShowInterstitial(engine(), std::string(kBackPlacement), [self = RefAs<WinPvPBox>()] {
    if (WinPvPBox* popup = self.get()) popup->CloseInBase();
    ReturnToDuelLobby();
  });
}

void WinPvPBox::HandleFight() {
  // Blocks a new search once Back was pressed. It does not set leaving_, so a press that only
  // opened the ticket shop can be repeated.
  if (leaving_) return;
  FightAgain(*this);
}

void WinPvPBox::OnHidden() {
  // Hiding the box before the delay ends drops the check.
  rankCheck_.Cancel();
  BaseBox::OnHidden();
}

namespace {

Object* BuildWinPvPBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "WinPvPBox");
  shell::AddDimmedBackground(*root);
  Object* panel = ui::CreateUiObject(*root, "Panel", {0.5f, 0.5f}, {1000, 1300});
  LablePopupWin* own = BuildLablePopupWin(*panel, "LablePlayer", {0, 171});
  LablePopupWin* other = BuildLablePopupWin(*panel, "LableOtherPlayer", {0, -353});
  Object* surrender = AddResultMark(*panel, "OtherSurrender", "s_opponent_surrendered");
  const ResultButtons buttons = AddResultButtons(*panel);
  root->AddComponentWith<WinPvPBox>([&](WinPvPBox& box) {
    box.isPopup = true;
    box.mainPanel = panel->ref();
    box.lablePlayer = own->RefAs<LablePopupWin>();
    box.lableOtherPlayer = other->RefAs<LablePopupWin>();
    box.btnBack = buttons.back->RefAs<ui::Button>();
    box.btnFight = buttons.fight->RefAs<ui::Button>();
    box._otherSurrender = surrender->ref();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterWinPvPBox(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::WIN_PVP_BOX), BuildWinPvPBox);
}

}  // namespace pvp
