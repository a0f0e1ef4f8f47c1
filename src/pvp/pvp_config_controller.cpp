/*
 * Holds the duel switch and leads into the lobby. OnCreated and Init both go through
 * HandleConfigFireBase, which turns the remote record into wasOpenPvP and levelUnlock.
 * HandleOnClickPvP reads neither of them, so a screen has to check them before it offers the
 * entry.
 */
#include "pvp/pvp_config_controller.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {

namespace {
const PvPConfigFireBase kDefaultRecord{1, 10, true};
}  // namespace

PvPConfigController* PvPConfigController::Instance() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<PvPConfigController>() : nullptr;
}

void PvPConfigController::OnCreated() {
  // The values cached by the last run are readable before the first scene,
  // so a screen asking before the first campaign start gets a sound answer.
  HandleConfigFireBase();
}

void PvPConfigController::Init() { HandleConfigFireBase(); }

void PvPConfigController::HandleConfigFireBase() {
  // Starts from the default, so when nothing is delivered {1, 10, true} stays: version 1 matches
  // and duels open at level 10.
  PvPConfigFireBase record = kDefaultRecord;
  shell::RemoteConfigController::GetJsonConfig(kRemoteKey, record);
  pvpConfigFireBase = record;
  if (record.version_except == Version_Except && record.on_Off_PVP1) {
    wasOpenPvP = true;
    levelUnlock = record.level_Unlock;
  } else {
    // levelUnlock keeps its last value here, so test wasOpenPvP first.
    wasOpenPvP = false;
  }
}

void PvPConfigController::HandleOnClickPvP(std::function<void()> onSuccess, std::function<void()> /*callBackError*/) {
  // Tested before onSuccess, so the caller's callback does not run when there is no lobby to go
  // to.
  if (!engine().scenes().Has(shell::SceneName::HOME_SCENE_PVP)) {
    engine::Log::Warning(engine::Log::Line("The duel lobby \"", shell::SceneName::HOME_SCENE_PVP,
                                           "\" is not in this build"));
    return;
  }
  if (onSuccess) onSuccess();
  if (shell::GameController* root = shell::GameController::Instance()) {
    root->LoadScene(shell::SceneName::HOME_SCENE_PVP);
  }
}

}  // namespace pvp
