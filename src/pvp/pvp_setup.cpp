/*
 * Connects the duels to the rest of the game at startup. RegisterPvp adds a part to the gameplay
 * scene that refreshes the duel switch, hands popup and scene builders to the engine, and sets a
 * link through which profile code reaches the lobby. The login suggestion popup is built here in
 * full: BuildSuggetLoginPvPBox lays out the controls first and then stores references to them in
 * the SuggetLoginPvPBox component.
 */
#include "pvp/pvp_setup.h"

#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/gameplay_parts.h"
#include "platform/ui/input_field.h"
#include "pvp/labels/player_name.h"
#include "pvp/labels/popup_select_avatar.h"
#include "pvp/matchmaking/match_other_player_pvp_box.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/result/lose_pvp_box.h"
#include "pvp/result/rank_up_pvp_box.h"
#include "pvp/result/seson_pvp_end_box.h"
#include "pvp/result/win_pvp_box.h"
#include "pvp/match/duel_scene.h"
#include "pvp/match/score_controller.h"
#include "pvp/shop/shop_tickit_pvp_box.h"
#include "pvp/labels/sugget_login_pvp_box.h"
#include "pvp/lobby/home_pvp_controller.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

namespace pvp {

namespace {

using engine::Object;

// Reads the duel switch at every campaign start of the gameplay scene.
class PvPConfigPart : public engine::Component {
 protected:
  // Init also charges a loss for a room marker left in the preferences, so it runs at campaign
  // starts and not in a gameplay scene of another mode, where a match may still be in play.
  void OnCreated() override {
    if (puzzle::CurrentModeGame() != shell::ModeGame::Campaign) return;
    if (PvPConfigController* config = PvPConfigController::Instance()) config->Init();
  }
};

// Ties the text to a localization key and hands the same text back, so a call can be chained, as
// the confirm label does to set raycastTarget.
ui::Text* Localized(ui::Text& text, std::string key) {
  text.object().AddComponentWith<shell::UILocalize>([&](shell::UILocalize& l) { l.key = std::move(key); });
  return &text;
}

Object* BuildSuggetLoginPvPBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "SuggetLoginPvPBox");
  shell::AddDimmedBackground(*root);
  // Each localized text is created with its current wording and then given the key through
  // Localized; the two keys have to stay the same.
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_login"), {880, 980});
  Localized(*parts.title, "s_login");
  Object* message = ui::CreateUiObject(*parts.body, "MessageArea", {0.5f, 1}, {800, 200}, {0, -110});
  Localized(*shell::AddBodyText(*message, "Message", shell::LocalizedText("s_login_suggest")), "s_login_suggest");
  // The social and platform accounts go by their own names in every language.
  ui::Button* facebook = shell::AddRowButton(*parts.buttons, "LoginFBButton", "button_blue", "Facebook");
  ui::Button* google = shell::AddRowButton(*parts.buttons, "LoginGGButton", "button_green", "Google");
  Object* row = ui::CreateUiObject(*parts.body, "NameRow", {0.5f, 0.5f}, {800, 120}, {0, -60});
  ui::InputField* field =
      ui::CreateInputField(*row, "NameField", shell::LocalizedText("s_please_enter_name"), {540, 100}, {0, 0.5f}, {280, 0});
  // CheckedOpponent cuts an opponent's name with the same constant, so the two limits move
  // together.
  field->characterLimit = kMaxNameChars;
  ui::Button* confirm = ui::CreateButton(*row, "ConfirmButton", "button_orange", "", {220, 100}, {1, 0.5f}, {-110, 0});
  Object* confirmLabel = ui::CreateUiObject(confirm->object(), "Label", {0.5f, 0.5f}, {200, 80});
  // The label takes no raycasts, so a tap on it goes to the button beneath.
  Localized(*ui::AddText(*confirmLabel, shell::LocalizedText("s_ok"), 44, engine::Color::White(),
                         ui::TextAnchor::kMiddleCenter),
            "s_ok")
       ->raycastTarget = false;
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  root->AddComponentWith<SuggetLoginPvPBox>([&](SuggetLoginPvPBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.btnClose = close->RefAs<ui::Button>();
    box.btnLoginFB = facebook->RefAs<ui::Button>();
    box.btnLoginGG = google->RefAs<ui::Button>();
    // ipfName is the whole row, input and confirm button together, while nameField is the input
    // alone.
    box.ipfName = row->ref();
    box.nameField = field->RefAs<ui::InputField>();
    box.btnConfirm = confirm->RefAs<ui::Button>();
  });
  // Without a parent the popup stays a root object.
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterPvp(engine::Engine& engine) {
  PlugScorePart();
  puzzle::AddGamePlayPart("pvp.config", [](engine::Engine&, puzzle::GamePlaySceneParts& parts) {
    parts.root->AddComponent<PvPConfigPart>();
  });
  // The builder is passed as a function, so nothing of the popup exists until the template is
  // used.
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::SUGGET_LOGIN_PVP_BOX), BuildSuggetLoginPvPBox);
  RegisterShopTickitPvPBox(engine);
  RegisterHomeScenePvP(engine);
  RegisterPopupSelectAvatar(engine);
  RegisterMatchOtherPlayerPvPBox(engine);
  RegisterWinPvPBox(engine);
  RegisterLosePvPBox(engine);
  RegisterRankUpPvPBox(engine);
  RegisterSesonPvPEndBox(engine);
  // The profile code belongs to the shell and knows nothing of the lobby; this link lets it switch
  // the lobby's free-ticket countdown on or off.
  shell::UseProfile::Links().freeTicketCountDown = [](bool on) { HomePvPController::countDown() = on; };
  RegisterDuelScene(engine);
}

}  // namespace pvp
