/*
 * Fills one player's card on the duel result popups and builds the objects it stands on. The
 * builder hands the parts to the card as refs, and the fill methods skip a part whose ref is
 * empty. HandleShow sets the outcome, while HandleDataForPlayer and HandleDataForOtherPlayer set
 * the avatar and the match total. The totals come from the duel screen's score bar when there is
 * one, otherwise from the match state.
 */
#include "pvp/result/lable_popup_win.h"

#include <memory>

#include "online/n_connection.h"
#include "online/player_data.h"
#include "platform/engine/core/object.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "shell/profile/use_profile.h"

namespace pvp {

namespace {

// The totals as the duel screen's bar showed them, else as the match kept them.
std::pair<int, int> Totals() {
  // Either way the player's total comes first and the opponent's second; the two HandleData
  // methods rely on that order.
  if (PvP1Controller* controller = PvP1Controller::Instance()) {
    if (const ScoreMatchUI* bar = controller->scoreMatchUI()) return {bar->scoreMe, bar->scoreEnemy};
  }
  const MatchState& m = PvP1Controller::State();
  return {m.MyScore, m.OppScore};
}

}  // namespace

// The change is shown as the caller wrote it, sign included; its colour is left to ResetLayble and
// SetDraw.
void LablePopupWin::HandleShow(const std::string& background, const std::string& state, bool crown,
                               const std::string& scoreChange) {
  if (ui::Image* bg = lable.get()) bg->SetSprite(background);
  if (ui::Text* text = tvState.get()) text->text = state;
  if (engine::Object* hat = kingHat.get()) hat->SetActive(crown);
  if (ui::Text* text = tvScoreRank.get()) text->text = scoreChange;
}

void LablePopupWin::HandleDataForPlayer() {
  if (UIAvatarPlayer* view = avatar.get()) view->ShowOwn();
  if (ui::Text* text = tvScore.get()) text->text = std::to_string(Totals().first);
}

void LablePopupWin::HandleDataForOtherPlayer(bool opponentLost) {
  const int before = PvP1Controller::State().OppRankScore;
  int after = before;
  if (opponentLost) {
    if (const RankController* ranks = RankController::Instance()) {
      // loseScore is zero or negative, so it is added: 250 on a rung with -15 becomes 235. Without
      // a controller or a rung the score stays as it was.
      if (const RankData* rung = ranks->GetRankData(before)) after += rung->loseScore;
    }
  }
  // The shared pointer keeps the record alive while its fields are read. Without a record the card
  // shows an empty name and avatar 0, but still the score.
  std::shared_ptr<const online::PlayerData> record = online::NConnection::otherPlayer();
  if (UIAvatarPlayer* view = avatar.get()) {
    view->Show(record ? record->namePlayer : "", record ? record->idAvatarLocal : 0,
               record ? record->linkAvatar : "", after);
  }
  if (ui::Text* text = tvScore.get()) text->text = std::to_string(Totals().second);
}

void LablePopupWin::ResetLayble(bool /*unused*/) {
  if (engine::Object* block = contentScore.get()) block->SetActive(true);
  // The total has its own switch inside the block, so turning on the block alone would not bring
  // back a hidden total.
  if (ui::Text* text = tvScore.get()) text->object().SetActive(true);
  if (ui::Text* text = tvScoreRank.get()) text->color = winColor;
}

void LablePopupWin::SetDraw() {
  if (ui::Text* text = tvScoreRank.get()) text->color = winColor;
}

LablePopupWin* BuildLablePopupWin(engine::Object& parent, const std::string& name, engine::Vec2 position) {
  engine::Object* root = ui::CreateUiObject(parent, name, {0.5f, 0.5f}, {860, 300}, position);
  ui::Image* bg = ui::AddImage(*root, "cell_bg");
  bg->raycastTarget = false;
  UIAvatarPlayer* view = BuildUIAvatarPlayer(*root, "Avatar", {0, 0.5f}, {150, 0}, 150);
  engine::Object* hat = ui::CreateUiObject(*root, "KingHat", {0, 1}, {90, 90}, {150, -10});
  ui::AddImage(*hat, "medal_gold", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  engine::Object* stateObject = ui::CreateUiObject(*root, "State", {0.5f, 1}, {320, 80}, {60, -60});
  ui::Text* state = ui::AddText(*stateObject, "", 56, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
  state->raycastTarget = false;
  // Score and ScoreRank hang from this block, so contentScore switches both together.
  engine::Object* block = ui::CreateUiObject(*root, "ContentScore", {1, 0.5f}, {260, 200}, {-150, -20});
  engine::Object* scoreObject = ui::CreateUiObject(*block, "Score", {0.5f, 1}, {260, 80}, {0, -40});
  ui::Text* score = ui::AddText(*scoreObject, "0", 56, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
  score->raycastTarget = false;
  engine::Object* changeObject = ui::CreateUiObject(*block, "ScoreRank", {0.5f, 0}, {260, 70}, {0, 40});
  ui::Text* change = ui::AddText(*changeObject, "", 48, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
  change->raycastTarget = false;
  return root->AddComponentWith<LablePopupWin>([&](LablePopupWin& card) {
    card.avatar = view->RefAs<UIAvatarPlayer>();
    // This image sits on the root itself, so switching off its object would hide the whole card.
    card.lable = bg->RefAs<ui::Image>();
    card.tvScore = score->RefAs<ui::Text>();
    card.tvState = state->RefAs<ui::Text>();
    card.kingHat = hat->ref();
    card.tvScoreRank = change->RefAs<ui::Text>();
    card.contentScore = block->ref();
  });
}

}  // namespace pvp
