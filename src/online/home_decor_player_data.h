#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "online/cloud_record.h"
#include "shell/profile/prefs_codec.h"

namespace online {

// The cloud-save record of home decoration and pet birds (table 2, user-data
// key "HOME_DECOR_PLAYER_DATA"), the only record that carries the coin and
// gem balances. Fields and JSON member order are the record's format.
//
// The per-bird lists, the pieces and the decor keys belong to catalogues
// that are not in this build yet: a record built here carries them empty,
// and an applied record's values for them are kept as they arrived.
class HomeDecorPlayerData : public CloudRecord<HomeDecorPlayerData> {
 public:
  int birdHappyScore = 0;
  int gem = 0;
  int coin = 0;
  int tickitPlayWithBirdHomeDeCorFree = 0;
  int iapAdsTickitPlayWithBirdHomeDeCor = 0;
  std::vector<int> listBirdWasUnlock;
  std::vector<int> listBirdLevel;
  std::vector<std::string> listTimeBirdHungry;
  std::vector<std::string> listTimeBirdSick;
  std::vector<int> listPiece;
  std::string lastTimeResetBirdCare;
  // Lists of {"type","conceptType"} records.
  shell::Json listOwnedDecor = shell::Json::array();
  shell::Json listUsedDecor = shell::Json::array();
  bool firtOpenHomeDecor = false;
  bool completeTutOpenHomeDecor = false;
  bool completeTutFeedBird = false;
  bool completeTutUpdateBird = false;
  bool completeTutUnlockTable = false;
  bool completeTutUnlockSofa = false;
  bool completeTutRankHappyScore = false;

  // The home tutorial's flags in the store (raw writes).
  static constexpr std::string_view kTutOpenHomeDecor = "key_tut_open_home_decor";
  static constexpr std::string_view kTutFeedBird = "key_tut_feed_bird";
  static constexpr std::string_view kTutUpdateBird = "key_tut_update_bird";
  static constexpr std::string_view kTutUnlockTable = "key_tut_unlock_table";
  static constexpr std::string_view kTutUnlockSofa = "key_tut_unlock_sofa";
  static constexpr std::string_view kTutRankHappyScore = "key_tut_rank_happy_score";

  static constexpr std::string_view kRecordName = "HomeDecorPlayerData";

  HomeDecorPlayerData();

  void InitData() override;
  NDataTable table() const override { return NDataTable::HomeDecorPlayerData; }

  // A downloaded text, its size logged first.
  void SetData(std::string_view json) override;
  void SetData(const HomeDecorPlayerData& record);

  // As PlayerData::SaveData, for table 2.
  void SaveData(std::function<void()> onSuccess, std::function<void()> onFail, bool isFromDisk, bool isForce);

  // The profile's happy score is above the record's; a tie (0 against 0 on
  // a fresh profile) keeps the cloud copy, with its coins and gems.
  static bool IsLocalDataNew(const HomeDecorPlayerData& record);

 private:
  friend class CloudRecord<HomeDecorPlayerData>;
  bool HoldsLists() const { return listOwnedDecor.is_array() && listUsedDecor.is_array(); }
};

SHELL_JSON_RECORD(HomeDecorPlayerData, birdHappyScore, gem, coin, tickitPlayWithBirdHomeDeCorFree,
                  iapAdsTickitPlayWithBirdHomeDeCor, listBirdWasUnlock, listBirdLevel, listTimeBirdHungry,
                  listTimeBirdSick, listPiece, lastTimeResetBirdCare, listOwnedDecor, listUsedDecor,
                  firtOpenHomeDecor, completeTutOpenHomeDecor, completeTutFeedBird, completeTutUpdateBird,
                  completeTutUnlockTable, completeTutUnlockSofa, completeTutRankHappyScore)

}  // namespace online
