/*
 * Builds the object trees of the quest popup and of a single quest row in code, and registers both
 * builders as templates under the names QuestBox declares. Each builder creates its objects first
 * and attaches the controlling component last, in a callback that hands it references to the parts
 * it will drive. The popup holds an empty list and builds no rows itself; rows come from their own
 * template. Texts that depend on a quest start empty, and parts that depend on its state start in
 * a default that the components can change.
 */
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/quests/quest_box.h"
#include "progression/template_parts.h"
#include "shell/popups/popup_builders.h"

namespace progression {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

constexpr Vec2 kRowSize{860, 196};
constexpr int kRewardCells = 4;

// With a parent the object is centred in it. Without one it is a bare engine object, so it needs
// its own RectTransform before it can carry a size and UI children.
Object* CreateTop(engine::Engine& e, Object* parent, std::string name, Vec2 size) {
  if (parent) return ui::CreateUiObject(*parent, std::move(name), {0.5f, 0.5f}, size);
  Object* top = e.CreateObject(std::move(name));
  top->AddComponent<ui::RectTransform>()->SetSizeDelta(size);
  return top;
}

QuestRewardItem* AddRewardCell(Object& parent, int index) {
  // Cells step by 130 and are 120 wide, leaving 10 between them: the x positions are 250, 380, 510
  // and 640.
  Object* cell = ui::CreateUiObject(parent, "Reward" + std::to_string(index), {0, 0}, {120, 56},
                                    {250.0f + 130 * index, 40});
  // Raycasts are switched off on pictures and texts throughout, so that decoration does not take
  // touches meant for the buttons or whatever lies behind.
  ui::AddImage(*cell, "hud_pill")->raycastTarget = false;
  Object* picture = ui::CreateUiObject(*cell, "Icon", {0, 0.5f}, {48, 48}, {30, 0});
  ui::Image* icon = ui::AddImage(*picture, "icon_coin", Color::White(), ui::Image::Type::kSimple);
  icon->raycastTarget = false;
  Object* amount = ui::CreateUiObject(*cell, "Amount", {1, 0.5f}, {66, 48}, {-38, 0});
  ui::Text* text = ui::AddText(*amount, "", 30, Color::White(), ui::TextAnchor::kMiddleCenter, true);
  // A long amount shrinks from 30 down to 16 to stay inside its 66 by 48 box.
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 16;
  text->resizeTextMaxSize = 30;
  text->raycastTarget = false;
  // Hidden by default, since a quest may have fewer rewards than the row has cells.
  cell->SetActive(false);
  // The callback captures locals by reference, so it must run before AddComponentWith returns. The
  // component keeps references rather than the raw pointers used while building.
  return cell->AddComponentWith<QuestRewardItem>([&](QuestRewardItem& item) {
    item.icon = icon->RefAs<ui::Image>();
    item.text = text->RefAs<ui::Text>();
  });
}

// A row: the quest's picture, what it asks and how far it is, its rewards
// along the bottom, and the skip or claim button on the right.
Object* BuildQuestItem(engine::Engine& e, Object* parent) {
  Object* row = CreateTop(e, parent, "QuestItem", kRowSize);
  ui::AddImage(*row, "cell_bg")->raycastTarget = false;
  Object* picture = ui::CreateUiObject(*row, "Icon", {0, 0.5f}, {120, 120}, {90, 0});
  ui::Image* icon = ui::AddImage(*picture, "icon_star", Color::White(), ui::Image::Type::kSimple);
  icon->raycastTarget = false;
  Object* describe = ui::CreateUiObject(*row, "Description", {0, 1}, {420, 84}, {390, -54});
  ui::Text* description = ui::AddText(*describe, "", 36, ui::kInk, ui::TextAnchor::kMiddleLeft, true);
  description->resizeTextForBestFit = true;
  description->resizeTextMinSize = 20;
  description->resizeTextMaxSize = 36;
  description->raycastTarget = false;
  Object* progress = ui::CreateUiObject(*row, "Progress", {1, 1}, {200, 60}, {-130, -44});
  ui::Text* progressText = ui::AddText(*progress, "", 40, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
  progressText->raycastTarget = false;
  std::vector<QuestRewardItem*> cells;
  for (int i = 0; i < kRewardCells; ++i) cells.push_back(AddRewardCell(*row, i));
  // Skip and claim share the same anchor, size and position, so only one of them may be shown at a
  // time. A new row starts with skip, as for an unfinished quest.
  ui::Button* skip = CreateKeyButton(*row, "SkipButton", "button_blue", "s_quest_skip", {200, 96}, {1, 0}, {-130, 62});
  // The video badge is a child of the button, so it disappears together with it.
  Object* video = ui::CreateUiObject(skip->object(), "Video", {0, 1}, {52, 52}, {12, -8});
  ui::AddImage(*video, "icon_video", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  ui::Button* claim = CreateKeyButton(*row, "ClaimButton", "button_green", "s_claimnow", {200, 96}, {1, 0}, {-130, 62});
  claim->object().SetActive(false);
  row->AddComponentWith<QuestItem>([&](QuestItem& item) {
    // The cells go in by index, left to right, so allReward[0] is the leftmost one.
    for (QuestRewardItem* cell : cells) item.allReward.push_back(cell->RefAs<QuestRewardItem>());
    item.icon = icon->RefAs<ui::Image>();
    item.description = description->RefAs<ui::Text>();
    item.progressText = progressText->RefAs<ui::Text>();
    item.skipButton = skip->RefAs<ui::Button>();
    item.claimButton = claim->RefAs<ui::Button>();
  });
  return row;
}

// Raw pointers for use during the build only; QuestBox receives references made from them.
struct Tab {
  ui::Button* button = nullptr;
  ui::Text* caption = nullptr;
  Object* deactivate = nullptr;
};

// A tab: its face, the dull cover shown while it is not the open one, and
// its caption above both.
Tab AddTab(Object& parent, std::string name, std::string key, float x) {
  Tab tab;
  tab.button = ui::CreateButton(parent, std::move(name), "tab_on", "", {400, 110}, {0.5f, 0.5f}, {x, 0});
  // Siblings draw in the order they are created, so the cover must come before the caption or it
  // would hide it. The button's own label is left empty for the same reason: it would lie under
  // the cover.
  tab.deactivate = ui::CreateStretched(tab.button->object(), "Deactivate");
  ui::AddImage(*tab.deactivate, "tab_off")->raycastTarget = false;
  tab.caption = CreateLabel(tab.button->object(), "Caption", std::move(key), 44, QuestBox::kTabActive, {0.5f, 0.5f},
                            {360, 90}, {0, 4}, ui::TextAnchor::kMiddleCenter, true);
  tab.caption->raycastTarget = false;
  return tab;
}

Object* BuildQuestBox(engine::Engine& e, Object* parent) {
  // The root is made without a parent and attached to one only at the end, when the tree and its
  // component are complete. The dimmed background is added before the panel so that it draws
  // behind it.
  Object* root = shell::CreatePopupRoot(e, "QuestBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_quests"), {960, 1640});
  LocalizeTitle(*parts.title, "s_quests");
  // The panel comes with a button area of its own, which this popup does not use.
  parts.buttons->SetActive(false);
  Object& panel = *parts.panel;
  ui::Button* close = shell::AddCloseButton(panel);

  Object* tabs = ui::CreateUiObject(panel, "Tabs", {0.5f, 1}, {820, 110}, {0, -170});
  const Tab daily = AddTab(*tabs, "DailyButton", "s_quest_daily", -205);
  const Tab achievement = AddTab(*tabs, "AchievementButton", "s_quest_achievement", 205);
  // AddTab makes both tabs alike, with the cover on and the caption in the active colour. Each
  // therefore needs one correction to open on the daily tab: daily loses its cover, and
  // achievement gets the inactive caption colour.
  daily.deactivate->SetActive(false);
  achievement.caption->color = QuestBox::kTabInactive;

  // The countdown and the reset button share this parent, so QuestBox can show or hide both
  // through timeLeftTransform.
  Object* timeLeft = ui::CreateUiObject(panel, "TimeLeft", {0.5f, 1}, {860, 100}, {0, -290});
  Object* countdown = ui::CreateUiObject(*timeLeft, "Text", {0, 0.5f}, {520, 80}, {270, 0});
  ui::Text* timeLeftText = ui::AddText(*countdown, "", 40, ui::kInk, ui::TextAnchor::kMiddleLeft, true);
  timeLeftText->raycastTarget = false;
  ui::Button* reset =
      CreateKeyButton(*timeLeft, "ResetNowButton", "button_orange", "s_quest_reset_all", {280, 96}, {1, 0.5f}, {-140, 0});
  Object* video = ui::CreateUiObject(reset->object(), "Video", {0, 1}, {52, 52}, {12, -8});
  ui::AddImage(*video, "icon_video", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;

  Object* frame = ui::CreateUiObject(panel, "QuestShowParent", {0.5f, 1}, {880, QuestBox::kDailyHeight}, {0, -350});
  // With the pivot on the top edge, a change of height moves only the bottom edge and the frame
  // stays 350 below the panel's top. The position is measured to the pivot, so it is set again
  // after the pivot has moved.
  ui::RectOf(*frame).SetPivot({0.5f, 1});
  ui::RectOf(*frame).SetAnchoredPosition({0, -350});
  ui::AddImage(*frame, "panel_dark", Color::Bytes(255, 255, 255, 60))->raycastTarget = false;
  // Rows belong in this inner list and not in the frame, since the layout group arranges the
  // children of its own object. Five rows at their full height need 5 × 196 + 4 × 14 = 1036.
  Object* list = ui::CreateStretched(*frame, "QuestShow", 10);
  list->AddComponentWith<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& group) {
    group.spacing = 14;
    group.childAlignment = ui::TextAnchor::kUpperCenter;
  });

  // Comes last because it takes references to parts made all through the function. A part added to
  // the popup must be handed over here too if QuestBox is to reach it.
  root->AddComponentWith<QuestBox>([&](QuestBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.questShowTransform = list->ref();
    box.closeButton = close->RefAs<ui::Button>();
    box.timeLeftText = timeLeftText->RefAs<ui::Text>();
    box.questShowParent = ui::RectOf(*frame).RefAs<ui::RectTransform>();
    box.timeLeftTransform = timeLeft->ref();
    box.resetNowButton = reset->RefAs<ui::Button>();
    box.dailyButton = daily.button->RefAs<ui::Button>();
    box.achievementButton = achievement.button->RefAs<ui::Button>();
    box.dailyDeactivate = daily.deactivate->ref();
    box.achievementDeactivate = achievement.deactivate->ref();
    box.dailyText = daily.caption->RefAs<ui::Text>();
    box.achievementText = achievement.caption->RefAs<ui::Text>();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

// Only the builder functions are stored, and nothing is created yet. This must run before either
// template is asked for. Both builders accept a null parent.
void RegisterQuestTemplates(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(QuestBox::kTemplate), BuildQuestBox);
  engine.resources().RegisterTemplate(std::string(QuestBox::kRowTemplate), BuildQuestItem);
}

}  // namespace progression
