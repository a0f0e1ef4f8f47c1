// The duel lobby's screen: the label at the top, the duel board below it,
// the tickets and the two countdowns, and Fight at the bottom.
#include <string>

#include "online/leaderboard/leader_board_pvp_box.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "pvp/labels/lable_info.h"
#include "pvp/lobby/home_pvp_controller.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/popup_builders.h"
#include "shell/startup/scene_name.h"

namespace pvp {
namespace {

using engine::Color;
using engine::Object;

#ifndef NDEBUG
// The developer button's score: a few rungs up the ladder, to try the
// higher rungs' matches.
constexpr int kDeveloperPvPScore = 1500;
#endif

// Builds an empty white text hung from the top centre of its parent, so a negative y in the
// position moves it down. It takes no raycasts, so a line of text never catches a tap meant for
// something under it.
ui::Text* Line(Object& parent, const char* name, ui::Vec2 size, ui::Vec2 position, int fontSize) {
  Object* o = ui::CreateUiObject(parent, name, {0.5f, 1}, size, position);
  ui::Text* text = ui::AddText(*o, "", fontSize, Color::White(), ui::TextAnchor::kMiddleCenter, true);
  text->raycastTarget = false;
  return text;
}

// Builds every widget first and adds HomePvPController last, because the controller's initialiser
// takes references to the finished widgets. No click handler is bound here; this function only
// creates, places and hands over.
void BuildHomeScenePvP(engine::Engine& e) {
  e.CreateObject("Main Camera");
  Object* canvas = ui::CreateCanvas(e, "HomePvPUI", ui::RenderMode::kScreenSpaceCamera, "Default", 0);
  ui::AddImage(*ui::CreateStretched(*canvas, "Backdrop"), "panel_dark")->raycastTarget = false;

  ui::Button* close = ui::CreateButton(*canvas, "BtnClose", "icon_close", "", {110, 110}, {1, 1}, {-80, -80});
  Object* labelSlot = ui::CreateUiObject(*canvas, "LabelSlot", {0.5f, 1}, {860, 150}, {-40, -80});
  Object* label = BuildLableInfo(*labelSlot);

  ui::Text* season = Line(*canvas, "TvCoolDown", {900, 70}, {0, -200}, 44);
  // The board's rows are drawn in ink: on a light card, scaled to fit
  // between the season line and the tickets.
  Object* boardSlot = ui::CreateUiObject(*canvas, "BoardSlot", {0.5f, 0.5f}, {880, 1420}, {0, 115});
  // Scaling the slot shrinks the card and the board inside it together: 880 by 1420 comes out at
  // about 730 by 1179. Children of the slot are therefore laid out in the unscaled size.
  boardSlot->SetLocalScale(0.83f);
  ui::AddImage(*boardSlot, "panel", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  online::LeaderBoardPvPBox* board = online::BuildLeaderBoardPvPBox(*boardSlot);

  Object* tickets = ui::CreateUiObject(*canvas, "Tickets", {0.5f, 0}, {420, 100}, {-200, 330});
  ui::AddImage(*tickets, "hud_pill", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  Object* icon = ui::CreateUiObject(*tickets, "Icon", {0, 0.5f}, {90, 90}, {60, 0});
  ui::AddImage(*icon, "icon_ticket", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* count = ui::CreateUiObject(*tickets, "TvTickit", {0.5f, 0.5f}, {200, 80}, {0, 0});
  ui::Text* ticketText = ui::AddText(*count, "0", 48, Color::White(), ui::TextAnchor::kMiddleCenter, true);
  ticketText->raycastTarget = false;
  ui::Button* buy = ui::CreateButton(*tickets, "BtnShowBuyTickit", "button_green", "+", {90, 90}, {1, 0.5f}, {-55, 0});
  ui::Text* freeTicket = Line(*canvas, "TvTimeFreeTickit", {700, 60}, {0, -1480}, 36);
  // Starts hidden and is not shown again in this function; the controller gets the text through
  // tvTimeFreeTickit.
  freeTicket->object().SetActive(false);

  ui::Button* fight = ui::CreateButton(*canvas, "BtnFight", "button_orange", shell::LocalizedText("s_fight"),
                                       {420, 150}, {0.5f, 0}, {220, 330});
  // The caption already has its text from the button's creation. The component carries the same
  // key, so the two uses of "s_fight" have to change together.
  if (ui::Text* caption = fight->object().GetComponentInChildren<ui::Text>()) {
    caption->object().AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_fight"; });
  }

#ifndef NDEBUG
  // The score constant, this button and the two controller fields filled below sit under the same
  // NDEBUG condition; moving one out of it breaks the release build.
  ui::Button* cheat = ui::CreateButton(*canvas, "BtnCheatPvPScore", "button_blue", "Dev", {130, 100}, {0, 0}, {90, 80});
#endif

  // The lambda captures this function's locals by reference, so it may only run during this call
  // and must not be stored.
  canvas->AddComponentWith<HomePvPController>([&](HomePvPController& lobby) {
    // The label may be null, which leaves an empty reference, as with the board below. A label
    // that does exist must carry a LableInfo, because the lookup's result is used directly.
    lobby.labelInfo = label ? label->GetComponent<LableInfo>()->RefAs<LableInfo>() : engine::Ref<LableInfo>();
    lobby.btnClose = close->RefAs<ui::Button>();
    lobby.btnFight = fight->RefAs<ui::Button>();
    lobby.btnShowBuyTickit = buy->RefAs<ui::Button>();
#ifndef NDEBUG
    lobby.btnCheatPvPScore = cheat->RefAs<ui::Button>();
    lobby.cheatPvPScore = kDeveloperPvPScore;
#endif
    lobby.tvTickit = ticketText->RefAs<ui::Text>();
    lobby.tvCoolDown = season->RefAs<ui::Text>();
    lobby.tvTimeFreeTickit = freeTicket->RefAs<ui::Text>();
    // Relies on CreateCanvas having put a GraphicRaycaster on the canvas; the lookup is not
    // checked.
    lobby.Raycaster = canvas->GetComponent<ui::GraphicRaycaster>()->RefAs<ui::GraphicRaycaster>();
    lobby.leaderboardpvpbox = board ? board->RefAs<online::LeaderBoardPvPBox>() : engine::Ref<online::LeaderBoardPvPBox>();
  });
}

}  // namespace

// Hands the builder over under the scene's name without calling it, so registering creates no
// objects.
void RegisterHomeScenePvP(engine::Engine& engine) {
  engine.scenes().Register(std::string(shell::SceneName::HOME_SCENE_PVP), BuildHomeScenePvP);
}

}  // namespace pvp
