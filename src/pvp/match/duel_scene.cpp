/*
 * Sets up the duel scene on top of the puzzle's shared gameplay scene. RegisterDuelScene registers
 * a template for each duel stand kind and bird colour, then the scene builder. When the scene is
 * built, BuildDuel fills a description with the duel's mode, level, template lists and extra parts
 * and passes it to the shared builder. The level's lists and the registration get their paths from
 * the same two functions, which keeps them in step. BuildDuelScreen adds the score bar, then the
 * screen, then the match controller, and each of these needs the ones before it.
 */
#include "pvp/match/duel_scene.h"

#include <string>

#include "platform/anim/clip_player.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/gameplay_scene.h"
#include "pvp/board/level_pvp.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/match/pvp1_gameplay_scene.h"
#include "pvp/match/score_match_ui.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/startup/scene_name.h"

namespace pvp {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

// Width and height shared by the undo and replay buttons, so the stretched cool-down overlays
// match as well.
constexpr Vec2 kIconButton{150, 150};

// Lays a radial dark image over the whole button. It starts with no fill and takes no raycasts;
// PvP1GameplayScene later changes both together while a cool-down runs.
ui::Image* CoolDownOverlay(ui::Button& button) {
  Object* overlay = ui::CreateStretched(button.object(), "CoolDown");
  ui::Image* image = ui::AddImage(*overlay, "cooldown_bg", Color(0, 0, 0, 0.55f), ui::Image::Type::kFilled);
  image->fillMethod = ui::Image::FillMethod::kRadial360;
  image->SetFillAmount(0);
  image->raycastTarget = false;
  return image;
}

// Runs as the description's addParts callback, when the hud and the scene root already exist.
void BuildDuelScreen(engine::Engine&, puzzle::GamePlaySceneParts& parts) {
  Object* hud = parts.hud;
  Object* matchObject = parts.root->engine().CreateObject("PvP1Controller", parts.root);
  // Both players, their totals and the bar, under the top bar.
  ScoreMatchUI* bar = AddScoreMatchUI(*matchObject, *hud);
  // The bar's visible part is looked up by name under the hud, so this string must match the
  // object AddScoreMatchUI creates; if none is found, the position is simply left alone.
  if (Object* look = hud->Find("ScoreMatchUI")) ui::RectOf(*look).SetAnchoredPosition({0, -360});

  Object* top = ui::CreateUiObject(*hud, "TopBar", {0.5f, 1}, {900, 110}, {0, -120});
  Object* wave = ui::CreateUiObject(*top, "WaveText", {0, 0.5f}, {300, 100}, {170, 0});
  ui::AddImage(*wave, "hud_pill")->raycastTarget = false;
  ui::Text* waveTxt = ui::AddText(*wave, shell::LocalizeFormat("s_wave", 1), 46, Color::White(), ui::TextAnchor::kMiddleCenter, true);
  waveTxt->raycastTarget = false;
  Object* time = ui::CreateUiObject(*top, "TimeText", {0.5f, 0.5f}, {300, 100}, {0, 0});
  ui::AddImage(*time, "hud_pill")->raycastTarget = false;
  ui::Text* timeTxt = ui::AddText(*time, "", 50, Color::White(), ui::TextAnchor::kMiddleCenter, true);
  timeTxt->raycastTarget = false;
  // The clip is stored under the name the screen later passes to Play, so both sides use
  // kTimeLeftClip. It is only defined here: a one-second pulse with three cycles.
  auto* timeLeft = time->AddComponentWith<anim::ClipPlayer>([](anim::ClipPlayer& player) {
    anim::ClipData clip;
    clip.name = PvP1GameplayScene::kTimeLeftClip;
    clip.kind = anim::ClipData::kPulse;
    clip.duration = 1.0f;
    clip.cycles = 3;
    player.clips.push_back(clip);
  });
  ui::Button* surrender = ui::CreateButton(*top, "SurrenderButton", "button_red", shell::LocalizedText("s_surrender"),
                                           {260, 100}, {1, 0.5f}, {-150, 0});

  ui::Button* undo = ui::CreateButton(*hud, "ReturnButton", "button_round_blue", "", kIconButton, {0.5f, 0}, {-120, 140});
  ui::AddImage(*ui::CreateUiObject(undo->object(), "Icon", {0.5f, 0.5f}, {90, 90}), "icon_undo")->raycastTarget = false;
  ui::Image* undoCool = CoolDownOverlay(*undo);
  ui::Button* replay = ui::CreateButton(*hud, "ReplayWaveButton", "button_round_green", "", kIconButton, {0.5f, 0}, {120, 140});
  ui::AddImage(*ui::CreateUiObject(replay->object(), "Icon", {0.5f, 0.5f}, {90, 90}), "icon_replay")->raycastTarget = false;
  ui::Image* replayCool = CoolDownOverlay(*replay);

  // Over the board, under the top bar: the board is laid out beneath it
  // while both sides load.
  Object* mask = ui::CreateStretched(*hud, "LoadingMask");
  ui::AddImage(*mask, "dark_overlay", Color(0, 0, 0, 0.35f));
  // The mask is created after the top bar and the buttons, so it has to be moved ahead of them in
  // the hud's order to lie beneath them.
  mask->SetAsFirstSibling();

  // The screen gets all its widget references in the initialiser, because its Init uses the mask,
  // the overlays and the buttons.
  auto* screen = hud->AddComponentWith<PvP1GameplayScene>([&](PvP1GameplayScene& s) {
    s.waveTxt = waveTxt->RefAs<ui::Text>();
    s.timeTxt = timeTxt->RefAs<ui::Text>();
    s.animTimeLeft = timeLeft->RefAs<anim::ClipPlayer>();
    s.btnSurrender = surrender->RefAs<ui::Button>();
    s.loadingMask = mask->ref();
    s.scoreMatchUI = bar->RefAs<ScoreMatchUI>();
    s.returnBtn = undo->RefAs<ui::Button>();
    s.coolDownReturnImg = undoCool->RefAs<ui::Image>();
    s.replayWaveBtn = replay->RefAs<ui::Button>();
    s.coolDownReplayWaveImg = replayCool->RefAs<ui::Image>();
  });
  // Added after the bar and the screen: the controller's OnCreated runs Init, which resets the
  // ScoreMatchUI found on this same object and calls the screen's Init.
  auto* match = matchObject->AddComponentWith<PvP1Controller>(
      [&](PvP1Controller& c) { c.GameplayScene = screen->RefAs<PvP1GameplayScene>(); });
  // Passes the controller back as its puzzle base type, so the shared scene can hold it without
  // knowing the duel's class.
  parts.pvp1Controller = match->RefAs<puzzle::MatchControllerBase>();
}

void BuildDuel(engine::Engine& e) {
  puzzle::GamePlaySceneKind kind;
  kind.mode = shell::ModeGame::PvP1;
  kind.addLevel = [](Object& root) -> puzzle::Level* { return root.AddComponent<LevelPvP>(); };
  // Replaces whatever templates the level had. The position in each list is the stand kind or
  // colour id, so the order of these loops matters.
  kind.configureLevel = [](puzzle::Level& level) {
    level.standTemplates.clear();
    for (int k = 0; k < LevelPvP::kDuelStandKinds; ++k) level.standTemplates.push_back(DuelStandTemplatePath(k));
    level.birdTemplates.clear();
    for (int c = 0; c < puzzle::kBirdColourCount; ++c) level.birdTemplates.push_back(DuelBirdTemplatePath(c));
  };
  kind.addParts = BuildDuelScreen;
  puzzle::BuildGamePlayScene(e, kind);
}

}  // namespace

// Stand names start at 4: kind 0 gives "StandsPvP/Slot_4" and kind 1 gives "StandsPvP/Slot_5".
std::string DuelStandTemplatePath(int kind) { return "StandsPvP/Slot_" + std::to_string(4 + kind); }
// Colour ids count from 0 and the names from 1, so colour 0 gives "BirdsPvP/Bird_1".
std::string DuelBirdTemplatePath(int colourId) { return "BirdsPvP/Bird_" + std::to_string(colourId + 1); }

void RegisterDuelScene(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  for (int kind = 0; kind < LevelPvP::kDuelStandKinds; ++kind) {
    // The kind is captured by value because the template is built after this loop's variable has
    // gone; the bird templates do the same with the colour.
    resources.RegisterTemplate(DuelStandTemplatePath(kind), [kind](engine::Engine& e, Object* parent) {
      return puzzle::BuildStandObject(e, parent, kind,
                                      [](Object& root) -> puzzle::StandingBase* { return root.AddComponent<StandingBasePvP>(); });
    });
  }
  for (int colour = 0; colour < puzzle::kBirdColourCount; ++colour) {
    resources.RegisterTemplate(DuelBirdTemplatePath(colour), [colour](engine::Engine& e, Object* parent) {
      return puzzle::BuildBirdObject(e, parent, colour,
                                     [](Object& root) -> puzzle::BirdBase* { return root.AddComponent<BirdBasePvP>(); });
    });
  }
  engine.scenes().Register(std::string(shell::SceneName::GAME_PLAY_PVP1), BuildDuel);
}

}  // namespace pvp
