#include "pvp/labels/popup_select_avatar.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

namespace pvp {

void SelectAvatar::HandleOnClick() {
  shell::UseProfile::Current().SetAvatarIDLocal(id);
  if (PopupSelectAvatar* picker = PopupSelectAvatar::instance()) picker->Close();
}

void LableSelect::Init() {
  engine::Object* holder = parent.get();
  if (!selectAvatar || !holder) return;
  std::vector<std::string> names;
  for (std::string& name : ui::UiSystem::Of(engine()).sprites().Names()) {
    if (name.starts_with(PopupSelectAvatar::kAvatarFolder)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return engine::NaturalLess(a, b); });
  for (const engine::Ref<SelectAvatar>& cell : lsSelectAvatar) {
    if (SelectAvatar* live = cell.get()) live->object().Destroy();
  }
  lsSelectAvatar.clear();
  for (size_t i = 0; i < names.size(); ++i) {
    SelectAvatar* cell = selectAvatar(*holder);
    cell->object().SetLocalScale(1);
    cell->id = static_cast<int>(i);
    if (ui::Image* picture = cell->thumnail.get()) picture->SetSprite(names[i]);
    if (ui::Button* button = cell->btnAvatar.get()) {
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
  if (made) {
    if (LableSelect* cells = box->grid.get()) cells->Init();
  }
  if (ui::Text* score = box->tvPvPScore.get()) score->text = std::to_string(shell::UseProfile::Current().ScorePvP());
  return box;
}

namespace {

using engine::Object;

SelectAvatar* BuildSelectAvatarCell(Object& parent) {
  ui::Button* button = ui::CreateButton(parent, "SelectAvatar", "cell_bg", "", {180, 180});
  Object* picture = ui::CreateUiObject(button->object(), "Avatar", {0.5f, 0.5f}, {150, 150});
  ui::Image* thumb = ui::AddImage(*picture, std::string(PopupSelectAvatar::kAvatarFolder) + "Avatar0",
                                  engine::Color::White(), ui::Image::Type::kSimple);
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
  parts.buttons->SetActive(false);
  Object* score = ui::CreateUiObject(*parts.body, "Score", {0.5f, 1}, {600, 80}, {0, -60});
  ui::Text* scoreText = ui::AddText(*score, "0", 48, ui::kInk, ui::TextAnchor::kMiddleCenter);
  scoreText->raycastTarget = false;
  Object* grid = ui::CreateUiObject(*parts.body, "Grid", {0.5f, 0.5f}, {820, 600}, {0, -40});
  grid->AddComponentWith<ui::GridLayoutGroup>([](ui::GridLayoutGroup& layout) {
    layout.cellSize = {180, 180};
    layout.spacing = {20, 20};
    layout.childAlignment = ui::TextAnchor::kUpperCenter;
  });
  LableSelect* select = grid->AddComponentWith<LableSelect>([&](LableSelect& s) {
    s.selectAvatar = BuildSelectAvatarCell;
    s.parent = grid->ref();
  });
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  root->AddComponentWith<PopupSelectAvatar>([&](PopupSelectAvatar& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.tvPvPScore = scoreText->RefAs<ui::Text>();
    box.grid = select->RefAs<LableSelect>();
    box.Keep(close->onClick.AddListener([ref = box.RefAs<PopupSelectAvatar>()] {
      shell::PlayClickSound();
      if (PopupSelectAvatar* live = ref.get()) live->Close();
    }));
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterPopupSelectAvatar(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::POPUP_SELECT_AVATAR), BuildPopupSelectAvatar);
}

}  // namespace pvp
