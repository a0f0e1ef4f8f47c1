#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/core/component.h"
#include "pvp/ranking/pvp_season.h"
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

// Whether duels are open and from which campaign level, the one way from a
// screen into the duel lobby (behind a 10-second overlay: the login, the
// title configuration, the server's time), the free tickets of each server
// day, the season reset, and the loss of a match left by closing the app.
// On the application root for the whole run.
class PvPConfigController : public engine::Component {
 public:
  static constexpr int Version_Except = 1;
  static constexpr std::string_view kRemoteKey = "on_off_pvp1";
  static constexpr std::string_view kFreeTicketKey = "free_tickit_pvp";
  static constexpr int kDefaultFreeTickets = 5;
  static constexpr double kEntryTimeout = 10;
  // Plain preferences (no save-version bump).
  static constexpr std::string_view kVersionKey = "Version_PvP";
  static constexpr std::string_view kSeasonEndedPopupKey = "open_popup_season_ended";
  static constexpr std::string_view kClaimedSeasonRewardKey = "was_claim_reward_pvp";
  // The room of a match in play; versioned.
  static constexpr std::string_view kCurrentRoomKey = "PVP_CURRENT_ROOM";

  // The record in force: the remote one, or {1, 10, true} when none is
  // delivered or its text is no record.
  PvPConfigFireBase pvpConfigFireBase;
  bool wasOpenPvP = false;
  // The unlock level in force; kept (0 at start) while duels are off.
  int levelUnlock = 0;
  // Seconds until the next server day; counts down (unscaled) while >= 0.
  float timeCoolDownFreeTicket = -1;
  // The root's controller, or nullptr.
  static PvPConfigController* Instance();

  // At every campaign start of the gameplay scene: the remote switch, then
  // the loss of an abandoned match.
  void Init();
  void HandleConfigFireBase();
  void CheckForceLeaveRoom();

  // Into the duel lobby: onSuccess runs once, just before the lobby scene is
  // asked for; callBackError is never called (every failure ends in one
  // "s_cant_connect" message). A build without the lobby scene stays where
  // it is (and logs it).
  void HandleOnClickPvP(std::function<void()> onSuccess, std::function<void()> callBackError);

  // The season last seen on this device.
  int Version() const;
  void SetVersion(int version);
  // The duel season of the title record the login loaded; an empty record
  // (version 0, no dates) until one has loaded.
  PVP1Config playfabConfig() const;
  // On every lobby entry: a raised season version resets the ladder.
  void CheckEventActive();
  void ResetData();

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  struct Attempt;
  void Fail(const std::shared_ptr<Attempt>& attempt);
  void CheckNewDay(const std::shared_ptr<Attempt>& attempt);
  void Enter(const std::shared_ptr<Attempt>& attempt);
};

}  // namespace pvp
