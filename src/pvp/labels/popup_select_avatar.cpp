/*
 * Offers the built-in avatars in a grid and stores the index of the one tapped. Registration ties
 * the builder to the popup's template path; Setup loads the popup from that path, fills the grid
 * when it is newly made and refreshes the score. A cell's index is its place in the sorted sprite
 * list, and it travels through the profile to the labels that show the avatar. Development builds
 * add controls that change the duel score.
 */
#include "pvp/labels/popup_select_avatar.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

#ifndef NDEBUG
#include <charconv>

#include "pvp/match/duel_score.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lose_pvp_box.h"
#endif

namespace pvp {

void SelectAvatar::HandleOnClick() {
  // Just the index is saved and no update event is posted from here. The picker is then looked up
  // by its shared instance, because a cell holds no reference to it.
  shell::UseProfile::Current().SetAvatarIDLocal(id);
  if (PopupSelectAvatar* picker = PopupSelectAvatar::instance()) picker->Close();
}

void LableSelect::Init() {
  engine::Object* holder = parent.get();
  // Both the template and the holder are needed; without either, the existing cells are left
  // alone.
  if (!selectAvatar || !holder) return;
  std::vector<std::string> names;
  for (std::string& name : ui::UiSystem::Of(engine()).sprites().Names()) {
    if (name.starts_with(PopupSelectAvatar::kAvatarFolder)) names.push_back(std::move(name));
  }
  // Natural order puts Avatar2 before Avatar10, which plain text order would reverse. The position
  // becomes the cell's id and labels turn that id back into a sprite name, so the pictures have to
  // be numbered from 0 without gaps: with Avatar2 absent, Avatar3 would get id 2.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return engine::NaturalLess(a, b); });
  // Cells from an earlier Init are destroyed first, so running it again does not show each picture
  // twice.
  for (const engine::Ref<SelectAvatar>& cell : lsSelectAvatar) {
    if (SelectAvatar* live = cell.get()) live->object().Destroy();
  }
  lsSelectAvatar.clear();
  for (size_t i = 0; i < names.size(); ++i) {
    // The result is used without a null test, so a template has to return a live cell.
    SelectAvatar* cell = selectAvatar(*holder);
    cell->object().SetLocalScale(1);
    cell->id = static_cast<int>(i);
    if (ui::Image* picture = cell->thumnail.get()) picture->SetSprite(names[i]);
    if (ui::Button* button = cell->btnAvatar.get()) {
      // The cell keeps the subscription to its own button, and the Ref covers a click that comes
      // after the cell is destroyed.
      cell->Keep(button->onClick.AddListener([self = cell->RefAs<SelectAvatar>()] {
        shell::PlayClickSound();
        if (SelectAvatar* live = self.get()) live->HandleOnClick();
      }));
    }
    lsSelectAvatar.push_back(cell->RefAs<SelectAvatar>());
  }
}

PopupSelectAvatar* PopupSelectAvatar::instance() { return shell::BoxInstance<PopupSelectAvatar>::Get(); }

PopupSelectAvatar* PopupSelectAvatar::Setup(bool /*isSaveBox*/, std::function<void()> /*reopen*/) {
  bool made = false;
  PopupSelectAvatar* box = shell::BoxInstance<PopupSelectAvatar>::LoadOnce(shell::PathTemplates::POPUP_SELECT_AVATAR, made);
  if (!box) return nullptr;
  // The grid is filled only for a newly made popup; later calls reuse its cells.
  if (made) {
    if (LableSelect* cells = box->grid.get()) cells->Init();
  }
  // Read again on each call, because duels change the score between openings.
  if (ui::Text* score = box->tvPvPScore.get()) score->text = std::to_string(shell::UseProfile::Current().ScorePvP());
  return box;
}

#ifndef NDEBUG
void PopupSelectAvatar::Win() {
  shell::UseProfile profile = shell::UseProfile::Current();
  // The new score is worked out from the stored one, saved to the profile and then posted, so both
  // places get the same number.
  const int score = DuelWinScore(profile.ScorePvP());
  profile.SetScorePvP(score);
  PostDuelScore(score);
  Close();
}

void PopupSelectAvatar::Lose() {
  // Has to be read before the loss is applied, since the loss popup starts from the old score.
  const int before = shell::UseProfile::Current().ScorePvP();
  // The same floor as a lost match: never below the ladder.
  ApplyDuelLoss();
  Close();
  if (LosePvPBox* lose = LosePvPBox::Setup(before, false, nullptr, false)) lose->Show();
}

void PopupSelectAvatar::GetScore(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  // The whole text has to be one number. "-25" gives -25, while "-" alone, "12a" or a number too
  // large for an int gives 0.
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // Half-typed or out of range: nothing to add yet.
  scoreTest = error == std::errc() && at == end ? value : 0;
}

void PopupSelectAvatar::PlusScore() {
  shell::UseProfile profile = shell::UseProfile::Current();
  // A negative amount lowers the score: 120 with -20 typed gives 100. The result is saved in the
  // profile but, unlike a win, not passed to PostDuelScore.
  const int score = profile.ScorePvP() + scoreTest;
  profile.SetScorePvP(score);
  if (ui::Text* text = tvPvPScore.get()) text->text = "ScorePvP " + std::to_string(score);
}
#endif

namespace {

using engine::Object;

// Makes one cell for LableSelect::Init, which then sets its id and replaces the Avatar0 picture.
SelectAvatar* BuildSelectAvatarCell(Object& parent) {
  ui::Button* button = ui::CreateButton(parent, "SelectAvatar", "cell_bg", "", {180, 180});
  Object* picture = ui::CreateUiObject(button->object(), "Avatar", {0.5f, 0.5f}, {150, 150});
  ui::Image* thumb = ui::AddImage(*picture, std::string(PopupSelectAvatar::kAvatarFolder) + "Avatar0",
                                  engine::Color::White(), ui::Image::Type::kSimple);
  // The picture lies over the button, so it must not take the taps meant for it.
  thumb->raycastTarget = false;
  return button->object().AddComponentWith<SelectAvatar>([&](SelectAvatar& c) {
    c.btnAvatar = button->RefAs<ui::Button>();
    c.thumnail = thumb->RefAs<ui::Image>();
  });
}

Object* BuildPopupSelectAvatar(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "PopupSelectAvatar");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_select"), {900, 1000});
  parts.title->object().AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_select"; });
  // The panel's button row is not needed: tapping a cell or the close button ends the picker.
  parts.buttons->SetActive(false);
  Object* score = ui::CreateUiObject(*parts.body, "Score", {0.5f, 1}, {600, 80}, {0, -60});
  ui::Text* scoreText = ui::AddText(*score, "0", 48, ui::kInk, ui::TextAnchor::kMiddleCenter);
  scoreText->raycastTarget = false;
  Object* grid = ui::CreateUiObject(*parts.body, "Grid", {0.5f, 0.5f}, {820, 600}, {0, -40});
  grid->AddComponentWith<ui::GridLayoutGroup>([](ui::GridLayoutGroup& layout) {
    // The grid is 820 wide. Four cells with their gaps take 4 * 180 + 3 * 20 = 780, and a fifth
    // would need 980, so there is room for four in a row.
    layout.cellSize = {180, 180};
    layout.spacing = {20, 20};
    layout.childAlignment = ui::TextAnchor::kUpperCenter;
  });
  LableSelect* select = grid->AddComponentWith<LableSelect>([&](LableSelect& s) {
    // Only the template is handed over here. The grid stays empty until Setup runs
    // LableSelect::Init.
    s.selectAvatar = BuildSelectAvatarCell;
    // The grid is its own holder, so its layout group arranges the cells.
    s.parent = grid->ref();
  });
  ui::Button* close = shell::AddCloseButton(*parts.panel);
#ifndef NDEBUG
  Object* cheats = ui::CreateUiObject(*parts.body, "DeveloperScore", {0.5f, 0}, {820, 110}, {0, 70});
  ui::Button* win = ui::CreateButton(*cheats, "BtnWin", "button_green", "Win", {170, 100}, {0, 0.5f}, {85, 0});
  ui::Button* lose = ui::CreateButton(*cheats, "BtnLose", "button_orange", "Lose", {170, 100}, {0, 0.5f}, {270, 0});
  ui::InputField* amount = ui::CreateInputField(*cheats, "IpfScore", "0", {260, 100}, {0, 0.5f}, {500, 0});
  // Limits typing to whole numbers, but a lone minus sign can still occur while typing, which
  // GetScore reads as 0.
  amount->contentType = ui::InputField::ContentType::kIntegerNumber;
  ui::Button* plus = ui::CreateButton(*cheats, "BtnPlusScore", "button_blue", "+", {100, 100}, {1, 0.5f}, {-50, 0});
#endif
  root->AddComponentWith<PopupSelectAvatar>([&](PopupSelectAvatar& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.tvPvPScore = scoreText->RefAs<ui::Text>();
    box.grid = select->RefAs<LableSelect>();
    box.Keep(close->onClick.AddListener([ref = box.RefAs<PopupSelectAvatar>()] {
      shell::PlayClickSound();
      if (PopupSelectAvatar* live = ref.get()) live->Close();
    }));
#ifndef NDEBUG
    box.btnWin = win->RefAs<ui::Button>();
    box.btnLose = lose->RefAs<ui::Button>();
    box.ipfScore = amount->RefAs<ui::InputField>();
    box.btnPlusScore = plus->RefAs<ui::Button>();
    const engine::Ref<PopupSelectAvatar> self = box.RefAs<PopupSelectAvatar>();
    // Each handler goes through a Ref, so a click after the popup is destroyed is ignored.
    auto wire = [&](ui::Button* button, void (PopupSelectAvatar::*handler)()) {
      box.Keep(button->onClick.AddListener([self, handler] {
        shell::PlayClickSound();
        if (PopupSelectAvatar* live = self.get()) (live->*handler)();
      }));
    };
    wire(win, &PopupSelectAvatar::Win);
    wire(lose, &PopupSelectAvatar::Lose);
    wire(plus, &PopupSelectAvatar::PlusScore);
    box.Keep(amount->onValueChanged.AddListener([self](const std::string& text) {
      if (PopupSelectAvatar* live = self.get()) live->GetScore(text);
    }));
#endif
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

// Has to run before the first Setup, which loads by this same path.
void RegisterPopupSelectAvatar(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::POPUP_SELECT_AVATAR), BuildPopupSelectAvatar);
}

}  // namespace pvp
