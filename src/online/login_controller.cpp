#include "online/login_controller.h"

#include <memory>
#include <utility>

#include "online/home_decor_player_data.h"
#include "online/n_connection.h"
#include "online/n_socket.h"
#include "online/n_utils.h"
#include "online/player_data.h"
#include "online/root_records.h"
#include "online/user_segment_config.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/core/random.h"
#include "platform/engine/timing/routine.h"
#include "shell/core/event_dispatcher.h"
#include "shell/core/event_id.h"
#include "shell/core/helper.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace online {
namespace {

using engine::Log;

struct LoginState {
  explicit LoginState(engine::Engine&) {}
  bool connected = false;
  // SaveName is writing the profile name and sends it itself.
  bool savingName = false;
};

LoginState& State() { return engine::Engine::Current().Extension<LoginState>(); }

void RunAll(std::vector<LoginController::Action> actions) {
  for (auto& action : actions) {
    if (action) action();
  }
}

cloud::CloudClient& Client() { return cloud::CloudClient::Of(engine::Engine::Current()); }

// Where the `count`-th character from the end of a UTF-8 text starts (0 for
// a shorter text), so that what goes in there never splits a character.
size_t CharactersFromEnd(std::string_view text, size_t count) {
  size_t at = text.size();
  while (count > 0 && at > 0) {
    --at;
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) --count;
  }
  return at;
}

int PullBit(NDataTable table) { return 1 << static_cast<int>(table); }

// A fresh profile (see UseProfile::CloudPullPending) takes a cloud record
// whatever the comparison says: it has nothing the player could lose.
bool MustTakeCloud(NDataTable table) {
  return (shell::UseProfile::Current().CloudPullPending() & PullBit(table)) != 0;
}

void TakenFromCloud(NDataTable table) {
  shell::UseProfile profile = shell::UseProfile::Current();
  const int pending = profile.CloudPullPending();
  if (pending & PullBit(table)) profile.SetCloudPullPending(pending & ~PullBit(table));
}

// The downloaded record and the end of the profile's wait for it commit
// together.
template <typename Record>
void ApplyFromCloud(Record& local, const Record& cloudRecord) {
  engine::Prefs::Group together(engine::Engine::Current().prefs());
  local.SetDataSync(cloudRecord);
  TakenFromCloud(local.table());
}

engine::Routine WaitUntilThen(std::function<bool()> ready, std::function<void()> done) {
  co_await engine::WaitUntil{std::move(ready)};
  done();
}

}  // namespace

LoginLinks& LoginLinks::Of(engine::Engine& engine) {
  struct Slot {
    explicit Slot(engine::Engine&) {}
    LoginLinks links;
  };
  return engine.Extension<Slot>().links;
}

LoginController* LoginController::Find() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<LoginController>() : nullptr;
}

bool LoginController::IsConnected() { return State().connected; }

bool LoginController::isSyncingData() {
  auto main = MainRecord();
  auto home = HomeRecord();
  return main && home && main->isSyncData && home->isSyncData;
}

std::string LoginController::GetLastFiveCharOfId(std::string_view id) {
  if (id.empty()) return "00000";
  std::string out;
  for (size_t i = 0; i < 5 && i < id.size(); ++i) out += id[id.size() - 1 - i];
  return out;
}

void LoginController::SendDisplayName(std::string_view name, Action onFail) {
  cloud::CloudClient& client = Client();
  if (name.empty() || !client.isLoggedIn()) return;
  cloud::UpdateUserTitleDisplayNameRequest request;
  request.displayName = std::string(name);
  client.UpdateUserTitleDisplayName(request, nullptr, [onFail = std::move(onFail)](const cloud::CloudError& error) {
    Log::Warning(Log::Line("Update display name failed: ", cloud::ErrorCodeName(error.code)));
    if (onFail) onFail();
  });
}

void LoginController::SaveName(std::string_view name, Action onFail) {
  shell::UseProfile profile = shell::UseProfile::Current();
  if (!name.empty()) {
    LoginState& state = State();
    state.savingName = true;
    profile.SetNamePlayer(name);
    state.savingName = false;
  }
  SendDisplayName(profile.NamePlayer(), std::move(onFail));
}

void LoginController::Init() {
  // The profile's name setter sends every new name on.
  shell::UseProfile::Links().displayName = [](std::string_view name) {
    if (!State().savingName) SendDisplayName(name);
  };
  _isTryLogin = false;
  if (auto main = MainRecord()) main->isSyncData = false;
  if (auto home = HomeRecord()) home->isSyncData = false;
  LoginPlayFab(nullptr, nullptr);
}

void LoginController::LoginPlayFab(Action onLoginSuccess, Action onError) {
  Attempt(NUtils::GetDeviceId(), true, std::move(onLoginSuccess), std::move(onError), nullptr);
}

void LoginController::LoginPlayFab(std::string customID, Action onLoginSuccess, Action onError) {
  // A login under way for another account: this one waits for it, rather
  // than joining a login that ends in the wrong account.
  if (_isTryLogin && customID != customId_) {
    waiting_.push_back(Request{std::move(customID), std::move(onLoginSuccess), std::move(onError)});
    return;
  }
  Attempt(std::move(customID), false, std::move(onLoginSuccess), std::move(onError), nullptr);
}

void LoginController::ReLoginPlayFab(Action onLoginSuccess, Action errorAction, Action onLoadConfigDone) {
  Attempt(NUtils::GetDeviceId(), false, std::move(onLoginSuccess), std::move(errorAction),
          std::move(onLoadConfigDone));
}

void LoginController::Attempt(std::string customId, bool reportErrors, Action onLoginSuccess, Action onError,
                              Action onConfig) {
  _onLoginSuccess.push_back(std::move(onLoginSuccess));
  _onLoginFail.push_back(std::move(onError));
  _onLoadConfigDone.push_back(std::move(onConfig));
  if (_isTryLogin) return;  // joins the login under way
  _isTryLogin = true;
  customId_ = std::move(customId);
  reportErrors_ = reportErrors;
  redirected_ = false;
  completed_ = false;
  SendLogin();
}

void LoginController::StartNextWaiting() {
  if (_isTryLogin || waiting_.empty()) return;
  Request next = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  LoginPlayFab(std::move(next.customId), std::move(next.onLoginSuccess), std::move(next.onError));
}

void LoginController::SendLogin() {
  cloud::LoginWithCustomIdRequest request;
  request.customId = customId_;
  request.createAccount = true;
  const int attempt = ++attempt_;
  auto self = RefAs<LoginController>();
  Client().LoginWithCustomId(
      request,
      [self, attempt](const cloud::LoginResult& result) {
        LoginController* live = self.get();
        if (live && live->Current(attempt)) live->LoginSuccess(result);
      },
      [self, attempt](const cloud::CloudError& error) {
        LoginController* live = self.get();
        if (!live || !live->Current(attempt)) return;
        if (live->reportErrors_) live->RegisterError(error);
        live->FailAttempt();
      });
}

void LoginController::FailAttempt() {
  syncWait_.Stop();
  // Answers still under way belong to the attempt that failed.
  ++attempt_;
  _isTryLogin = false;
  _onLoginSuccess.clear();
  _onLoadConfigDone.clear();
  RunAll(std::exchange(_onLoginFail, {}));
  StartNextWaiting();
}

void LoginController::ConfigFailed() {
  // The requests so far hear of the failure, and only of it; the records
  // go on settling for the next request.
  _isTryLogin = false;
  _onLoginSuccess.clear();
  _onLoadConfigDone.clear();
  RunAll(std::exchange(_onLoginFail, {}));
  StartNextWaiting();
}

void LoginController::RegisterError(const cloud::CloudError& error) {
  Log::Warning(Log::Line("Backend login failed: ", cloud::ErrorCodeName(error.code), " ", error.message));
}

void LoginController::LoginSuccess(const cloud::LoginResult& result) {
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetPlayFabId(result.playerId);
  notedId_ = NUtils::GetDeviceId();
  if (profile.NamePlayer().empty()) profile.SetNamePlayer("Bird#" + GetLastFiveCharOfId(result.playerId));
  State().connected = true;

  const int attempt = attempt_;
  auto self = RefAs<LoginController>();
  configAnswered_ = false;
  UserSegmentConfig::LoadPlayFabConfig(
      [self, attempt] {
        LoginController* live = self.get();
        if (!live || !live->Current(attempt)) return;
        live->configAnswered_ = true;
        RunAll(std::exchange(live->_onLoadConfigDone, {}));
      },
      [self, attempt] {
        LoginController* live = self.get();
        if (!live || !live->Current(attempt)) return;
        live->configAnswered_ = true;
        live->ConfigFailed();
      });

  if (profile.FlagLink().empty()) shell::Helper::GetCountryByIP();

  if (result.newlyCreated) {
    NewAccount(result.playerId);
  } else {
    ReadRecords(result.playerId);
  }
  // Done once both records are settled and the title configuration has
  // answered, so that every request hears its outcome after both.
  syncWait_ = StartRoutine(WaitUntilThen(
      [self] {
        LoginController* live = self.get();
        return live && live->configAnswered_ && isSyncingData();
      },
      [self, attempt] {
        LoginController* live = self.get();
        if (live && live->attempt_ == attempt) live->LoginSuccessHandle();
      }));
}

void LoginController::ReadRecords(const std::string& playerId) {
  const int attempt = attempt_;
  auto self = RefAs<LoginController>();
  // A read that fails, or answers a record this build cannot read, ends the
  // attempt as failed: nothing waits for a record that will not come, the
  // cloud copy stays as it is, and the next request logs in and reads again.
  auto failed = [self, attempt](const cloud::CloudError& error) {
    Log::Warning(Log::Line("Reading a cloud record failed: ", cloud::ErrorCodeName(error.code), " ", error.message));
    LoginController* live = self.get();
    if (live && live->attempt_ == attempt) live->FailAttempt();
  };
  auto main = MainRecord();
  if (main && !main->isSyncData) {
    NConnection::GetData(
        playerId,
        [self, attempt](std::optional<PlayerData> record) {
          LoginController* live = self.get();
          if (live && live->attempt_ == attempt) live->SettlePlayerData(std::move(record));
        },
        failed);
  }
  auto home = HomeRecord();
  if (home && !home->isSyncData) {
    NConnection::GetDataHomeDecor(
        playerId,
        [self, attempt](std::optional<HomeDecorPlayerData> record) {
          LoginController* live = self.get();
          if (live && live->attempt_ == attempt) live->SettleHomeDecor(std::move(record));
        },
        failed);
  }
}

void LoginController::SettlePlayerData(std::optional<PlayerData> cloudRecord) {
  auto main = MainRecord();
  if (!main || main->isSyncData) return;
  if (!cloudRecord) {
    TakenFromCloud(NDataTable::PlayerData);
    main->SaveData(nullptr, nullptr, true, true);
    main->isSyncData = true;
    return;
  }
  if (cloudRecord->linkedId != notedId_ && !cloudRecord->linkedId.empty() && !redirected_) {
    // The account's own record says this device belongs to another account:
    // move there, once per login. The login stays under way and settles
    // both records anew under that account (the home record too: what was
    // settled under the account being left is not the new account's).
    redirected_ = true;
    State().connected = false;
    shell::UseProfile::Current().SetLinkedId(cloudRecord->linkedId);
    customId_ = cloudRecord->linkedId;
    if (auto home = HomeRecord()) home->isSyncData = false;
    syncWait_.Stop();
    SendLogin();
    return;
  }
  if (!MustTakeCloud(NDataTable::PlayerData) && PlayerData::IsLocalDataNew(*cloudRecord)) {
    main->SaveData(nullptr, nullptr, true, true);
  } else {
    ApplyFromCloud(*main, *cloudRecord);
    if (shell::GameController* root = shell::GameController::Instance()) {
      root->LoadScene(shell::SceneName::GAME_PLAY);
    }
  }
  main->isSyncData = true;
}

void LoginController::SettleHomeDecor(std::optional<HomeDecorPlayerData> cloudRecord) {
  auto home = HomeRecord();
  if (!home || home->isSyncData) return;
  if (!cloudRecord) {
    TakenFromCloud(NDataTable::HomeDecorPlayerData);
    home->SaveData(nullptr, nullptr, true, true);
    home->isSyncData = true;
    return;
  }
  if (!MustTakeCloud(NDataTable::HomeDecorPlayerData) && HomeDecorPlayerData::IsLocalDataNew(*cloudRecord)) {
    home->SaveData(nullptr, nullptr, true, true);
  } else {
    ApplyFromCloud(*home, *cloudRecord);
  }
  home->isSyncData = true;
}

void LoginController::NewAccount(const std::string& playerId) {
  std::string name = shell::UseProfile::Current().NamePlayer();
  if (name.empty()) name = "Bird#" + GetLastFiveCharOfId(playerId);
  // Five characters before the end, or at the start of a shorter name.
  name.insert(CharactersFromEnd(name, 5), 1, static_cast<char>('0' + engine::Random::Range(0, 9)));
  SaveName(name);
  // A new account has no copy in the cloud that this profile could miss.
  TakenFromCloud(NDataTable::PlayerData);
  TakenFromCloud(NDataTable::HomeDecorPlayerData);
  // Both pushes share one done step, which acts on the first report, a
  // failure too: the records count as reconciled and the wait completes.
  auto done = std::make_shared<bool>(false);
  auto self = RefAs<LoginController>();
  const int attempt = attempt_;
  auto step = [done, self, attempt] {
    if (*done) return;
    LoginController* live = self.get();
    if (!live || live->attempt_ != attempt) return;
    *done = true;
    if (auto main = MainRecord()) main->isSyncData = true;
    if (auto home = HomeRecord()) home->isSyncData = true;
  };
  if (auto main = MainRecord()) main->SaveData(step, step, true, true);
  if (auto home = HomeRecord()) home->SaveData(step, step, true, true);
}

void LoginController::LoginSuccessHandle() {
  if (completed_) return;
  completed_ = true;
  syncWait_.Stop();
  _isTryLogin = false;
  _onLoginFail.clear();
  _onLoadConfigDone.clear();
  RunAll(std::exchange(_onLoginSuccess, {}));
  shell::UseProfile profile = shell::UseProfile::Current();
  const device::DateTime now = device::UnbiasedClock::Current().DeviceNow();
  if (now - profile.LastTimeSyncName() >= device::Ticks(7 * device::DateTime::kTicksPerDay)) {
    profile.SetLastTimeSyncName(now);
    SaveName({});
    if (Client().isLoggedIn()) {
      cloud::UpdateAvatarUrlRequest request;
      request.imageUrl = profile.AvatarLink();
      Client().UpdateAvatarUrl(request, nullptr, nullptr);
    }
  }
  StartNextWaiting();
}

void LoginController::Login(TypeLogin type) {
  switch (type) {
    case TypeLogin::FB:
      LoginFBHandle();
      break;
    case TypeLogin::GG:
      OnClickLoginGoogle();
      break;
    case TypeLogin::GameCenter:
      break;
  }
}

void LoginController::LoginFBHandle() {
  if (!NSocket::IntenetAvaiable() || shell::UseProfile::Current().IsLoggedInByFBorGG()) return;
  auto logOn = LoginLinks::Of(engine()).logOnFacebook;
  if (!logOn) {
    Log::Warning("The social login is not part of this build");
    return;
  }
  if (IsConnected()) {
    logOn([] { shell::EventDispatcher::Instance().PostEvent(shell::EventID::ON_LOGIN_GG_OR_FB_COMPLETE); });
  } else {
    LoginPlayFab([logOn] { logOn(nullptr); }, nullptr);
  }
}

void LoginController::OnClickLoginGoogle() {
  if (NSocket::IntenetAvaiable()) NSocket::LoginGoogle();
}

}  // namespace online
