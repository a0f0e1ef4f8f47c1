/*
 * Builds the main menu and connects its buttons. BuildHomeScene creates the canvas, the two
 * buttons and the controller, and fills in the references between them. When the controller
 * starts, it calls Init on the scene component, which attaches the click handlers, so the button
 * references must be set before then.
 */
#include "puzzle/screen/home_scene.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/ui/builders.h"
#include "puzzle/play/game_links.h"

namespace puzzle {

using engine::Object;

// The flag makes a second call do nothing, which keeps one tap from running its handler twice. It
// is set before the buttons are looked up, so a button missing on the first call is not connected
// by a later one.
void HomeScene::Init() {
  if (inited_) return;
  inited_ = true;
  if (ui::Button* b = playPVEBtn.get()) Keep(b->onClick.AddListener([this] { OnClickPlayPVE(); }));
  if (ui::Button* b = playPVPBtn.get()) Keep(b->onClick.AddListener([this] { OnClickPlayPVP(); }));
}

void HomeScene::OnClickPlayPVE() { LoadScene(shell::SceneName::GAME_PLAY); }

void HomeController::OnAwake() { SetCurrentScene(shell::SceneType::MainHome); }

void HomeController::OnStarted() {
  if (HomeScene* scene = homeScene.get()) scene->Init();
}

namespace {

// A round button with a picture instead of a word, so the menu needs no text.
ui::Button* MakeRoundButton(Object& parent, const char* name, const char* sprite, const char* icon, float size,
                            engine::Vec2 position) {
  ui::Button* button = ui::CreateButton(parent, name, sprite, "", {size, size}, {0.5f, 0.5f}, position);
  // The icon takes 60% of the button, so 320 gives 192, and sits 6 above the centre.
  Object* image = ui::CreateUiObject(button->object(), "Icon", {0.5f, 0.5f}, {size * 0.6f, size * 0.6f}, {0, 6});
  ui::AddImage(*image, icon, engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  return button;
}

}  // namespace

void BuildHomeScene(engine::Engine& e) {
  e.CreateObject("Main Camera");
  Object* canvas = ui::CreateCanvas(e, "HomeUI");
  Object* sky = ui::CreateStretched(*canvas, "Sky");
  ui::AddImage(*sky, "backdrop_sky", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  ui::Button* play = MakeRoundButton(*canvas, "PlayPVEBtn", "button_round_green", "icon_play", 320, {0, 80});
  ui::Button* duel = MakeRoundButton(*canvas, "PlayPVPBtn", "button_round_blue", "icon_duel", 200, {0, -260});
  HomeScene* scene = canvas->AddComponentWith<HomeScene>([&](HomeScene& s) {
    s.playPVEBtn = play->RefAs<ui::Button>();
    s.playPVPBtn = duel->RefAs<ui::Button>();
  });
  Object* root = e.CreateObject("HomeController");
  root->AddComponentWith<HomeController>([&](HomeController& c) { c.homeScene = scene->RefAs<HomeScene>(); });
}

}  // namespace puzzle
