/*
 * Carries the home-decoration and pet-bird progress between the local profile and a cloud record.
 * InitData fills the record from the current profile. SetData goes the other way, writing a record
 * into the profile and then reading it back through InitData, so memory and store end up agreeing.
 * Text input passes through the base class, and SaveData starts the upload and may refresh the
 * ranking scores as well.
 */
#include "online/home_decor_player_data.h"

#include "online/login_controller.h"
#include "online/n_connection.h"
#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace online {
namespace {

using engine::Log;
namespace StringHelper = shell::StringHelper;
using shell::UseProfile;
using shell::VersionedPrefs;
using shell::WriteMode;

}  // namespace

// A new record is at once a snapshot of the current profile, so the profile must be usable before
// one is constructed. During construction the virtual call resolves to this class's own InitData.
HomeDecorPlayerData::HomeDecorPlayerData() { InitData(); }

// Leaves the bird levels, hungry and sick times, pieces and both decor lists untouched. SetData
// relies on that when it calls this last.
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

void HomeDecorPlayerData::SetData(const HomeDecorPlayerData& record) {
  UseProfile profile = UseProfile::Current();
  VersionedPrefs& prefs = profile.prefs();
  // One commit for the whole record, as for the main record.
  engine::Prefs::Group applying(prefs.store());
  profile.SetBirdHappyScore(record.birdHappyScore);
  profile.SetGem(record.gem);
  profile.SetCoin(record.coin);
  profile.SetTickitPlayWithBirdHomeDecorFree(record.tickitPlayWithBirdHomeDeCorFree);
  profile.SetAdsAndIapTickitPlayWithBirdHomdeDecor(record.iapAdsTickitPlayWithBirdHomeDeCor);
  profile.SetBirdOfPlayer(shell::WriteJsonList(record.listBirdWasUnlock));
  // A date that does not parse leaves the stored reset time as it was and the rest of the record
  // still applies. The closing InitData then replaces the text with the profile's own time.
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
  // These six have no profile entry here, so they pass straight from record to record.
  listBirdLevel = record.listBirdLevel;
  listTimeBirdHungry = record.listTimeBirdHungry;
  listTimeBirdSick = record.listTimeBirdSick;
  listPiece = record.listPiece;
  listOwnedDecor = record.listOwnedDecor;
  listUsedDecor = record.listUsedDecor;
  InitData();
}

void HomeDecorPlayerData::SetData(std::string_view json) {
  Log::Info(Log::Line("Parse HomeDecorPlayerData: ", json.size(), " bytes"));
  // The base class is named explicitly because an unqualified call would come back to this
  // override and recurse without end.
  CloudRecord::SetData(json);
}

// Neither callback gates the ranking updates below: they do not depend on how the save turns out.
void HomeDecorPlayerData::SaveData(std::function<void()> onSuccess, std::function<void()> onFail, bool isFromDisk,
                                   bool isForce) {
  SaveRecordInBackground(*this, std::move(onSuccess), std::move(onFail), isFromDisk, isForce,
                         "Save HomeDecorPlayerData failed: ");
  // The boards follow the profile with every push of this record.
  // Not from a fresh profile that has yet to take its cloud copy: its zeros
  // would replace the player's places.
  UseProfile profile = UseProfile::Current();
  // Each table owns one bit of the mask. For table 2 the bit is 1 << 2 = 4, so a mask of 6 means a
  // pull is pending and a mask of 3 does not.
  const bool pullPending = (profile.CloudPullPending() & (1 << static_cast<int>(table()))) != 0;
  if (device::Device::Of(engine::Engine::Current()).isOnline() && LoginController::IsConnected() && !pullPending) {
    NConnection::UpdateHappyScore(profile.BirdHappyScore(), nullptr);
    NConnection::UpdateIQScore(profile.IQScore(), nullptr);
  }
}

// Only the happy score decides: 120 against 100 gives true, 100 against 100 gives false, whatever
// the coins and gems are.
bool HomeDecorPlayerData::IsLocalDataNew(const HomeDecorPlayerData& record) {
  return UseProfile::Current().BirdHappyScore() > record.birdHappyScore;
}

}  // namespace online
