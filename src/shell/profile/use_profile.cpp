#include "shell/profile/use_profile.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/device/device.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/run_state.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"

namespace shell {
namespace {

// The remote default of the duel's free tickets.
constexpr int kFreeTickitPvpDefault = 5;

constexpr float kMusicVolumeOn = 0.7f;

int RemoteInt(std::string_view key, int callSiteDefault) {
  const auto& remote = UseProfile::Links().remoteInt;
  return remote ? remote(key, callSiteDefault) : callSiteDefault;
}

// A side effect whose service has not linked itself yet: said once per
// link, so a wiring that never happens shows in the log instead of passing
// in silence.
void ReportUnwired(std::string_view link, std::string_view effect) {
  if (!UseProfile::Links().reportedUnwired.emplace(link).second) return;
  engine::Log::Warning(engine::Log::Line("Profile: nothing is linked to ", link, ", so ", effect));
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

// What the profile keeps of a run, beside the store.
struct ProfileRun {
  ProfileLinks links;
  int numberOfAdsInPlay = 0;
  bool isChoicePrivacy = true;
  bool gdprContentValue = true;
  bool showBannerNotification = true;
  std::string authCode;
};

ProfileRun& Run() { return engine::RunState<ProfileRun>(); }

std::string& AuthCodeOfRun() { return Run().authCode; }

}  // namespace

UseProfile UseProfile::Current() { return UseProfile(engine::Engine::Current().prefs()); }

ProfileLinks& UseProfile::Links() { return Run().links; }
int& UseProfile::NumberOfAdsInPlay() { return Run().numberOfAdsInPlay; }
bool& UseProfile::IsChoicePrivacy() { return Run().isChoicePrivacy; }
bool& UseProfile::GDPRContentValue() { return Run().gdprContentValue; }
bool& UseProfile::ShowBannerNotification() { return Run().showBannerNotification; }

// --- Settings ---
// The switches reach the running engine's mixer and device; a profile read
// by a tool with no engine only stores them.

void UseProfile::SetOnSound(bool value) {
  prefs_.WriteBool(ProfileKeys::OnSound.mode, ProfileKeys::OnSound.key, value);
  if (engine::Engine::HasCurrent()) engine::Engine::Current().audio().SetSfxVolume(value ? 1.0f : 0.0f);
  prefs_.Save();
}

void UseProfile::SetOnMusic(bool value) {
  prefs_.WriteBool(ProfileKeys::OnMusic.mode, ProfileKeys::OnMusic.key, value);
  if (engine::Engine::HasCurrent()) engine::Engine::Current().audio().SetMusicVolume(value ? kMusicVolumeOn : 0.0f);
  prefs_.Save();
}

void UseProfile::SetOnVibration(bool value) {
  prefs_.WriteBool(ProfileKeys::OnVibration.mode, ProfileKeys::OnVibration.key, value);
  if (engine::Engine::HasCurrent()) device::Device::Current().SetHapticsEnabled(value);
  prefs_.Save();
}

// --- Skins ---
// Catalogue ids are not dense (the branch and theme ids share one numbering
// with gaps), so an id is checked against the catalogue's rows, not its size.

namespace {

// The stored skin id under `row`, put back to 0 when the catalogue has no
// row for it (once the catalogue is linked).
int BoundedSkinId(VersionedPrefs& prefs, const IntKey& row, const std::function<bool(int id)>& hasRow) {
  const int id = prefs.GetInt(row.key, row.fallback);
  if (id == 0 || !hasRow || hasRow(id)) return id;
  prefs.Write(row.mode, row.key, 0);
  prefs.Save();
  return 0;
}

}  // namespace

int UseProfile::CurrentBranchSkin() const {
  return BoundedSkinId(prefs_, ProfileKeys::CurrentBranchSkin, Links().hasBranchSkin);
}

int UseProfile::CurrentTheme() const { return BoundedSkinId(prefs_, ProfileKeys::CurrentTheme, Links().hasTheme); }

// --- Ads, revenue and analytics ---

void UseProfile::SetPreviousRevenueD0_D1(int value) {
  Write(ProfileKeys::PreviousRevenueD0_D1, std::max(value, 0));
}

void UseProfile::SetRevenueD0_D1(float value) {
  Write(ProfileKeys::RevenueD0_D1, value > 0.0f ? value : 0.0f);
}

void UseProfile::SetPreviousRevenueD1(int value) {
  Write(ProfileKeys::PreviousRevenueD1, std::max(value, 0));
}

void UseProfile::SetRevenueD1(float value) {
  Write(ProfileKeys::RevenueD1, value > 0.0f ? value : 0.0f);
}

void UseProfile::SetRetentionD(int value) {
  Write(ProfileKeys::RetentionD, std::max(value, 0));
}

// --- Currencies ---

void UseProfile::SetCoin(int value) {
  const int previous = Coin();
  Write(ProfileKeys::Coin, std::max(value, 0));
  Post(EventID::CHANGE_COIN, previous);
}

void UseProfile::SetGem(int value) {
  const int previous = Gem();
  Write(ProfileKeys::Gem, std::max(value, 0));
  Post(EventID::CHANGE_GEM, previous);
}

// --- Account and online ---

void UseProfile::SetNamePlayer(std::string_view value) {
  prefs_.Write(ProfileKeys::NamePlayer.mode, ProfileKeys::NamePlayer.key, value);
  if (Links().displayName) {
    Links().displayName(value);
  } else {
    ReportUnwired("displayName", "the new display name is not sent to the backend");
  }
  prefs_.Save();
}

void UseProfile::SetLinkedId(std::string_view value) {
  engine::Log::Info(engine::Log::Line("Linked Id: ", Masked(value)));
  Write(ProfileKeys::LinkedId, value);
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

device::DateTime UseProfile::LastTimeSyncName() const {
  return device::ToUniversalTime(Read(ProfileKeys::LastTimeSyncName));
}

// --- Duel ---

void UseProfile::SetFreeTickitPVP1(int value) {
  Write(ProfileKeys::FreeTickitPVP1, value);
  if (Links().freeTicketCountDown) {
    Links().freeTicketCountDown(FreeTickitPVP1() < RemoteInt(StringHelper::FREE_TICKIT_PVP, kFreeTickitPvpDefault));
  } else {
    ReportUnwired("freeTicketCountDown", "the duel lobby's free-ticket countdown is not updated");
  }
}

// --- Home decoration and pet birds ---

void UseProfile::SetBirdHappyScore(int value) {
  Write(ProfileKeys::BirdHappyScore, value);
  Post(EventID::CHANGE_SCORE_HAPPY, value);
}

// --- Store access ---

int UseProfile::Read(const StockKey& row) const {
  const auto remoteDefault = [&] { return RemoteInt(row.remoteKey, row.fallback); };
  if (!prefs_.HasKey(row.key)) return remoteDefault();
  return prefs_.GetInt(row.key, remoteDefault());
}

device::DateTime UseProfile::Read(const TickKey& row) const {
  return ReadTickDate(prefs_, row.key, row.daysBack, row.mode, clock());
}

device::DateTime UseProfile::Read(const InvariantKey& row) const {
  const device::DateTime fallback =
      row.deviceDaysBack ? clock().DeviceNow().AddDays(-*row.deviceDaysBack) : device::DateTime::MinValue();
  return ReadInvariantDate(prefs_, row.key, fallback, row.parse);
}

void UseProfile::Write(const IntKey& row, int value) {
  prefs_.Write(row.mode, row.key, value);
  prefs_.Save();
}

void UseProfile::SetTrackingAnswer(bool accepted) {
  prefs_.WriteBool(ProfileKeys::IsTrackedPremission.mode, ProfileKeys::IsTrackedPremission.key, true);
  prefs_.WriteBool(ProfileKeys::IsAcceptTracker.mode, ProfileKeys::IsAcceptTracker.key, accepted);
  prefs_.Save();
}

void UseProfile::Write(const BoolKey& row, bool value) {
  prefs_.WriteBool(row.mode, row.key, value);
  prefs_.Save();
}

void UseProfile::Write(const FloatKey& row, float value) {
  prefs_.Write(row.mode, row.key, value);
  prefs_.Save();
}

void UseProfile::Write(const TextKey& row, std::string_view value) {
  prefs_.Write(row.mode, row.key, value);
  prefs_.Save();
}

void UseProfile::Write(const StockKey& row, int value) {
  prefs_.Write(row.mode, row.key, value);
  prefs_.Save();
}

void UseProfile::Write(const TickKey& row, const device::DateTime& value) {
  WriteTickDate(prefs_, row.key, value, row.mode);
  prefs_.Save();
}

void UseProfile::Write(const InvariantKey& row, const device::DateTime& value) {
  WriteInvariantDate(prefs_, row.key, value, row.mode);
  prefs_.Save();
}

}  // namespace shell
