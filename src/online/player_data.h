#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "online/cloud_record.h"
#include "shell/profile/prefs_codec.h"

namespace online {

// The cloud-save record of the main profile (table 1, user-data key
// "DATA_NORMAL_PLAYER"): progress, boosters, tutorials, name and avatar,
// duel score and tickets, skins, the event games' state, the packs' bought
// flags and the account id this device is linked to. Fields and JSON member
// order are the record's format.
//
// The values whose owners are not in this build yet (the duel season
// version, the triple-bird and duel tutorial flags) are carried as they
// arrive and not applied.
class PlayerData : public CloudRecord<PlayerData> {
 public:
  bool isLogin = false;
  int version = -1;
  int versionPvP = 0;
  int currentLevel = 1;
  int currentLevelPlay = 1;
  int numReturn = 0;
  int numAddStand = 0;
  int numRemoveBomb = 0;
  int numRemoveCage = 0;
  int numRemoveEgg = 0;
  int numNumRemoveSleep = 0;
  int numRemoveJail = 0;
  bool isTutedBuyStand = false;
  bool isTutedReturn = false;
  std::string namePlayer;
  std::string linkAvatar;
  std::string flagLink;
  int idAvatarLocal = 0;
  int scorePVP = 0;
  int adsAndIapTickit = 0;
  int freeTickitPVP1 = 0;
  std::string lastTimeOnline;
  std::string lastTimePlayFab;
  std::vector<bool> lsPackInApp;
  std::vector<bool> lsPackNotInApp;
  // Lists of {"idBird","idSkin"} records, kept as the profile stores them.
  shell::Json currentBird = shell::Json::array();
  int currentBranchSkin = 0;
  int currentTheme = 0;
  shell::Json lsOwnedBirdSkin = shell::Json::array();
  std::vector<int> lsOwnedBranchSkin;
  std::vector<int> lsOwnedThemeSkin;
  bool tutConnectBirdMNGame = false;
  int versionConnectBirdMNGame = 0;
  std::vector<int> lsGiftConnectBirdMNGame;
  int pointConnectBirdMNGame = 0;
  bool wasCompleteConnectBirdMNGame = false;
  bool tutTripleBirdMNGame = false;
  int versionTripleBirdMNGame = 0;
  std::vector<int> lsGiftTripleBirdMNGame;
  int pointTripleBirdMNGame = 0;
  bool wasCompleteTripleBirdMNGame = false;
  int tickitFreeConnectBirdMNGame = 0;
  int tickitFreeTripleBirdMNGame = 0;
  int tickitBuy = 0;
  bool tutPvP = false;
  std::string linkedId;

  // A copy of the profile.
  PlayerData();

  static constexpr std::string_view kRecordName = "PlayerData";

  void InitData() override;
  NDataTable table() const override { return NDataTable::PlayerData; }

  using CloudRecord::SetData;
  // Applies another record to the profile, then mirrors the profile again.
  void SetData(const PlayerData& record);

  // Online and logged in: rebuilds (isFromDisk) and pushes in the background
  // with a 5-second time-out; otherwise onFail at once.
  void SaveData(std::function<void()> onSuccess, std::function<void()> onFail, bool isFromDisk, bool isForce);

  // The profile's level is above the record's. On a tie the cloud copy is
  // kept: a profile just made (level 1) must not replace one it never saw.
  static bool IsLocalDataNew(const PlayerData& record);

 private:
  friend class CloudRecord<PlayerData>;
  bool HoldsLists() const { return currentBird.is_array() && lsOwnedBirdSkin.is_array(); }
};

// Every member, in the record's order.
SHELL_JSON_RECORD(PlayerData, isLogin, version, versionPvP, currentLevel, currentLevelPlay, numReturn, numAddStand,
                  numRemoveBomb, numRemoveCage, numRemoveEgg, numNumRemoveSleep, numRemoveJail, isTutedBuyStand,
                  isTutedReturn, namePlayer, linkAvatar, flagLink, idAvatarLocal, scorePVP, adsAndIapTickit,
                  freeTickitPVP1, lastTimeOnline, lastTimePlayFab, lsPackInApp, lsPackNotInApp, currentBird,
                  currentBranchSkin, currentTheme, lsOwnedBirdSkin, lsOwnedBranchSkin, lsOwnedThemeSkin,
                  tutConnectBirdMNGame, versionConnectBirdMNGame, lsGiftConnectBirdMNGame, pointConnectBirdMNGame,
                  wasCompleteConnectBirdMNGame, tutTripleBirdMNGame, versionTripleBirdMNGame, lsGiftTripleBirdMNGame,
                  pointTripleBirdMNGame, wasCompleteTripleBirdMNGame, tickitFreeConnectBirdMNGame,
                  tickitFreeTripleBirdMNGame, tickitBuy, tutPvP, linkedId)

}  // namespace online
