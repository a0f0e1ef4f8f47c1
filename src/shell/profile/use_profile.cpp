#include "shell/profile/use_profile.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/device/device.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"

namespace shell {
namespace {

// Remote defaults of the booster stocks and the duel's free tickets.
constexpr std::string_view kDefaultNumReturn = "default_num_return";
constexpr std::string_view kDefaultNumAddBranch = "default_num_add_branch";
constexpr std::string_view kDefaultNumRemoveBomb = "default_num_remove_bomb";
constexpr std::string_view kDefaultNumRemoveCage = "default_num_remove_cage";
constexpr std::string_view kDefaultNumRemoveEgg = "default_num_remove_egg";
constexpr std::string_view kDefaultNumRemoveSleep = "default_num_remove_sleep";
constexpr std::string_view kDefaultNumRemoveJail = "default_num_remove_jail";
constexpr int kFreeTickitPvpDefault = 5;

constexpr float kMusicVolumeOn = 0.7f;

int RemoteInt(std::string_view key, int callSiteDefault) {
  const auto& remote = UseProfile::Links().remoteInt;
  return remote ? remote(key, callSiteDefault) : callSiteDefault;
}

// Nobody can be listening without a live bus, so a setter never makes one.
void Post(EventID id, int payload) {
  if (EventDispatcher* bus = EventDispatcher::Live()) bus->PostEvent(id, payload);
}

// All but the last four characters starred.
std::string Masked(std::string_view id) {
  std::string masked(id);
  const size_t shown = masked.size() > 4 ? 4 : 0;
  std::fill(masked.begin(), masked.end() - static_cast<std::ptrdiff_t>(shown), '*');
  return masked;
}

std::string& AuthCodeOfRun() {
  static std::string code;
  return code;
}

}  // namespace

UseProfile UseProfile::Current() { return UseProfile(engine::Engine::Current().prefs()); }

ProfileLinks& UseProfile::Links() {
  static ProfileLinks links;
  return links;
}

// --- Settings ---
// The switches reach the running engine's mixer and device; a profile read
// by a tool with no engine only stores them.

void UseProfile::SetOnSound(bool value) {
  prefs_.WriteBool(WriteMode::kVersioned, StringHelper::ONOFF_SOUND, value);
  if (engine::Engine::HasCurrent()) engine::Engine::Current().audio().SetSfxVolume(value ? 1.0f : 0.0f);
  prefs_.Save();
}

void UseProfile::SetOnMusic(bool value) {
  prefs_.WriteBool(WriteMode::kVersioned, StringHelper::ONOFF_MUSIC, value);
  if (engine::Engine::HasCurrent()) engine::Engine::Current().audio().SetMusicVolume(value ? kMusicVolumeOn : 0.0f);
  prefs_.Save();
}

void UseProfile::SetOnVibration(bool value) {
  prefs_.WriteBool(WriteMode::kVersioned, StringHelper::ONOFF_VIBRATION, value);
  if (engine::Engine::HasCurrent()) device::Device::Current().SetHapticsEnabled(value);
  prefs_.Save();
}

// --- Boosters ---

int UseProfile::ReadStock(std::string_view key, std::string_view remoteKey, int callSiteDefault) const {
  if (!prefs_.HasKey(key)) return RemoteInt(remoteKey, callSiteDefault);
  return ReadInt(key, RemoteInt(remoteKey, callSiteDefault));
}

int UseProfile::CurrentNumReturn() const { return ReadStock(StringHelper::CURRENT_NUM_RETURN, kDefaultNumReturn, 2); }
int UseProfile::CurrentNumAddBranch() const {
  return ReadStock(StringHelper::CURRENT_NUM_ADD_STAND, kDefaultNumAddBranch, 1);
}
int UseProfile::CurrentNumRemoveBomb() const {
  return ReadStock(StringHelper::CURRENT_NUM_REMOVE_BOMB, kDefaultNumRemoveBomb, 0);
}
int UseProfile::CurrentNumRemoveCage() const {
  return ReadStock(StringHelper::CURRENT_NUM_REMOVE_CAGE, kDefaultNumRemoveCage, 0);
}
int UseProfile::CurrentNumRemoveEgg() const {
  return ReadStock(StringHelper::CURRENT_NUM_REMOVE_EGG, kDefaultNumRemoveEgg, 0);
}
int UseProfile::CurrentNumRemoveSleep() const {
  return ReadStock(StringHelper::CURRENT_NUM_REMOVE_SLEEP, kDefaultNumRemoveSleep, 0);
}
int UseProfile::CurrentNumRemoveJail() const {
  return ReadStock(StringHelper::CURRENT_NUM_REMOVE_JAIL, kDefaultNumRemoveJail, 0);
}

// --- Skins ---
// Catalogue ids are not dense (the branch and theme ids share one numbering
// with gaps), so an id is checked against the catalogue's rows, not its size.

int UseProfile::CurrentBranchSkin() const {
  const int id = ReadInt(StringHelper::CURRENT_BRANCH_SKIN, 0);
  const auto& hasRow = Links().hasBranchSkin;
  if (id == 0 || !hasRow || hasRow(id)) return id;
  prefs_.Write(WriteMode::kVersioned, StringHelper::CURRENT_BRANCH_SKIN, 0);
  prefs_.Save();
  return 0;
}

int UseProfile::CurrentTheme() const {
  const int id = ReadInt(StringHelper::CURRENT_THEME, 0);
  const auto& hasRow = Links().hasTheme;
  if (id == 0 || !hasRow || hasRow(id)) return id;
  prefs_.Write(WriteMode::kVersioned, StringHelper::CURRENT_THEME, 0);
  prefs_.Save();
  return 0;
}

// --- Ads, revenue and analytics ---

void UseProfile::SetPreviousRevenueD0_D1(int value) {
  WriteInt(WriteMode::kRaw, StringHelper::PREVIOUS_REVENUE_D0, std::max(value, 0));
}

void UseProfile::SetRevenueD0_D1(float value) {
  WriteFloat(WriteMode::kRaw, StringHelper::REVENUE_D0, value > 0.0f ? value : 0.0f);
}

void UseProfile::SetPreviousRevenueD1(int value) {
  WriteInt(WriteMode::kRaw, StringHelper::PREVIOUS_REVENUE_D1, std::max(value, 0));
}

void UseProfile::SetRevenueD1(float value) {
  WriteFloat(WriteMode::kRaw, StringHelper::REVENUE_D1, value > 0.0f ? value : 0.0f);
}

void UseProfile::SetRetentionD(int value) {
  WriteInt(WriteMode::kVersioned, StringHelper::RETENT_TYPE, std::max(value, 0));
}

// --- Currencies ---

void UseProfile::SetCoin(int value) {
  const int previous = Coin();
  WriteInt(WriteMode::kRaw, StringHelper::COIN, std::max(value, 0));
  Post(EventID::CHANGE_COIN, previous);
}

void UseProfile::SetGem(int value) {
  const int previous = Gem();
  WriteInt(WriteMode::kRaw, StringHelper::GEM, std::max(value, 0));
  Post(EventID::CHANGE_GEM, previous);
}

// --- Account and online ---

void UseProfile::SetNamePlayer(std::string_view value) {
  prefs_.Write(WriteMode::kVersioned, StringHelper::FB_NAME, value);
  if (Links().displayName) Links().displayName(value);
  prefs_.Save();
}

void UseProfile::SetLinkedId(std::string_view value) {
  engine::Log::Info(engine::Log::Line("Linked Id: ", Masked(value)));
  WriteText(WriteMode::kVersioned, StringHelper::LINKED_ID, value);
}

// A code stored by an earlier build is spent already; it is erased on sight.
void UseProfile::EraseStoredAuthCode() const {
  if (!prefs_.HasKey(StringHelper::AUTH_CODE_GG)) return;
  prefs_.DeleteKey(StringHelper::AUTH_CODE_GG);
  prefs_.Save();
}

std::string UseProfile::AuthCodeGG() const {
  EraseStoredAuthCode();
  return AuthCodeOfRun();
}

void UseProfile::SetAuthCodeGG(std::string_view value) {
  AuthCodeOfRun() = std::string(value);
  EraseStoredAuthCode();
}

device::DateTime UseProfile::LastTimePlayFab() const {
  return ReadInvariantDate(prefs_, StringHelper::LAST_TIME_PLAYFAB, device::DateTime::MinValue(), DateParse::kStrict);
}

device::DateTime UseProfile::LastTimeSyncName() const {
  return device::ToUniversalTime(ReadInvariantDate(prefs_, StringHelper::LAST_TIME_SYNC_NAME,
                                                   device::DateTime::MinValue(), DateParse::kLenient));
}

// --- Duel ---

void UseProfile::SetFreeTickitPVP1(int value) {
  WriteInt(WriteMode::kVersioned, StringHelper::FREE_TICKIT, value);
  if (Links().freeTicketCountDown) {
    Links().freeTicketCountDown(FreeTickitPVP1() < RemoteInt(StringHelper::FREE_TICKIT_PVP, kFreeTickitPvpDefault));
  }
}

// --- Home decoration and pet birds ---

void UseProfile::SetBirdHappyScore(int value) {
  WriteInt(WriteMode::kVersioned, StringHelper::BIRD_HAPPY_SCORE, value);
  Post(EventID::CHANGE_SCORE_HAPPY, value);
}

device::DateTime UseProfile::LastTimeResetBirdCare() const {
  return ReadInvariantDate(prefs_, StringHelper::LAST_TIME_RESET_BIRDCARE, device::DateTime::MinValue(),
                           DateParse::kStrict);
}

device::DateTime UseProfile::LastTimePopupNotification() const {
  return ReadInvariantDate(prefs_, StringHelper::LAST_TIME_POPUP_NOTIFICATION, clock().DeviceNow().AddDays(-100),
                           DateParse::kLenient);
}

// --- Quests, achievements and bonus rewards ---

device::DateTime UseProfile::LastTimeBonusRewardLevel() const {
  return ReadInvariantDate(prefs_, StringHelper::LAST_TIME_BONUS_REWARD_LEVEL, clock().DeviceNow().AddDays(-100),
                           DateParse::kLenient);
}

device::DateTime UseProfile::LastTimeBonusRewardNoMoney() const {
  return ReadInvariantDate(prefs_, StringHelper::LAST_TIME_BONUS_REWARD_NO_MONEY,
                           clock().DeviceNow().AddDays(-100), DateParse::kLenient);
}

// --- Store access ---

device::DateTime UseProfile::ReadTick(std::string_view key, int daysBack, WriteMode mode) const {
  return ReadTickDate(prefs_, key, daysBack, mode, clock());
}

void UseProfile::WriteInt(WriteMode mode, std::string_view key, int value) {
  prefs_.Write(mode, key, value);
  prefs_.Save();
}

void UseProfile::WriteBool(WriteMode mode, std::string_view key, bool value) {
  prefs_.WriteBool(mode, key, value);
  prefs_.Save();
}

void UseProfile::WriteFloat(WriteMode mode, std::string_view key, float value) {
  prefs_.Write(mode, key, value);
  prefs_.Save();
}

void UseProfile::WriteText(WriteMode mode, std::string_view key, std::string_view value) {
  prefs_.Write(mode, key, value);
  prefs_.Save();
}

void UseProfile::WriteTick(WriteMode mode, std::string_view key, const device::DateTime& value) {
  WriteTickDate(prefs_, key, value, mode);
  prefs_.Save();
}

void UseProfile::WriteInvariant(WriteMode mode, std::string_view key, const device::DateTime& value) {
  WriteInvariantDate(prefs_, key, value, mode);
  prefs_.Save();
}

}  // namespace shell
