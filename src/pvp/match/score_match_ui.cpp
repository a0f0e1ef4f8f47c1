/*
 * Shows the two duel totals and slides the bar between them. AddScoreMe and AddScoreEnemy both
 * take the two totals, so the pair is stored and redrawn together; they trigger the text of the
 * side that scored and pass the totals through BarFills to the half images. The halves fill from
 * opposite edges and their targets add up to 1, so they settle at one meeting point.
 * AddScoreMatchUI builds the objects and hands their references to the component.
 */
#include "pvp/match/score_match_ui.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "online/n_connection.h"
#include "online/player_data.h"
#include "platform/anim/clip_player.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "pvp/labels/ui_avatar_player.h"

namespace pvp {

namespace {

// A text that is gone or has no clip player is passed over, and the total still changes.
void Fire(const engine::Ref<ui::Text>& text) {
  if (ui::Text* live = text.get()) {
    if (auto* clips = live->object().GetComponent<anim::ClipPlayer>()) clips->SetTrigger(ScoreMatchUI::kAddScoreTrigger);
  }
}

void SetTotal(const engine::Ref<ui::Text>& text, int total) {
  if (ui::Text* live = text.get()) live->text = std::to_string(total);
}

void FillTo(const engine::Ref<ui::Image>& half, float target) {
  ui::Image* image = half.get();
  if (!image) return;
  // A fill still running would fight the new one.
  image->engine().tweens().KillTarget(&image->object());
  ui::UiTween::Fill(image, target, ScoreMatchUI::kFillSeconds);
}

}  // namespace

// The pieces join without a jump: 200 gives 0.2, and 800 gives 0.2 + 0.00075 * 600 = 0.65. The
// sign is dropped here; BarFills decides which side gains.
float ScoreMatchUI::BarShare(int difference) {
  const int d = std::abs(difference);
  if (d <= 200) return 0.001f * static_cast<float>(d);
  if (d <= 800) return 0.2f + 0.00075f * static_cast<float>(d - 200);
  return 0.65f + 0.000001f * static_cast<float>(d - 800);
}

// Totals of 300 and 100 give a share of 0.2, so the fills are 0.7 and 0.3. At a difference of 600
// the share reaches 0.5 and the leader's half is full; the clamp holds larger leads at 1 and 0.
std::pair<float, float> ScoreMatchUI::BarFills(int myTotal, int oppTotal) {
  const float x = BarShare(oppTotal - myTotal);
  const float lead = oppTotal > myTotal ? -x : x;
  return {std::clamp(0.5f + lead, 0.0f, 1.0f), std::clamp(0.5f - lead, 0.0f, 1.0f)};
}

void ScoreMatchUI::InitState() {
  scoreMe = 0;
  scoreEnemy = 0;
  ShowTotals();
  if (UIAvatarPlayer* own = uIAvatarPlayer.get()) own->ShowOwn();
  if (UIAvatarPlayer* other = uIAvatarOtherPlayer.get()) {
    // The duel screen keeps the built-in first avatar for the opponent
    // until his own picture arrives.
    if (std::shared_ptr<const online::PlayerData> record = online::NConnection::otherPlayer()) {
      other->Show(record->namePlayer, 0, record->linkAvatar, record->scorePVP);
    } else {
      // Blank values keep an earlier opponent's name and score from staying on screen.
      other->Show("", 0, "", 0);
    }
  }
}

void ScoreMatchUI::AddScoreMe(int myTotal, int oppTotal) {
  ++addScoreMe;
  Fire(scoreMeTxt);
  scoreMe = myTotal;
  scoreEnemy = oppTotal;
  ShowTotals();
  UpdateScoreBar(true, myTotal, oppTotal);
}

// The opponent's total comes first here, the reverse of AddScoreMe; both are plain ints, so a
// swapped call would still compile.
void ScoreMatchUI::AddScoreEnemy(int oppTotal, int myTotal) {
  ++addScoreEnemy;
  Fire(scoreEnemyTxt);
  scoreEnemy = oppTotal;
  scoreMe = myTotal;
  ShowTotals();
  UpdateScoreBar(false, myTotal, oppTotal);
}

// Both halves are refilled on each change, because a step by either side moves the shared meeting
// point.
void ScoreMatchUI::UpdateScoreBar(bool /*unused*/, int myTotal, int oppTotal) {
  const auto [own, other] = BarFills(myTotal, oppTotal);
  FillTo(scoreMeBar, own);
  FillTo(scoreEnemyBar, other);
}

void ScoreMatchUI::ShowTotals() {
  SetTotal(scoreMeTxt, scoreMe);
  SetTotal(scoreEnemyTxt, scoreEnemy);
}

}  // namespace pvp

namespace pvp {

namespace {

ui::Text* AddTotal(engine::Object& parent, const char* name, ui::Vec2 anchor, ui::Vec2 position) {
  engine::Object* object = ui::CreateUiObject(parent, name, anchor, {220, 90}, position);
  ui::Text* text = ui::AddText(*object, "0", 64, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  // Keeps the number from catching taps meant for what lies beneath it.
  text->raycastTarget = false;
  object->AddComponentWith<anim::ClipPlayer>([](anim::ClipPlayer& clips) { clips.offsetScale = 100; });
  return text;
}

ui::Image* AddHalf(engine::Object& bar, const char* name, const char* sprite, int origin) {
  engine::Object* object = ui::CreateStretched(bar, name);
  ui::Image* half = ui::AddImage(*object, sprite, engine::Color::White(), ui::Image::Type::kFilled);
  half->fillMethod = ui::Image::FillMethod::kHorizontal;
  half->fillOrigin = origin;
  // An even start, the same as BarFills gives for equal totals.
  half->SetFillAmount(0.5f);
  half->raycastTarget = false;
  return half;
}

}  // namespace

ScoreMatchUI* AddScoreMatchUI(engine::Object& holder, engine::Object& parent) {
  engine::Object* root = ui::CreateUiObject(parent, "ScoreMatchUI", {0.5f, 1}, {1040, 330}, {0, -190});
  UIAvatarPlayer* own = BuildUIAvatarPlayer(*root, "Player", {0, 0.5f}, {130, 20}, 130);
  UIAvatarPlayer* other = BuildUIAvatarPlayer(*root, "OtherPlayer", {1, 0.5f}, {-130, 20}, 130);
  ui::Text* meText = AddTotal(*root, "ScoreMe", {0.5f, 0.5f}, {-200, 60});
  ui::Text* enemyText = AddTotal(*root, "ScoreEnemy", {0.5f, 0.5f}, {200, 60});
  engine::Object* bar = ui::CreateUiObject(*root, "Bar", {0.5f, 0.5f}, {560, 44}, {0, -50});
  ui::AddImage(*bar, "progress_bg")->raycastTarget = false;
  ui::Image* meBar = AddHalf(*bar, "ScoreMeBar", "progress_fill_blue", ui::Image::kOriginLeft);
  ui::Image* enemyBar = AddHalf(*bar, "ScoreEnemyBar", "progress_fill", ui::Image::kOriginRight);
  // The component sits on holder while its objects hang under parent, so these references are what
  // ties the two together.
  return holder.AddComponentWith<ScoreMatchUI>([&](ScoreMatchUI& view) {
    view.scoreMeTxt = meText->RefAs<ui::Text>();
    view.scoreEnemyTxt = enemyText->RefAs<ui::Text>();
    view.scoreMeBar = meBar->RefAs<ui::Image>();
    view.scoreEnemyBar = enemyBar->RefAs<ui::Image>();
    view.uIAvatarPlayer = own->RefAs<UIAvatarPlayer>();
    view.uIAvatarOtherPlayer = other->RefAs<UIAvatarPlayer>();
  });
}

}  // namespace pvp
