#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "puzzle/play/gameplay_parts.h"

namespace engine {
class Engine;
}

namespace minigames {

enum class TypeMiniGame : int { ConnectBird = 1, TripleBird = 2 };

// The common base of the two event games' state controllers.
class MiniGameRegister : public engine::Component {
 public:
  virtual void Init() { CheckEventActive(); }
  virtual void ResetDay() = 0;
  virtual void OpenBox() = 0;
  virtual void CheckEventActive() {}
};

// The switch that forwards the gameplay scene's start, new day and open
// requests to the event game chosen by the remote int "current_id_mini_game"
// (1 connect-bird, 2 triple-bird, any other value none).
class MiniGameController : public puzzle::MiniGameControllerBase {
 public:
  static constexpr int Version_Except = 6;

  // ---- designer values: the two games' controllers, when the scene has them ----
  engine::Ref<MiniGameRegister> connectBirdMG;
  engine::Ref<MiniGameRegister> tripleBirdMG;

  // Fallback game id when the remote choice is missing.
  int testConfig = 1;

  void Init() override;
  void ResetDay() override;
  void OpenMiniGameBox() override;
  void OpenMiniGameBox(TypeMiniGame type);
  // The live game's controller, or nullptr.
  MiniGameRegister* GetControllerMG() const;

 private:
  MiniGameRegister* ControllerFor(int gameId) const;
};

// The event games' bought turns, shared by both games (preference
// "connect_bird_turn_buy", default 0).
int ConnectBirdTurnBuy();
void SetConnectBirdTurnBuy(int value);

// Plugs the switch into every "GamePlay" scene.
void RegisterMiniGames(engine::Engine& engine);

}  // namespace minigames
