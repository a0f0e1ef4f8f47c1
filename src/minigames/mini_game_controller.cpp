/*
 * Chooses one of two game controllers by id and passes requests on to it. The remote id is read
 * anew at each request, so a changed value takes effect at the next one; the typed OpenMiniGameBox
 * takes its id from the caller instead.
 */
#include "minigames/mini_game_controller.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/storage/prefs.h"
#include "puzzle/play/game_links.h"

namespace minigames {

namespace {

constexpr const char* kCurrentGameKey = "current_id_mini_game";
constexpr const char* kTurnBuyKey = "connect_bird_turn_buy";

}  // namespace

// Id 2 gives tripleBirdMG. An unlisted id such as 5, or a game whose reference is empty, gives
// nullptr, so callers must test the result.
MiniGameRegister* MiniGameController::ControllerFor(int gameId) const {
  if (gameId == static_cast<int>(TypeMiniGame::TripleBird)) return tripleBirdMG.get();
  if (gameId == static_cast<int>(TypeMiniGame::ConnectBird)) return connectBirdMG.get();
  return nullptr;
}

void MiniGameController::Init() {
  // Sets the fallback that the later requests use, equal to the literal 1 passed below.
  testConfig = 1;
  if (MiniGameRegister* game = ControllerFor(puzzle::RemoteInt(kCurrentGameKey, 1))) game->Init();
}

void MiniGameController::ResetDay() {
  if (MiniGameRegister* game = ControllerFor(puzzle::RemoteInt(kCurrentGameKey, testConfig))) game->ResetDay();
}

void MiniGameController::OpenMiniGameBox() {
  if (MiniGameRegister* game = ControllerFor(puzzle::RemoteInt(kCurrentGameKey, testConfig))) game->OpenBox();
}

void MiniGameController::OpenMiniGameBox(TypeMiniGame type) {
  if (MiniGameRegister* game = ControllerFor(static_cast<int>(type))) game->OpenBox();
}

MiniGameRegister* MiniGameController::GetControllerMG() const {
  return ControllerFor(puzzle::RemoteInt(kCurrentGameKey, testConfig));
}

int ConnectBirdTurnBuy() { return engine::Engine::Current().prefs().GetInt(kTurnBuyKey, 0); }

void SetConnectBirdTurnBuy(int value) {
  engine::Prefs& prefs = engine::Engine::Current().prefs();
  prefs.SetInt(kTurnBuyKey, value);
  // Saved at once, so a bought turn does not wait for a later save.
  prefs.Save();
}

void RegisterMiniGames(engine::Engine&) {
  puzzle::AddGamePlayPart("minigames.switch", [](engine::Engine&, puzzle::GamePlaySceneParts& parts) {
    auto* mini = parts.root->AddComponent<MiniGameController>();
    parts.miniGameController = mini->RefAs<puzzle::MiniGameControllerBase>();
  });
}

}  // namespace minigames
