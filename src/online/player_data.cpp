/*
 * Turns the player's stored progress into one flat record and back. InitData fills the fields from
 * the current profile, the preference store and the pack catalogue; SetData goes the other way,
 * writing a given record into those same places and then running InitData so the fields match what
 * was stored. SaveData hands the object to the background save as it stands. Stored values are the
 * source of truth here, so a new persistent field needs its read in InitData and its write in
 * SetData under the same key.
 */
#include "online/player_data.h"

#include <algorithm>

#include "economy/packs/iap_pack.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "online/n_connection.h"
#include "online/n_utils.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace online {
namespace {

using engine::Log;
using shell::Json;
namespace StringHelper = shell::StringHelper;
using shell::UseProfile;
using shell::VersionedPrefs;
using shell::WriteMode;

// Text that does not parse, or parses to something other than an array, gives an empty array, so
// the fields filled from here can be treated as lists without a further check.
Json ListOf(std::string_view key, const std::string& text) {
  std::optional<Json> json = shell::ParseStoredJson(key, text);
  return json && json->is_array() ? *json : Json::array();
}

std::vector<int> IntsOf(std::string_view key, const std::string& text) {
  return shell::ReadJsonList<int>(key, text);
}

// The bought flags of a catalogue list, index by index. A record from a
// build with a longer catalogue has flags for packs this build does not
// sell: those are left out; packs past the record's list keep their flags.
void ApplyBoughtFlags(const std::vector<bool>& flags, const std::vector<economy::IAPPack>& catalogue,
                      std::string_view list) {
  // Flags are matched to packs by position alone, so reordering a catalogue list would hand a
  // purchase to another pack. With 5 flags and 3 packs, shared is 3 and the warning counts 2
  // entries; with 3 flags and 5 packs, the last two packs are not touched. A false flag is written
  // as well, and clears a pack marked as bought on this device.
  const size_t shared = std::min(flags.size(), catalogue.size());
  for (size_t i = 0; i < shared; ++i) catalogue[i].SetIsBought(flags[i]);
  if (flags.size() > catalogue.size()) {
    Log::Warning(Log::Line("Set Player Data: ", flags.size() - catalogue.size(), " entries of ", list,
                           " name no pack of this build"));
  }
}

// Reads back the text form that InitData writes with FormatInvariantDate; text that does not parse
// gives the fallback instead of failing the whole record.
device::DateTime DateOr(std::string_view text, const device::DateTime& fallback) {
  std::optional<device::DateTime> parsed = shell::ParseInvariantDate(text);
  return parsed ? *parsed : fallback;
}

}  // namespace

// A new object starts as a snapshot of the current profile, not as a blank record, so the profile
// and the pack catalogue must be available before one is made.
PlayerData::PlayerData() { InitData(); }

// Reads only, and may run again at any time: each run overwrites the fields it covers. versionPvP,
// tutTripleBirdMNGame and tutPvP are not among them and keep the value they had.
void PlayerData::InitData() {
  UseProfile profile = UseProfile::Current();
  VersionedPrefs& prefs = profile.prefs();
  isLogin = profile.IsLoggedIn();
  version = profile.VersionData();
  currentLevel = profile.CurrentLevel();
  currentLevelPlay = profile.CurrentLevelPlay();
  numReturn = profile.CurrentNumReturn();
  numAddStand = profile.CurrentNumAddStand();
  numRemoveBomb = profile.CurrentNumRemoveBomb();
  numRemoveCage = profile.CurrentNumRemoveCage();
  numRemoveEgg = profile.CurrentNumRemoveEgg();
  numNumRemoveSleep = profile.CurrentNumRemoveSleep();
  numRemoveJail = profile.CurrentNumRemoveJail();
  isTutedBuyStand = profile.IsTutedBuyStand();
  isTutedReturn = profile.IsTutedReturn();
  namePlayer = profile.NamePlayer();
  linkAvatar = profile.AvatarLink();
  flagLink = profile.FlagLink();
  idAvatarLocal = profile.AvatarIDLocal();
  scorePVP = profile.ScorePvP();
  adsAndIapTickit = profile.AdsAndIapTickit();
  freeTickitPVP1 = profile.FreeTickitPVP1();
  lastTimeOnline = shell::FormatInvariantDate(profile.LastTimeOnline());
  lastTimePlayFab = shell::FormatInvariantDate(profile.LastTimePlayFab());
  currentBird = ListOf(StringHelper::CURRENT_BIRD_SKIN, profile.CurrentBirdSkin());
  currentBranchSkin = profile.CurrentBranchSkin();
  currentTheme = profile.CurrentTheme();
  lsOwnedBirdSkin = ListOf(StringHelper::OWNED_BIRD_SKIN, profile.OwnedBirdSkin());
  lsOwnedBranchSkin = IntsOf(StringHelper::OWNED_BRANCH_SKIN, profile.OwnedBranchSkin());
  lsOwnedThemeSkin = IntsOf(StringHelper::OWNED_THEME, profile.OwnedThemeSkin());
  tutConnectBirdMNGame = prefs.GetBool(StringHelper::FIRST_OPEN_CONNECT_BIRD_MINI_GAME, false);
  versionConnectBirdMNGame = prefs.GetInt(StringHelper::VERSION_MINI_GAME_MINIGAME, 0);
  lsGiftConnectBirdMNGame = IntsOf(StringHelper::LIST_REWARD_MINI_GAME_CONNECT_BIRD,
                                   prefs.GetString(StringHelper::LIST_REWARD_MINI_GAME_CONNECT_BIRD));
  pointConnectBirdMNGame = prefs.GetInt(StringHelper::POINT_MINIGAME_CONNECT_BIRD, 0);
  wasCompleteConnectBirdMNGame = prefs.GetBool(StringHelper::WAS_COMMPLETE_MINI_GAME_CONNECT_BIRD, false);
  // The two event games share these entries of the store.
  versionTripleBirdMNGame = versionConnectBirdMNGame;
  // Both games' fields are filled from one entry, so after this they are equal; the record still
  // carries them separately, and SetData has to settle which of the two is kept.
  lsGiftTripleBirdMNGame = lsGiftConnectBirdMNGame;
  pointTripleBirdMNGame = pointConnectBirdMNGame;
  wasCompleteTripleBirdMNGame = wasCompleteConnectBirdMNGame;
  tickitFreeConnectBirdMNGame = prefs.GetInt(StringHelper::CONNECT_BIRD_TURN_FREE, 0);
  tickitFreeTripleBirdMNGame = tickitFreeConnectBirdMNGame;
  tickitBuy = prefs.GetInt(StringHelper::CONNECT_BIRD_TURN_BUY, 0);
  economy::IAPDatabase& packs = economy::IAPDatabase::Current();
  // The lists are appended to below, and this method runs at construction and again after each
  // SetData. Without the clear, 3 packs would give 6 flags on the second run, which no longer line
  // up with the catalogue.
  lsPackInApp.clear();
  for (const economy::IAPPack& pack : packs.lstPacksInapp) lsPackInApp.push_back(pack.IsBought());
  lsPackNotInApp.clear();
  for (const economy::IAPPack& pack : packs.lstPacksNotInapp) lsPackNotInApp.push_back(pack.IsBought());
  // This is the id the device logs in with, not the bare stored link: with no linked id in the
  // profile it falls back to the device's own login secret plus the digit 1, so the field is
  // filled even for an unlinked profile.
  linkedId = NUtils::GetDeviceId();
}

// Replaces the current profile's progress with the record, without comparing the two: a caller
// that must not lose newer local progress checks IsLocalDataNew first. This object's fields are
// mostly not copied from the record but read back from the store at the end.
void PlayerData::SetData(const PlayerData& record) {
  // The record carries the account's id: the log gets its key and size only.
  Log::Info(Log::Line("Set Player Data: ", NConnection::KeyOf(table()), ", ", record.ToJson().size(), " bytes"));

  UseProfile profile = UseProfile::Current();
  VersionedPrefs& prefs = profile.prefs();
  // Every value of the record lands in one commit: a crash part way leaves
  // the profile as it was, never half this record.
  engine::Prefs::Group applying(prefs.store());
  profile.SetVersionData(record.version);
  profile.SetIsLoggedIn(record.isLogin);
  profile.SetCurrentLevel(record.currentLevel);
  profile.SetCurrentLevelPlay(record.currentLevelPlay);
  // The record's levels were paid their campaign rewards on the device that
  // won them; the claim level does not travel, so it catches up here rather
  // than paying them again.
  profile.SetClaimRewardLevel(std::max(profile.ClaimRewardLevel(), record.currentLevel));
  profile.SetCurrentNumReturn(record.numReturn);
  profile.SetCurrentNumAddStand(record.numAddStand);
  profile.SetCurrentNumRemoveBomb(record.numRemoveBomb);
  profile.SetCurrentNumRemoveCage(record.numRemoveCage);
  profile.SetCurrentNumRemoveEgg(record.numRemoveEgg);
  profile.SetCurrentNumRemoveSleep(record.numNumRemoveSleep);
  profile.SetCurrentNumRemoveJail(record.numRemoveJail);
  profile.SetIsTutedBuyStand(record.isTutedBuyStand);
  profile.SetIsTutedReturn(record.isTutedReturn);
  profile.SetNamePlayer(record.namePlayer);
  profile.SetAvatarLink(record.linkAvatar);
  profile.SetFlagLink(record.flagLink);
  profile.SetScorePvP(record.scorePVP);
  profile.SetAdsAndIapTickit(record.adsAndIapTickit);
  profile.SetFreeTickitPVP1(record.freeTickitPVP1);
  // Read once, so that both dates fall back to the same moment when neither can be parsed.
  const device::DateTime now = device::UnbiasedClock::Current().Now();
  profile.SetLastTimeOnline(DateOr(record.lastTimeOnline, now));
  profile.SetLastTimePlayFab(DateOr(record.lastTimePlayFab, now));
  profile.SetOwnedBirdSkin(shell::DumpJson(record.lsOwnedBirdSkin));
  profile.SetOwnedBranchSkin(shell::WriteJsonList(record.lsOwnedBranchSkin));
  profile.SetOwnedThemeSkin(shell::WriteJsonList(record.lsOwnedThemeSkin));
  profile.SetCurrentBirdSkin(shell::DumpJson(record.currentBird));
  profile.SetCurrentBranchSkin(record.currentBranchSkin);
  profile.SetCurrentTheme(record.currentTheme);
  // These entries are written straight to the store, under the keys InitData reads them from.
  auto raw = [&](std::string_view key, int value) { prefs.Write(WriteMode::kRaw, key, value); };
  auto rawBool = [&](std::string_view key, bool value) { prefs.WriteBool(WriteMode::kRaw, key, value); };
  auto rawText = [&](std::string_view key, const std::string& value) { prefs.Write(WriteMode::kRaw, key, value); };
  rawBool(StringHelper::FIRST_OPEN_CONNECT_BIRD_MINI_GAME, record.tutConnectBirdMNGame);
  raw(StringHelper::VERSION_MINI_GAME_MINIGAME, record.versionConnectBirdMNGame);
  rawText(StringHelper::LIST_REWARD_MINI_GAME_CONNECT_BIRD, shell::WriteJsonList(record.lsGiftConnectBirdMNGame));
  raw(StringHelper::POINT_MINIGAME_CONNECT_BIRD, record.pointConnectBirdMNGame);
  raw(StringHelper::CONNECT_BIRD_TURN_FREE, record.tickitFreeConnectBirdMNGame);
  rawBool(StringHelper::WAS_COMMPLETE_MINI_GAME_CONNECT_BIRD, record.wasCompleteConnectBirdMNGame);
  // The triple-bird values are the same entries; theirs are the ones that stay.
  raw(StringHelper::VERSION_MINI_GAME_MINIGAME, record.versionTripleBirdMNGame);
  rawText(StringHelper::LIST_REWARD_MINI_GAME_CONNECT_BIRD, shell::WriteJsonList(record.lsGiftTripleBirdMNGame));
  // Same key as the connect-bird points above, so the later write wins: with 5 points there and 8
  // here, the store ends at 8 and InitData then shows 8 for both games.
  raw(StringHelper::POINT_MINIGAME_CONNECT_BIRD, record.pointTripleBirdMNGame);
  raw(StringHelper::CONNECT_BIRD_TURN_FREE, record.tickitFreeTripleBirdMNGame);
  rawBool(StringHelper::WAS_COMMPLETE_MINI_GAME_CONNECT_BIRD, record.wasCompleteTripleBirdMNGame);
  raw(StringHelper::CONNECT_BIRD_TURN_BUY, record.tickitBuy);
  economy::IAPDatabase& packs = economy::IAPDatabase::Current();
  ApplyBoughtFlags(record.lsPackInApp, packs.lstPacksInapp, "lsPackInApp");
  ApplyBoughtFlags(record.lsPackNotInApp, packs.lstPacksNotInapp, "lsPackNotInApp");
  prefs.Save();
  // These three have no entry in the store that InitData reads, so they are copied from object to
  // object; the reload below leaves them alone.
  versionPvP = record.versionPvP;
  tutTripleBirdMNGame = record.tutTripleBirdMNGame;
  tutPvP = record.tutPvP;
  // Must come before InitData, which asks GetDeviceId for the id: a linked id stored here is what
  // that call returns, so the device takes on the record's account id from now on.
  profile.SetLinkedId(record.linkedId);
  InitData();
  Log::Info("Set PlayerData Success");
}

// Nothing here refreshes the fields first, so progress made since the last InitData is not in
// them; a caller that wants it saved runs InitData before this.
void PlayerData::SaveData(std::function<void()> onSuccess, std::function<void()> onFail, bool isFromDisk,
                          bool isForce) {
  Log::Info("Save Player Data");
  SaveRecordInBackground(*this, std::move(onSuccess), std::move(onFail), isFromDisk, isForce,
                         "Save Player Data failed: ");
}

// Compares the campaign level only, and strictly: local level 13 against a record at 12 is newer,
// while 12 against 12 is not, whatever else differs between them.
bool PlayerData::IsLocalDataNew(const PlayerData& record) {
  return UseProfile::Current().CurrentLevel() > record.currentLevel;
}

}  // namespace online
