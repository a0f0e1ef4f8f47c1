/*
 * Decides whether duels are open and takes a tap on the duel entry through its checks to the
 * lobby. A tap makes one Attempt, shared by the callbacks: login and title configuration if
 * needed, then CheckNewDay for the server's time and the day's tickets, then Enter. Any step can
 * end in Fail instead, and the attempt's failed flag lets only the first of the two outcomes act.
 * Apart from that, Init settles a match left unfinished, and CheckEventActive resets the ladder
 * when the season version rises. Tickets, markers and season state live in the preferences.
 */
#include "pvp/ranking/pvp_config_controller.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "online/login_controller.h"
#include "online/n_connection.h"
#include "online/player_data.h"
#include "online/user_segment_config.h"
#include "platform/cloud/cloud_client.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"
#include "pvp/match/duel_score.h"
#include "pvp/ranking/rank_controller.h"
#include "shell/localization/localization.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/waiting_box.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {

namespace {
const PvPConfigFireBase kDefaultRecord{1, 10, true};

// Whole days by integer division, so two times one second apart on either side of midnight fall on
// different days, while 00:00 and 23:59 of one date give the same number.
int64_t DayOf(const device::DateTime& t) { return t.ticks() / device::DateTime::kTicksPerDay; }

// The main cloud record the login reconciled; only it may be pushed.
std::shared_ptr<online::PlayerData> MainRecord() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Shared<online::PlayerData>() : nullptr;
}
}  // namespace

// One tap on the duel entry: its failure runs once, and once failed, late
// answers change nothing.
struct PvPConfigController::Attempt {
  std::function<void()> onSuccess;
  // Set by Fail and by Enter alike, so it means the attempt is over, whichever way it ended.
  bool failed = false;
  bool loggedIn = false;
  bool configLoaded = false;
  // Set once login and configuration are both in, so a repeated callback cannot start CheckNewDay
  // a second time.
  bool waiting = false;
};

PvPConfigController* PvPConfigController::Instance() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<PvPConfigController>() : nullptr;
}

void PvPConfigController::OnCreated() {
  // The values cached by the last run are readable before the first scene,
  // so a screen asking before the first campaign start gets a sound answer.
  HandleConfigFireBase();
}

void PvPConfigController::OnFrame() {
  // The test comes before the subtraction, so the value ends slightly below zero and stays there:
  // 0.01 less a 0.016 frame gives -0.006, and the next frame leaves it alone. The initial -1 never
  // counts down.
  if (timeCoolDownFreeTicket >= 0) timeCoolDownFreeTicket -= engine().time().unscaledDeltaTime();
}

void PvPConfigController::Init() {
  HandleConfigFireBase();
  CheckForceLeaveRoom();
}

void PvPConfigController::HandleConfigFireBase() {
  // The default goes in first and stays in force when the remote value is absent or unreadable.
  PvPConfigFireBase record = kDefaultRecord;
  shell::RemoteConfigController::GetJsonConfig(kRemoteKey, record);
  pvpConfigFireBase = record;
  if (record.version_except == Version_Except && record.on_Off_PVP1) {
    wasOpenPvP = true;
    levelUnlock = record.level_Unlock;
  } else {
    // levelUnlock is left as it was, so it says nothing about whether duels are open.
    wasOpenPvP = false;
  }
}

void PvPConfigController::CheckForceLeaveRoom() {
  shell::VersionedPrefs prefs(engine().prefs());
  // An empty marker means no match was left open, so an ordinary start changes nothing.
  if (prefs.GetString(kCurrentRoomKey).empty()) return;
  shell::UseProfile profile = shell::UseProfile::Current();
  engine::Log::Info(engine::Log::Line("Old PVP: ", profile.ScorePvP()));
  {
    // The marker goes with the loss it stands for, in one commit: a crash in
    // between neither loses the loss nor applies it twice.
    engine::Prefs::Group together(engine().prefs());
    prefs.SetString(kCurrentRoomKey, "");
    ApplyDuelLoss();
  }
  prefs.Save();
  // The profile is fetched again so that the log shows the score after the loss.
  engine::Log::Info(engine::Log::Line("New PVP: ", shell::UseProfile::Current().ScorePvP()));
}

PVP1Config PvPConfigController::playfabConfig() const {
  // online::PVP1Config and this PVP1Config are separate types with the same name, so the fields
  // are copied one by one; a field added to both has to be added here too.
  PVP1Config season;
  if (const std::optional<online::ConfigGamePlayFab>& title = online::UserSegmentConfig::configPlayFab()) {
    const online::PVP1Config& loaded = title->PVP1Config;
    season.version = loaded.version;
    season.time_start = loaded.time_start;
    season.timeEnd = loaded.timeEnd;
    season.min_level = loaded.min_level;
    season.timeEndSeason = loaded.timeEndSeason;
    season.clampRewardPvP = loaded.clampRewardPvP;
  }
  return season;
}

int PvPConfigController::Version() const { return engine().prefs().GetInt(kVersionKey, 0); }

void PvPConfigController::SetVersion(int version) {
  engine().prefs().SetInt(kVersionKey, version);
  engine().prefs().Save();
}

void PvPConfigController::CheckEventActive() {
  const PVP1Config config = playfabConfig();
  // Only a higher version resets: with 2 stored, a title version of 3 resets once and stores 3,
  // while the empty record's version 0 never does. The version is stored after the reset, so a run
  // cut off in between repeats the reset instead of skipping it.
  if (Version() < config.version) {
    ResetData();
    SetVersion(config.version);
  }
  engine().prefs().SetInt(kSeasonEndedPopupKey, config.clampRewardPvP ? 1 : 0);
  engine().prefs().Save();
}

void PvPConfigController::ResetData() {
  engine::Prefs& store = engine().prefs();
  {
    // Score, claimed reward and best rank are grouped so that no mix of the old and the new season
    // is stored.
    engine::Prefs::Group together(store);
    shell::UseProfile::Current().SetScorePvP(0);
    store.SetInt(kClaimedSeasonRewardKey, 0);
    store.SetInt(RankController::kMaxRankKey, 0);
  }
  store.Save();
  // The new score is posted and the cloud record saved only after the local reset is in the
  // preferences.
  PostDuelScore(0);
  if (std::shared_ptr<online::PlayerData> record = MainRecord()) {
    record->SaveData(nullptr, nullptr, /*isFromDisk=*/true, /*isForce=*/false);
  }
  engine::Log::Info("ResetData");
}

void PvPConfigController::HandleOnClickPvP(std::function<void()> onSuccess, std::function<void()> /*callBackError*/) {
  // Shared ownership keeps the attempt alive for as long as a callback still holds it, even after
  // this method has returned.
  auto attempt = std::make_shared<Attempt>();
  attempt->onSuccess = std::move(onSuccess);
  if (shell::WaitingBox* overlay = shell::WaitingBox::Setup(engine())) {
    // The timeout goes through Fail like other errors. If it fires after Enter, the flag is
    // already set and it does nothing.
    overlay->ShowWaitingFor(kEntryTimeout, [this, attempt] { Fail(attempt); });
  }
  // When already logged in, only a configuration not yet loaded has to be awaited.
  if (online::LoginController::IsConnected()) {
    if (online::UserSegmentConfig::isLoadedConfig()) {
      CheckNewDay(attempt);
    } else {
      online::UserSegmentConfig::LoadPlayFabConfig([this, attempt] { CheckNewDay(attempt); },
                                                   [this, attempt] { Fail(attempt); });
    }
    return;
  }
  engine::Log::Error("Retry PlayFab");
  shell::GameController* root = shell::GameController::Instance();
  online::LoginController* login = root ? root->services.Find<online::LoginController>() : nullptr;
  if (!login) {
    Fail(attempt);
    return;
  }
  // Login and configuration may finish in either order: the first to arrive finds the other flag
  // still false and returns, and the second goes on to CheckNewDay.
  auto bothDone = [this, attempt] {
    if (attempt->failed || !attempt->loggedIn || !attempt->configLoaded || attempt->waiting) return;
    attempt->waiting = true;  // once
    CheckNewDay(attempt);
  };
  login->ReLoginPlayFab(
      [attempt, bothDone] {
        attempt->loggedIn = true;
        bothDone();
      },
      [this, attempt] { Fail(attempt); },
      [attempt, bothDone] {
        attempt->configLoaded = true;
        bothDone();
      });
}

void PvPConfigController::CheckNewDay(const std::shared_ptr<Attempt>& attempt) {
  if (attempt->failed) return;
  engine::Engine* e = &engine();
  cloud::CloudClient::Of(*e).GetTime(
      [this, attempt](const cloud::GetTimeResult& result) {
        // Tested again because the overlay may have timed out while the time request was under
        // way; a late answer must not grant tickets.
        if (attempt->failed) return;
        const device::DateTime now = device::DateTime::FromSystem(result.time);
        shell::UseProfile profile = shell::UseProfile::Current();
        const device::DateTime last = profile.LastTimePlayFab();
        const int64_t today = DayOf(now);
        engine::Log::Info(engine::Log::Line("Time Now: ", today, "\nTime Last: ", DayOf(last),
                                            "\nTime Diff: ", today - DayOf(last)));
        // The start of the next day in ticks. At 22:00:00 the difference is 7200 seconds; the
        // integer division drops any part of a second.
        const int64_t nextMidnight = (today + 1) * device::DateTime::kTicksPerDay;
        timeCoolDownFreeTicket =
            static_cast<float>((nextMidnight - now.ticks()) / device::DateTime::kTicksPerSecond);
        // On the same server day the tickets are left as they are, so entering again does not
        // refill them.
        if (today == DayOf(last)) {
          Enter(attempt);
          return;
        }
        {
          // The tickets and the day they belong to are stored together; the date on its own would
          // lose the refill, and the tickets on their own would allow a second one.
          engine::Prefs::Group together(engine().prefs());
          // Set, not added: a new day gives exactly the day's tickets.
          profile.SetFreeTickitPVP1(
              shell::RemoteConfigController::GetIntConfig(kFreeTicketKey, kDefaultFreeTickets));
          profile.SetLastTimePlayFab(now);
        }
        engine().prefs().Save();
        std::shared_ptr<online::PlayerData> record = MainRecord();
        if (!record) {
          Fail(attempt);
          return;
        }
        record->InitData();
        online::NConnection::UpdateDataTableBackground(
            record, [this, attempt](const cloud::UpdateUserDataResult&) { Enter(attempt); },
            [this, attempt](const cloud::CloudError& error) {
              engine::Log::Error(engine::Log::Line("Push failed: ", static_cast<int>(error.code)));
              Fail(attempt);
            },
            5, /*isForce=*/false);
      },
      [this, attempt](const cloud::CloudError& error) {
        engine::Log::Error(engine::Log::Line("Get Time Error: ", static_cast<int>(error.code)));
        Fail(attempt);
      });
}

void PvPConfigController::Enter(const std::shared_ptr<Attempt>& attempt) {
  if (attempt->failed) return;
  attempt->failed = true;  // nothing of this attempt runs again
  // Hidden before the scene test, so the overlay also goes away when the build has no lobby.
  if (shell::WaitingBox* overlay = shell::WaitingBox::Setup(engine())) overlay->HideWaiting();
  if (!engine().scenes().Has(shell::SceneName::HOME_SCENE_PVP)) {
    engine::Log::Warning(engine::Log::Line("The duel lobby \"", shell::SceneName::HOME_SCENE_PVP,
                                           "\" is not in this build"));
    return;
  }
  if (attempt->onSuccess) attempt->onSuccess();
  if (shell::GameController* root = shell::GameController::Instance()) {
    root->LoadScene(shell::SceneName::HOME_SCENE_PVP);
  }
  // The title configuration is loaded by now, since both ways into CheckNewDay wait for it, so the
  // season version compared here is the title's.
  CheckEventActive();
}

void PvPConfigController::Fail(const std::shared_ptr<Attempt>& attempt) {
  // The first failure shows the message; a later one, such as the timeout after a login error,
  // returns here.
  if (attempt->failed) return;
  attempt->failed = true;
  if (shell::WaitingBox* overlay = shell::WaitingBox::Setup(engine())) overlay->HideWaiting();
  if (shell::ConfirmBox* box = shell::ConfirmBox::Setup()) {
    box->AddMessageYes(shell::LocalizedText("s_notification_lower"), shell::LocalizedText("s_cant_connect"), nullptr);
  }
}

}  // namespace pvp
