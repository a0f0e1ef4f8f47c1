#pragma once

namespace engine {
class Object;
}

namespace home {

// The way into home decoration from the other screens.
class GameDecorController {
 public:
  GameDecorController() = delete;

  // From the tapped button: loads "HomeSceneHomeDecor" through the root's
  // fade. The login and title checks, the sync of the decoration record and
  // the pet birds granted on entry come with the home scene; a build without
  // that scene stays where it is (and logs it).
  static void OpenHomeDecor(engine::Object* from);
};

}  // namespace home
