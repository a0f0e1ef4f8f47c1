/*
 * Looks up the two cloud-save records through the application root on each call and keeps no copy,
 * so callers must check for nullptr every time.
 */
#include "online/root_records.h"

#include "online/home_decor_player_data.h"
#include "online/player_data.h"
#include "shell/startup/game_controller.h"

namespace online {

std::shared_ptr<PlayerData> MainRecord() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Shared<PlayerData>() : nullptr;
}

std::shared_ptr<HomeDecorPlayerData> HomeRecord() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Shared<HomeDecorPlayerData>() : nullptr;
}

}  // namespace online
