#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/component.h"
#include "shell/profile/prefs_codec.h"

namespace pvp {

// The remote switch of the duels, the JSON record "on_off_pvp1": honoured
// only when its version matches the client's.
struct PvPConfigFireBase {
  int version_except = 0;
  int level_Unlock = 0;
  bool on_Off_PVP1 = false;
};
SHELL_JSON_RECORD(PvPConfigFireBase, version_except, level_Unlock, on_Off_PVP1)

// Whether duels are open and from which campaign level, and the one way from
// a screen into the duel lobby. On the application root for the whole run.
//
// So far it carries the switch and the entry only: the lobby scene, the
// free-ticket refill and the seasons come with the duels themselves.
class PvPConfigController : public engine::Component {
 public:
  static constexpr int Version_Except = 1;
  static constexpr std::string_view kRemoteKey = "on_off_pvp1";

  // The record in force: the remote one, or {1, 10, true} when none is
  // delivered or its text is no record.
  PvPConfigFireBase pvpConfigFireBase;
  bool wasOpenPvP = false;
  // The unlock level in force; kept (0 at start) while duels are off.
  int levelUnlock = 0;

  // The root's controller, or nullptr.
  static PvPConfigController* Instance();

  // At every campaign start of the gameplay scene: reads the remote switch.
  void Init();
  void HandleConfigFireBase();

  // Into the duel lobby: onSuccess runs once, just before the lobby scene is
  // asked for; callBackError is never called. A build without the lobby
  // scene stays where it is (and logs it).
  void HandleOnClickPvP(std::function<void()> onSuccess, std::function<void()> callBackError);

 protected:
  void OnCreated() override;
};

}  // namespace pvp
