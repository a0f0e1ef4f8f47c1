#include "economy/screens/screen_parts.h"

#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/skin_controller.h"

namespace economy::screen_parts {

puzzle::SkinController* SkinsInPlay() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  return root ? root->skinController.get() : nullptr;
}

void ReloadSkinsInPlay() {
  if (puzzle::SkinController* skins = SkinsInPlay()) skins->ReloadSkins();
}

}  // namespace economy::screen_parts
