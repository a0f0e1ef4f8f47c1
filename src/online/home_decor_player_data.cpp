#include "online/home_decor_player_data.h"

#include <exception>

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "online/login_controller.h"
#include "online/n_connection.h"
#include "shell/use_profile.h"
#include "shell/versioned_prefs.h"

namespace online {
namespace {

using engine::Log;
using shell::Json;
namespace StringHelper = shell::StringHelper;
using shell::UseProfile;
using shell::VersionedPrefs;
using shell::WriteMode;

#define HOME_DECOR_FIELDS(X)                                                                                  \
  X(birdHappyScore) X(gem) X(coin) X(tickitPlayWithBirdHomeDeCorFree) X(iapAdsTickitPlayWithBirdHomeDeCor)   \
  X(listBirdWasUnlock) X(listBirdLevel) X(listTimeBirdHungry) X(listTimeBirdSick) X(listPiece)                \
  X(lastTimeResetBirdCare) X(listOwnedDecor) X(listUsedDecor) X(firtOpenHomeDecor) X(completeTutOpenHomeDecor) \
  X(completeTutFeedBird) X(completeTutUpdateBird) X(completeTutUnlockTable) X(completeTutUnlockSofa)          \
  X(completeTutRankHappyScore)

}  // namespace

HomeDecorPlayerData::HomeDecorPlayerData() { InitData(); }

void HomeDecorPlayerData::InitData() {
  UseProfile profile = UseProfile::Current();
  VersionedPrefs& prefs = profile.prefs();
  birdHappyScore = profile.BirdHappyScore();
  gem = profile.Gem();
  coin = profile.Coin();
  tickitPlayWithBirdHomeDeCorFree = profile.TickitPlayWithBirdHomeDecorFree();
  iapAdsTickitPlayWithBirdHomeDeCor = profile.AdsAndIapTickitPlayWithBirdHomdeDecor();
  listBirdWasUnlock = shell::ReadJsonList<int>(StringHelper::BIRD_OF_PLAYER, profile.BirdOfPlayer());
  lastTimeResetBirdCare = shell::FormatInvariantDate(profile.LastTimeResetBirdCare());
  firtOpenHomeDecor = profile.FirstTimeOpenHomeDecor();
  completeTutOpenHomeDecor = prefs.GetBool(kTutOpenHomeDecor, false);
  completeTutFeedBird = prefs.GetBool(kTutFeedBird, false);
  completeTutUpdateBird = prefs.GetBool(kTutUpdateBird, false);
  completeTutUnlockTable = prefs.GetBool(kTutUnlockTable, false);
  completeTutUnlockSofa = prefs.GetBool(kTutUnlockSofa, false);
  completeTutRankHappyScore = prefs.GetBool(kTutRankHappyScore, false);
}

Json HomeDecorPlayerData::ToJsonValue() const {
  Json json = Json::object();
#define HOME_DECOR_TO(field) json[#field] = field;
  HOME_DECOR_FIELDS(HOME_DECOR_TO)
#undef HOME_DECOR_TO
  return json;
}

std::string HomeDecorPlayerData::ToJson() const { return shell::DumpJson(ToJsonValue()); }

std::optional<HomeDecorPlayerData> HomeDecorPlayerData::Parse(std::string_view text) const {
  try {
    const Json json = Json::parse(text);
    if (!json.is_object()) return std::nullopt;
    HomeDecorPlayerData record = *this;
#define HOME_DECOR_FROM(field) \
  if (auto it = json.find(#field); it != json.end()) it->get_to(record.field);
    HOME_DECOR_FIELDS(HOME_DECOR_FROM)
#undef HOME_DECOR_FROM
    if (!record.listOwnedDecor.is_array() || !record.listUsedDecor.is_array()) return std::nullopt;
    return record;
  } catch (const std::exception& error) {
    Log::Error(Log::Line("Parse HomeDecorPlayerData: ", error.what()));
    return std::nullopt;
  }
}

void HomeDecorPlayerData::SetData(const HomeDecorPlayerData& record) {
  UseProfile profile = UseProfile::Current();
  VersionedPrefs& prefs = profile.prefs();
  profile.SetBirdHappyScore(record.birdHappyScore);
  profile.SetGem(record.gem);
  profile.SetCoin(record.coin);
  profile.SetTickitPlayWithBirdHomeDecorFree(record.tickitPlayWithBirdHomeDeCorFree);
  profile.SetAdsAndIapTickitPlayWithBirdHomdeDecor(record.iapAdsTickitPlayWithBirdHomeDeCor);
  profile.SetBirdOfPlayer(shell::WriteJsonList(record.listBirdWasUnlock));
  if (std::optional<device::DateTime> reset = shell::ParseInvariantDate(record.lastTimeResetBirdCare)) {
    profile.SetLastTimeResetBirdCare(*reset);
  } else {
    Log::Error(Log::Line("reset: ", record.lastTimeResetBirdCare));
  }
  profile.SetFirstTimeOpenHomeDecor(record.firtOpenHomeDecor);
  prefs.WriteBool(WriteMode::kRaw, kTutOpenHomeDecor, record.completeTutOpenHomeDecor);
  prefs.WriteBool(WriteMode::kRaw, kTutFeedBird, record.completeTutFeedBird);
  prefs.WriteBool(WriteMode::kRaw, kTutUpdateBird, record.completeTutUpdateBird);
  prefs.WriteBool(WriteMode::kRaw, kTutUnlockTable, record.completeTutUnlockTable);
  prefs.WriteBool(WriteMode::kRaw, kTutUnlockSofa, record.completeTutUnlockSofa);
  prefs.WriteBool(WriteMode::kRaw, kTutRankHappyScore, record.completeTutRankHappyScore);
  prefs.Save();
  listBirdLevel = record.listBirdLevel;
  listTimeBirdHungry = record.listTimeBirdHungry;
  listTimeBirdSick = record.listTimeBirdSick;
  listPiece = record.listPiece;
  listOwnedDecor = record.listOwnedDecor;
  listUsedDecor = record.listUsedDecor;
  InitData();
}

void HomeDecorPlayerData::SetDataSync(const HomeDecorPlayerData& record) {
  VersionedPrefs::ApplyingCloudData frozen;
  SetData(record);
}

void HomeDecorPlayerData::SetData(std::string_view json) {
  Log::Info(Log::Line("Parse HomeDecorPlayerData: ", json.size(), " bytes"));
  VersionedPrefs::ApplyingCloudData frozen;
  if (std::optional<HomeDecorPlayerData> record = Parse(json)) SetData(*record);
}

void HomeDecorPlayerData::SetLocalData() {
  const HomeDecorPlayerData copy = *this;
  SetData(copy);
}

void HomeDecorPlayerData::SaveToCloud(SaveSuccess onSuccess, SaveFail onFail, double timeout, bool isForce) {
  NConnection::UpdateDataTableBackground(shared_from_this(), std::move(onSuccess), std::move(onFail), timeout,
                                         isForce);
}

void HomeDecorPlayerData::SaveData(std::function<void()> onSuccess, std::function<void()> onFail, bool isFromDisk,
                                   bool isForce) {
  if (!device::Device::Of(engine::Engine::Current()).isOnline() || !LoginController::IsConnected()) {
    if (onFail) onFail();
    return;
  }
  if (isFromDisk) InitData();
  NConnection::UpdateDataTableBackground(
      shared_from_this(), [onSuccess](const cloud::UpdateUserDataResult&) { if (onSuccess) onSuccess(); },
      [onFail](const cloud::CloudError& error) {
        Log::Warning(Log::Line("Save HomeDecorPlayerData failed: ", error.message));
        if (onFail) onFail();
      },
      5, isForce);
}

bool HomeDecorPlayerData::IsLocalDataNew(const HomeDecorPlayerData& record) {
  return UseProfile::Current().BirdHappyScore() >= record.birdHappyScore;
}

}  // namespace online
