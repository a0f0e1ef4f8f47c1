#include "online/leader_board_iq_box.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/selectable.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace online {

namespace {

using engine::Object;

void Localized(ui::Text& text, std::string key) {
  text.object().AddComponentWith<shell::UILocalize>([&](shell::UILocalize& l) { l.key = std::move(key); });
}

Object* BuildLeaderBoardIQBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "LeaderBoardIQBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_iq_ranking"), {900, 1200});
  Localized(*parts.title, "s_iq_ranking");
  Localized(*shell::AddBodyText(*parts.body, "ComingSoon", shell::LocalizedText("s_comingsoon")), "s_comingsoon");
  Object* trophy = ui::CreateUiObject(*parts.panel, "Trophy", {0.5f, 1}, {200, 200}, {0, -230});
  ui::AddImage(*trophy, "icon_trophy", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  parts.buttons->SetActive(false);
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  root->AddComponentWith<LeaderBoardIQBox>([&](LeaderBoardIQBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.closeBtn = close->RefAs<ui::Button>();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

LeaderBoardLinks& LeaderBoardLinks::Of(engine::Engine& engine) { return engine.Extension<LeaderBoardLinks>(); }

LeaderBoardIQBox* LeaderBoardIQBox::instance() { return shell::BoxInstance<LeaderBoardIQBox>::Get(); }

LeaderBoardIQBox* LeaderBoardIQBox::Setup(bool /*isSaveBox*/, std::function<void()> /*actionOpenBoxSave*/) {
  bool made = false;
  LeaderBoardIQBox* box = shell::BoxInstance<LeaderBoardIQBox>::LoadOnce(shell::PathTemplates::LEADER_BOARD_IQ_BOX, made);
  if (!box) return nullptr;
  if (made) box->Init();
  box->InitState();
  return box;
}

void LeaderBoardIQBox::Init() {
  if (ui::Button* close = closeBtn.get()) {
    close->onClick.RemoveAllListeners();
    Keep(close->onClick.AddListener([self = RefAs<LeaderBoardIQBox>()] {
      if (LeaderBoardIQBox* box = self.get()) box->Close();
    }));
  }
}

void LeaderBoardIQBox::Close() {
  CloseInBase();
  shell::PlayClickSound();
  if (const auto& open = LeaderBoardLinks::Of(engine()).openFeatureBox) open();
}

void RegisterOnline(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::LEADER_BOARD_IQ_BOX), BuildLeaderBoardIQBox);
}

}  // namespace online
