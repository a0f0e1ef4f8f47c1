/*
 * Builds the season-end popup and fills it with the rung that matches the player's current duel
 * score. Registration stores the builder under a template path; Setup loads the box from there,
 * hooks up its confirm button once, records the popup in the preferences, then sets statue, aura
 * and text. Without a ladder or a matching rung it still returns a box, with the builder's art and
 * a bare caption.
 */
#include "pvp/result/seson_pvp_end_box.h"

#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/storage/prefs.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/rank_up_pvp_box.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {

SesonPvPEndBox* SesonPvPEndBox::instance() { return shell::BoxInstance<SesonPvPEndBox>::Get(); }

SesonPvPEndBox* SesonPvPEndBox::Setup(bool /*isSaveBox*/, std::function<void()> /*reopen*/) {
  bool made = false;
  SesonPvPEndBox* box = shell::BoxInstance<SesonPvPEndBox>::LoadOnce(shell::PathTemplates::SESON_PVP_END_BOX, made);
  if (!box) return nullptr;
  // The listener is added only to a new box. A later Setup gets the same box back, and a second
  // listener would play the sound and load the scene twice per press.
  if (made) {
    if (ui::Button* confirm = box->btnConfirm.get()) {
      // The reload clears the popup stack, this popup with it.
      box->Keep(confirm->onClick.AddListener([] {
        shell::PlayClickSound();
        if (shell::GameController* root = shell::GameController::Instance()) {
          root->LoadScene(shell::SceneName::HOME_SCENE_PVP);
        }
      }));
    }
  }
  {
    // Both flags are written on each Setup that has a box, before the caller can show it; when the
    // template fails to load, Setup has already returned and neither changes.
    engine::Prefs& prefs = box->engine().prefs();
    engine::Prefs::Group together(prefs);
    prefs.SetInt(PvPConfigController::kClaimedSeasonRewardKey, 1);
    prefs.SetInt(PvPConfigController::kSeasonEndedPopupKey, 0);
  }
  const RankController* ranks = RankController::Instance();
  // Null when there is no ladder or it finds no rung for the score; the uses below allow for that.
  const RankData* rung = ranks ? ranks->GetRankData(shell::UseProfile::Current().ScorePvP()) : nullptr;
  if (rung) {
    if (ui::Image* icon = box->iconRank.get()) {
      icon->SetSprite(rung->statue);
      // The size follows the new sprite and replaces the 360 by 360 set by the builder.
      icon->SetNativeSize();
    }
    if (engine::Object* holder = box->aura.get()) {
      // Goes over the direct children, so a layout with more rings than the builder's single Aura0
      // needs no change here.
      for (engine::Object* child : holder->children()) {
        if (auto* image = child->GetComponent<ui::Image>()) image->SetSprite(rung->aura);
      }
    }
  }
  if (ui::Text* text = box->tvShowRank.get()) text->text = std::string(kLastRank) + (rung ? RankText(*rung) : "");
  return box;
}

namespace {

using engine::Object;

Object* BuildSesonPvPEndBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "SesonPvPEndBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_season_ended"), {900, 1100});
  parts.title->object().AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_season_ended"; });
  Object* auraHolder = ui::CreateUiObject(*parts.body, "Aura", {0.5f, 0.5f}, {520, 520}, {0, 120});
  Object* ring = ui::CreateStretched(*auraHolder, "Aura0");
  ui::AddImage(*ring, "rank_aura_Egg", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* iconObject = ui::CreateUiObject(*parts.body, "IconRank", {0.5f, 0.5f}, {360, 360}, {0, 120});
  ui::Image* icon = ui::AddImage(*iconObject, "rank_statue_Egg", engine::Color::White(), ui::Image::Type::kSimple);
  icon->raycastTarget = false;
  Object* textObject = ui::CreateUiObject(*parts.body, "ShowRank", {0.5f, 0.5f}, {800, 160}, {0, -240});
  ui::Text* text = ui::AddText(*textObject, "", 52, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
  text->raycastTarget = false;
  ui::Button* confirm = shell::AddRowButton(*parts.buttons, "ConfirmButton", "button_green", shell::LocalizedText("s_ok"));
  root->AddComponentWith<SesonPvPEndBox>([&](SesonPvPEndBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.iconRank = icon->RefAs<ui::Image>();
    box.aura = auraHolder->ref();
    box.btnConfirm = confirm->RefAs<ui::Button>();
    box.tvShowRank = text->RefAs<ui::Text>();
  });
  // A null parent leaves the root where CreatePopupRoot put it.
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterSesonPvPEndBox(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::SESON_PVP_END_BOX), BuildSesonPvPEndBox);
}

}  // namespace pvp
