/*
 * Builds the win, lose and two rating popups and the score display used during play, all in code.
 * Each popup builder makes a root and panel, fills the body, then adds the popup's component with
 * handles to the parts just made, and attaches the root to its parent last. The helpers at the top
 * make the pieces that repeat: labels, reward cells, player badges and star rows.
 * RegisterLevelEndTemplates ties the builders to the paths the popups load from, and
 * PlugIQScorePart adds the score display to the gameplay scene.
 */
#include "progression/level_end/level_end_templates.h"

#include <string>
#include <vector>

#include "economy/screens/accumulation/accum_reward_controller.h"
#include "economy/screens/accumulation/accumulation_templates.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "progression/level_end/dialogue_rate.h"
#include "progression/level_end/iq_score_controller.h"
#include "progression/level_end/iq_score_pass_controller.h"
#include "progression/level_end/iq_score_player_badge.h"
#include "progression/level_end/lose_box.h"
#include "progression/level_end/review_in_app_controller.h"
#include "progression/level_end/reward_lable.h"
#include "progression/level_end/win_box.h"
#include "puzzle/play/gameplay_parts.h"
#include "shell/popups/path_templates.h"
#include "progression/template_parts.h"
#include "shell/popups/popup_builders.h"

namespace progression {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

constexpr int kStarCount = 5;
// The order is a contract with RateStars::ClickStar: entry 0 is drawn for an empty star and entry
// 1 for a full one.
const std::vector<std::string> kStarSprites = {"icon_star_empty", "icon_star"};

void Adopt(Object* top, Object* parent) {
  // Without a parent the root stays where CreatePopupRoot put it.
  if (parent) top->SetParent(parent);
}

Object* Label(Object& parent, std::string name, std::string text, int size, Color color, Vec2 anchor, Vec2 box,
              Vec2 position) {
  Object* o = ui::CreateUiObject(parent, std::move(name), anchor, box, position);
  // Labels take no raycasts, so a tap on the text is left to whatever lies under it.
  ui::AddText(*o, std::move(text), size, color, ui::TextAnchor::kMiddleCenter, true)->raycastTarget = false;
  return o;
}

// A reward cell: a card with the reward's picture and "X" and the amount.
RewardLable* AddRewardLable(Object& row, std::string name, std::string sprite) {
  shell::RewardCellParts cell = shell::CreateRewardCell(row, std::move(name), {170, 210});
  cell.icon->sprite = std::move(sprite);
  cell.rotateObj->SetActive(false);
  // Size and upper limit change together, so that fitting the text cannot pick a size other than
  // 44 as its maximum.
  cell.value->fontSize = 44;
  cell.value->resizeTextMaxSize = 44;
  auto* label = cell.cell->AddComponentWith<RewardLable>([&](RewardLable& l) {
    l.tvNumber = cell.value->RefAs<ui::Text>();
    l.thumnail = cell.icon->RefAs<ui::Image>();
  });
  // Cells start hidden, so a reward that is not granted leaves no empty card in the row.
  cell.cell->SetActive(false);
  return label;
}

// A player's card on the IQ ladder: avatar with its flag, name, score.
// `ownKey` names the player's own badge; other badges show a peer's name.
IQScorePlayerBadge* AddBadge(Object& bar, std::string name, Vec2 position, bool gold, std::string ownKey = {}) {
  Object* card = ui::CreateUiObject(bar, std::move(name), {0.5f, 0.5f}, {176, 130}, position);
  ui::AddImage(*card, "card", gold ? Color::Bytes(255, 214, 90) : Color::White(), ui::Image::Type::kSliced)
      ->raycastTarget = false;
  Object* avatar = ui::CreateUiObject(*card, "Avatar", {0, 0.5f}, {70, 70}, {44, 12});
  ui::Image* sprite = ui::AddImage(*avatar, std::string(IQScorePlayerBadge::kDefaultAvatar), Color::White(),
                                   ui::Image::Type::kSimple);
  sprite->raycastTarget = false;
  // Inset by 4 within the avatar and hidden at first, so the built-in sprite is seen until
  // IQScorePlayerBadge::ShowAvatar has a downloaded picture.
  Object* picture = ui::CreateStretched(*avatar, "Picture", 4);
  auto* raw = picture->AddComponent<ui::RawImage>();
  raw->raycastTarget = false;
  picture->SetActive(false);
  Object* frame = ui::CreateStretched(*avatar, "Frame");
  ui::AddImage(*frame, "avatar_frame", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  // Reckoned from centres, the avatar covers x 9 to 79 and the flag x 50 to 90 with its middle 42
  // lower, so the flag overlaps the avatar's lower right corner. It stays hidden until SetUpFlag
  // has a picture.
  Object* flagObject = ui::CreateUiObject(*card, "Flag", {0, 0.5f}, {40, 27}, {70, -30});
  auto* flag = flagObject->AddComponent<ui::RawImage>();
  flag->raycastTarget = false;
  flagObject->SetActive(false);
  ui::Text* label = nullptr;
  // An empty key means another player's card: the name starts blank and SetUI fills it. With a key
  // the label is fixed at build time, because SetCurrPlayer does not write a name.
  if (ownKey.empty()) {
    Object* nameObject = ui::CreateUiObject(*card, "Name", {1, 0.5f}, {92, 40}, {-50, 24});
    label = ui::AddText(*nameObject, "", 24, ui::kInk, ui::TextAnchor::kMiddleCenter, false);
    label->raycastTarget = false;
    // Other players choose their names: no markup of theirs takes effect.
    label->richText = false;
  } else {
    label = CreateLabel(*card, "Name", std::move(ownKey), 24, ui::kInk, {1, 0.5f}, {92, 40}, {-50, 24},
                        ui::TextAnchor::kMiddleCenter, false);
  }
  // The name box is only 92 wide, so a long name shrinks from size 24 down to 14 at the least.
  label->resizeTextForBestFit = true;
  label->resizeTextMinSize = 14;
  label->resizeTextMaxSize = 24;
  Object* scoreObject = ui::CreateUiObject(*card, "Score", {1, 0.5f}, {92, 50}, {-50, -18});
  ui::Text* score = ui::AddText(*scoreObject, "0", 34, Color::Bytes(226, 110, 20), ui::TextAnchor::kMiddleCenter, true);
  score->raycastTarget = false;
  // Scores gain digits over time; the text shrinks from 34 down to 16 to stay inside the card.
  score->resizeTextForBestFit = true;
  score->resizeTextMinSize = 16;
  score->resizeTextMaxSize = 34;
  if (gold) {
    Object* medal = ui::CreateUiObject(*card, "Medal", {1, 1}, {56, 56}, {-10, -10});
    ui::AddImage(*medal, "medal_gold", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  }
  // `label` comes from whichever branch ran, so playerName is set on the own badge too.
  return card->AddComponentWith<IQScorePlayerBadge>([&](IQScorePlayerBadge& badge) {
    badge.playerName = label->RefAs<ui::Text>();
    badge.avaSprite = sprite->RefAs<ui::Image>();
    badge.ava = raw->RefAs<ui::RawImage>();
    badge.flag = flag->RefAs<ui::RawImage>();
    badge.iqScore = score->RefAs<ui::Text>();
  });
}

// Four slots, the best ranked on the left: the three players just below
// the player, then the player, who overtakes them.
IQScorePassController* AddPassBar(Object& body, ui::Text* levelScore) {
  Object* bar = ui::CreateUiObject(body, "PassBar", {0.5f, 1}, {772, 150}, {0, -300});
  // The slots are 192 apart and a card is 176 wide, which leaves gaps of 16. Four cards and three
  // gaps take 752 of the bar's 772.
  constexpr float kSlots[] = {-288, -96, 96, 288};
  IQScorePlayerBadge* badges[4];
  for (int i = 0; i < 3; ++i) badges[i] = AddBadge(*bar, "Player" + std::to_string(i + 1), {kSlots[i], 0}, false);
  badges[3] = AddBadge(*bar, "Player4", {kSlots[3], 0}, false, "s_you");
  // Placed in the first slot, where the player's own badge arrives after the third swap. It stays
  // hidden until Step5 of the pass.
  IQScorePlayerBadge* gold = AddBadge(*bar, "GoldBadge", {kSlots[0], 0}, true, "s_you");
  gold->object().SetActive(false);
  // Hidden until IQScorePassController::Step1 finds enough players, so an unfinished or offline
  // bar is not seen.
  bar->SetActive(false);
  // The controller sits on the very bar it hides and shows. Its work starts from calls to Init and
  // StartAnim, not from the bar becoming active.
  return bar->AddComponentWith<IQScorePassController>([&](IQScorePassController& pass) {
    pass.passBar = bar->ref();
    pass.player1 = badges[0]->RefAs<IQScorePlayerBadge>();
    pass.player2 = badges[1]->RefAs<IQScorePlayerBadge>();
    pass.player3 = badges[2]->RefAs<IQScorePlayerBadge>();
    pass.player4 = badges[3]->RefAs<IQScorePlayerBadge>();
    pass.goldBadge = gold->RefAs<IQScorePlayerBadge>();
    pass.iqScoreText = levelScore->RefAs<ui::Text>();
    // Numbered in the order of play, not by player: soundUp1 goes with passing player3 and
    // soundUp3 with passing player1.
    pass.soundUp1 = "iqPass1";
    pass.soundUp2 = "iqPass2";
    pass.soundUp3 = "iqPass3";
  });
}

// Top to bottom: the win icon (or the accumulated reward's bar), the IQ
// pass bar, then the complete block: the level's IQ score, the campaign
// reward's cells and the progress towards the next pet bird. Without the
// pass bar the complete block moves up into its place.
Object* BuildWinBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "WinBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_complete"), {900, 1300});
  Object* icon = ui::CreateUiObject(*parts.body, "WinIcon", {0.5f, 1}, {200, 200}, {0, -110});
  ui::AddImage(*icon, "icon_trophy", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  // The accumulated skin reward's bar takes the icon's place when it shows.
  Object* accumulation = economy::BuildAccumulationBar(*parts.body, {0.5f, 1}, {0, -110});
  accumulation->SetActive(false);
  // Used without a null check when the box is wired below, so BuildAccumulationBar must keep this
  // controller on the object it returns.
  auto* accum = accumulation->GetComponent<economy::AccumRewardController>();

  // Reckoned from centres, this block covers 390 to 1010 below the body's top and the pass bar 225
  // to 375, a gap of 15. When changing either height or position, keep the two apart.
  Object* complete = ui::CreateUiObject(*parts.body, "CompleteContent", {0.5f, 1}, {772, 620}, {0, -700});
  Object* iqRow = ui::CreateUiObject(*complete, "IQScoreRow", {0.5f, 1}, {520, 100}, {0, -60});
  ui::AddImage(*iqRow, "hud_pill", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  // Label and score split the row in half: in a width of 520 the label covers 40 to 260 and the
  // score 260 to 480.
  Label(*iqRow, "IQLabel", "IQ +", 52, Color::White(), {0, 0.5f}, {220, 100}, {150, 0});
  Object* score = Label(*iqRow, "IQScore", "0", 60, Color::Bytes(255, 214, 90), {1, 0.5f}, {220, 100}, {-150, 0});

  // The reward row covers 140 to 360 below the block's top, between the score row, which ends at
  // 110, and the progress row, which starts at 410.
  Object* rewards = ui::CreateUiObject(*complete, "LevelRewardContent", {0.5f, 1}, {772, 220}, {0, -250});
  rewards->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& g) {
    // Four cells of 170 with three gaps of 16 take 728 of the row's 772, so all four rewards fit
    // at once. A fifth cell would not.
    g.spacing = 16;
    g.childAlignment = ui::TextAnchor::kMiddleCenter;
  });
  RewardLable* coin = AddRewardLable(*rewards, "CoinReward", "icon_coin");
  RewardLable* gem = AddRewardLable(*rewards, "GemReward", "icon_gem");
  RewardLable* special = AddRewardLable(*rewards, "SpecialPieceReward", "icon_piece");
  RewardLable* piece = AddRewardLable(*rewards, "PieceReward", "icon_piece");
  // The row as a whole starts hidden as well, so showing a reward takes both the row and its cell
  // being activated.
  rewards->SetActive(false);

  Object* progress = ui::CreateUiObject(*complete, "ProgessObject", {0.5f, 1}, {700, 140}, {0, -480});
  // The track covers x 140 to 680 of the 700 wide row and the egg x 15 to 125, so they stand 15
  // apart.
  Object* track = ui::CreateUiObject(*progress, "Track", {0, 0.5f}, {540, 60}, {410, -6});
  ui::AddImage(*track, "progress_bg", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  Object* fillObject = ui::CreateStretched(*track, "Fill", 6);
  ui::Image* fill = ui::AddImage(*fillObject, "progress_fill", Color::White(), ui::Image::Type::kFilled);
  // Filled from the left, so a fill amount of 0.25 colours the left quarter of the track. It
  // starts at 0, in step with the "0%" text.
  fill->fillMethod = ui::Image::FillMethod::kHorizontal;
  fill->fillOrigin = ui::Image::kOriginLeft;
  fill->SetFillAmount(0);
  fill->raycastTarget = false;
  Object* percent = Label(*track, "Percent", "0%", 40, Color::White(), {0.5f, 0.5f}, {300, 56}, {0, 0});
  percent->AddComponentWith<ui::Shadow>([](ui::Shadow& s) { s.effectDistance = {0, -3}; });
  Object* egg = ui::CreateUiObject(*progress, "IconEggBird", {0, 0.5f}, {110, 126}, {70, 0});
  ui::AddImage(*egg, "icon_egg", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  // Hidden until the popup has progress to show.
  progress->SetActive(false);

  // The pass controller gets the same score text that the row above displays, so there is a single
  // text for the level's score.
  IQScorePassController* pass = AddPassBar(*parts.body, score->GetComponent<ui::Text>());

  // A right-pointing triangle in place of a word, which needs no translation.
  ui::Button* next = shell::AddRowButton(*parts.buttons, "NextButton", "button_green", "\u25B6");
  // Added once all the parts exist, since the callback takes a handle from each of them.
  root->AddComponentWith<WinBox>([&](WinBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.nextLevelBtn = next->RefAs<ui::Button>();
    box.winIcon = icon->ref();
    box.accumulationReward = accumulation->ref();
    box.accumRewardController = accum->RefAs<economy::AccumRewardController>();
    box.completeContent = complete->ref();
    box.levelRewardContent = rewards->ref();
    box.iqScorePassController = pass->RefAs<IQScorePassController>();
    box.coinReward = coin->RefAs<RewardLable>();
    box.gemReward = gem->RefAs<RewardLable>();
    box.specialPieceReward = special->RefAs<RewardLable>();
    box.pieceReward = piece->RefAs<RewardLable>();
    box.progessObject = progress->ref();
    box.unlockBirdProgess = fill->RefAs<ui::Image>();
    box.tvPercent = percent->GetComponent<ui::Text>()->RefAs<ui::Text>();
    box.iconEggBird = egg->ref();
  });
  // Attached last, when the component already has its handles, so the popup does not join the
  // parent half built.
  Adopt(root, parent);
  return root;
}

Object* BuildLoseBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "LoseBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_failed"), {860, 640});
  // A level is lost only to a bomb: the popup says so.
  Object* icon = ui::CreateUiObject(*parts.body, "LoseIcon", {0.5f, 1}, {170, 170}, {0, -90});
  ui::AddImage(*icon, "icon_remove_bomb", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* why = ui::CreateUiObject(*parts.body, "LoseReason", {0.5f, 0}, {720, 110}, {0, 55});
  ui::Text* reason = ui::AddText(*why, shell::LocalizedText("s_failed_bomb"), 48, ui::kInk, ui::TextAnchor::kMiddleCenter,
                                 false);
  // Translations differ in length; the text shrinks from 48 to no less than 26 to stay in its box.
  reason->resizeTextForBestFit = true;
  reason->resizeTextMinSize = 26;
  reason->resizeTextMaxSize = 48;
  reason->raycastTarget = false;
  // A clockwise circular arrow, again a sign instead of a translated word.
  ui::Button* replay = shell::AddRowButton(*parts.buttons, "ReplayButton", "button_orange", "\u21BB");
  root->AddComponentWith<LoseBox>([&](LoseBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.replayBtn = replay->RefAs<ui::Button>();
  });
  Adopt(root, parent);
  return root;
}

// The two lists run in parallel: entry i of both belongs to the star named i + 1. RateStars relies
// on this when a tap on one button repaints the images up to it.
struct StarRow {
  std::vector<engine::Ref<ui::Button>> buttons;
  std::vector<engine::Ref<ui::Image>> images;
};

// The question above a row of stars to tap.
StarRow AddStars(Object& body) {
  Object* message = ui::CreateUiObject(body, "Message", {0.5f, 1}, {780, 96}, {0, -48});
  ui::Text* text = ui::AddText(*message, shell::LocalizedText("s_rate_message"), shell::popup_look::kBodySize, ui::kInk,
                               ui::TextAnchor::kMiddleCenter, false);
  text->raycastTarget = false;
  // The question shrinks to fit its box, from the common body size down to 26.
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 26;
  text->resizeTextMaxSize = shell::popup_look::kBodySize;
  StarRow row;
  Object* stars = ui::CreateUiObject(body, "Stars", {0.5f, 0.5f}, {700, 130}, {0, -40});
  stars->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& g) {
    // Five stars of 120 and four gaps of 16 take 664 of the 700 available.
    g.spacing = 16;
    g.childAlignment = ui::TextAnchor::kMiddleCenter;
  });
  for (int i = 0; i < kStarCount; ++i) {
    // Every star starts with the empty sprite, which matches a countStar of 0.
    ui::Button* star = ui::CreateButton(*stars, "Star" + std::to_string(i + 1), kStarSprites[0], "", {120, 120});
    row.buttons.push_back(star->RefAs<ui::Button>());
    // The picture that changes is the button's own image, so CreateButton must put an Image on the
    // object that holds the button.
    row.images.push_back(star->GetComponent<ui::Image>()->RefAs<ui::Image>());
  }
  return row;
}

// Sets the fields that both rating popups inherit from RateStars. The caller still has to set
// mainPanel and its own buttons. The lists are copied, so the StarRow may go out of scope
// afterwards.
void WireStars(RateStars& box, const StarRow& row, ui::Button* close, ReviewInAppController* review) {
  box.isPopup = true;
  box.reviewInAppController = review->RefAs<ReviewInAppController>();
  box.lstSprStar = kStarSprites;
  box.lstBtnStar = row.buttons;
  box.lstImgStar = row.images;
  box.btnClose = close->RefAs<ui::Button>();
}

Object* BuildRateBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "RateGameBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_rate_title"), {900, 640});
  const StarRow row = AddStars(*parts.body);
  ui::Button* confirm =
      shell::AddRowButton(*parts.buttons, "ConfirmButton", "button_green", shell::LocalizedText("s_rate_submit"));
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  // Made before the popup's component, because WireStars takes a handle from it without a null
  // check.
  auto* review = root->AddComponent<ReviewInAppController>();
  root->AddComponentWith<DialogueRate>([&](DialogueRate& box) {
    WireStars(box, row, close, review);
    box.mainPanel = parts.panel->ref();
    box.btnConfirm = confirm->RefAs<ui::Button>();
  });
  Adopt(root, parent);
  return root;
}

// Same layout as BuildRateBox except for two action buttons instead of one. The row of stars and
// its wiring are shared, so a change in AddStars or WireStars reaches both popups.
Object* BuildRateFeatureBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "RateGameFeatureBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_rate_title"), {900, 640});
  const StarRow row = AddStars(*parts.body);
  ui::Button* feedback =
      shell::AddRowButton(*parts.buttons, "FeedbackButton", "button_blue", shell::LocalizedText("s_rate_feedback"));
  ui::Button* rate = shell::AddRowButton(*parts.buttons, "RateButton", "button_green", shell::LocalizedText("s_rate_submit"));
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  auto* review = root->AddComponent<ReviewInAppController>();
  root->AddComponentWith<DialogueRateFeature>([&](DialogueRateFeature& box) {
    WireStars(box, row, close, review);
    box.mainPanel = parts.panel->ref();
    box.btnRate = rate->RefAs<ui::Button>();
    box.btnFeedback = feedback->RefAs<ui::Button>();
  });
  Adopt(root, parent);
  return root;
}

// The IQ score during play, top right of the screen.
void BuildIQScorePart(engine::Engine&, puzzle::GamePlaySceneParts& parts) {
  // Both stay null in a scene without a HUD. The controller is added all the same, so the score is
  // still counted and can be booked, only not displayed.
  ui::Text* text = nullptr;
  Object* bar = nullptr;
  if (parts.hud) {
    bar = ui::CreateUiObject(*parts.hud, "IQScoreBar", {1, 1}, {250, 96}, {-160, -120});
    ui::AddImage(*bar, "hud_pill", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
    Label(*bar, "IQLabel", "IQ", 40, Color::Bytes(255, 214, 90), {0, 0.5f}, {90, 80}, {62, 0});
    text = Label(*bar, "IQScore", "0", 48, Color::White(), {1, 0.5f}, {130, 80}, {-80, 0})->GetComponent<ui::Text>();
  }
  // Sits on the scene's root, not on the bar, so it exists with or without the HUD.
  auto* iq = parts.root->AddComponentWith<IQScoreController>([&](IQScoreController& c) {
    if (bar) c.iqScoreBar = bar->ref();
    if (text) c.iqScoreText = text->RefAs<ui::Text>();
  });
  // Handed over as the base type that the gameplay scene knows. The pass controller casts it back
  // to IQScoreController to reach aroundPlayers.
  parts.iqScoreController = iq->RefAs<puzzle::IQScoreControllerBase>();
}

}  // namespace

// Has to run before the first popup is set up, because Setup loads a box by these same paths. A
// new popup needs both its builder and a line here.
void RegisterLevelEndTemplates(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  resources.RegisterTemplate(std::string(shell::PathTemplates::WIN_BOX), BuildWinBox);
  resources.RegisterTemplate(std::string(shell::PathTemplates::LOSE_BOX), BuildLoseBox);
  resources.RegisterTemplate(std::string(shell::PathTemplates::RATE_GAME_BOX), BuildRateBox);
  resources.RegisterTemplate(std::string(shell::PathTemplates::RATE_GAME_FEATURE_BOX), BuildRateFeatureBox);
}

// Kept apart from the templates because this builder adds to a gameplay scene under construction
// instead of making a popup. It must be plugged in before that scene is built, or the scene has no
// IQ part and the popups book a level score of 0.
void PlugIQScorePart() { puzzle::AddGamePlayPart("progression.iq", BuildIQScorePart); }

}  // namespace progression
