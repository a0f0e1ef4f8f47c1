#include "pvp/pvp_setup.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/ui/builders.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/gameplay_parts.h"
#include "pvp/pvp_config_controller.h"
#include "pvp/score_controller.h"
#include "pvp/shop_tickit_pvp_box.h"
#include "pvp/sugget_login_pvp_box.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace pvp {

namespace {

using engine::Object;

// Reads the duel switch at every campaign start of the gameplay scene.
class PvPConfigPart : public engine::Component {
 protected:
  void OnCreated() override {
    if (puzzle::CurrentModeGame() != shell::ModeGame::Campaign) return;
    if (PvPConfigController* config = PvPConfigController::Instance()) config->Init();
  }
};

ui::Text* Localized(ui::Text& text, std::string key) {
  text.object().AddComponentWith<shell::UILocalize>([&](shell::UILocalize& l) { l.key = std::move(key); });
  return &text;
}

Object* BuildSuggetLoginPvPBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "SuggetLoginPvPBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_login"), {880, 640});
  Localized(*parts.title, "s_login");
  Localized(*shell::AddBodyText(*parts.body, "Message", shell::LocalizedText("s_login_suggest")), "s_login_suggest");
  parts.buttons->SetActive(false);
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  root->AddComponentWith<SuggetLoginPvPBox>([&](SuggetLoginPvPBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.btnClose = close->RefAs<ui::Button>();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterPvp(engine::Engine& engine) {
  PlugScorePart();
  puzzle::AddGamePlayPart("pvp.config", [](engine::Engine&, puzzle::GamePlaySceneParts& parts) {
    parts.root->AddComponent<PvPConfigPart>();
  });
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::SUGGET_LOGIN_PVP_BOX), BuildSuggetLoginPvPBox);
  RegisterShopTickitPvPBox(engine);
}

}  // namespace pvp
