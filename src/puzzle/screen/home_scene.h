#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "shell/startup/base_scene.h"
#include "shell/core/singleton.h"

namespace engine {
class Engine;
}

namespace ui {
class Button;
}

// The main menu "HomeScene": a play button into the campaign and a duel
// button. The game goes from the loading scene straight to "GamePlay", so
// nothing loads this scene; it is kept registered for tools and for the day
// a menu comes back.
namespace puzzle {

class HomeScene : public shell::BaseScene {
 public:
  void Init();
  void OnClickPlayPVE();
  // Duels are entered from the gameplay screen.
  void OnClickPlayPVP() {}
  void OnEscapeWhenStackBoxEmpty() override {}

 private:
  friend void BuildHomeScene(engine::Engine& engine);

  // ---- designer values (wired by the scene) ----
  engine::Ref<ui::Button> playPVEBtn, playPVPBtn;
  bool inited_ = false;
};

// The menu scene's root: the first one in a scene is kept.
class HomeController : public shell::Singleton<HomeController> {
 public:
  // A scene root: it goes with its scene.
  HomeController() { m_DontDestroyOnLoad = false; }

  engine::Ref<HomeScene> homeScene;

 protected:
  void OnAwake() override;
  void OnStarted() override;
};

// Holds the player's side of the gameplay scene; nothing of it is in use.
class PlayerContain : public engine::Component {
 public:
  void Init() {}
};

// The "HomeScene" builder.
void BuildHomeScene(engine::Engine& engine);

}  // namespace puzzle
