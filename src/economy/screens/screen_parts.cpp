/*
 * Reaches the running gameplay scene through the GamePlayController instance and asks its parts to
 * refresh themselves. Each step checks for null, so the economy's screens can call these functions
 * outside gameplay.
 */
#include "economy/screens/screen_parts.h"

#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/skin_controller.h"
#include "puzzle/screen/game_scene.h"

namespace economy::screen_parts {

puzzle::SkinController* SkinsInPlay() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  return root ? root->skinController.get() : nullptr;
}

void ReloadSkinsInPlay() {
  if (puzzle::SkinController* skins = SkinsInPlay()) skins->ReloadSkins();
}

void RefreshGameScreen() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  puzzle::GameScene* screen = root ? root->gameScene.get() : nullptr;
  // A gameplay root without a live gameScene also ends here.
  if (!screen) return;
  screen->UpdateNumAddBranch();
  screen->UpdateNumReturn();
  screen->UpdateNumRemoveExtral();
  screen->SetupExtralIcons();
}

}  // namespace economy::screen_parts
