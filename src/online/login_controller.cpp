#include "online/login_controller.h"

#include <memory>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "online/home_decor_player_data.h"
#include "online/n_connection.h"
#include "online/n_utils.h"
#include "online/player_data.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"
#include "shell/profile/use_profile.h"

namespace online {
namespace {

using engine::Log;

struct LoginState {
  explicit LoginState(engine::Engine&) {}
  bool connected = false;
};

LoginState& State() { return engine::Engine::Current().Extension<LoginState>(); }

void RunAll(std::vector<LoginController::Action> actions) {
  for (auto& action : actions) {
    if (action) action();
  }
}

std::shared_ptr<PlayerData> MainRecord() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Shared<PlayerData>() : nullptr;
}

std::shared_ptr<HomeDecorPlayerData> HomeRecord() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Shared<HomeDecorPlayerData>() : nullptr;
}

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

// The backend answers an empty text for a key it holds no value under.
bool CloudHasRecord(const std::optional<std::string>& json) { return json && !json->empty(); }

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

// A record this build cannot read (text from a newer build, or damaged):
// a profile that has its own saved state sends it over, as it always did; a
// fresh one leaves the cloud's copy alone rather than replace what it never
// saw, and keeps waiting for a copy it can read.
template <typename Record>
void KeepUnreadableRecord(Record& local) {
  if (MustTakeCloud(local.table())) {
    Log::Warning(Log::Line("The cloud copy of ", Record::kRecordName,
                           " cannot be read; this new profile leaves it as it is"));
  } else {
    local.SaveData(nullptr, nullptr, true, true);
  }
  local.isSyncData = true;
}

engine::Routine WaitForSync(std::function<void()> done) {
  co_await engine::WaitUntil{[] { return LoginController::isSyncingData(); }};
  done();
}

}  // namespace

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

void LoginController::SaveName(std::string_view name) {
  shell::UseProfile profile = shell::UseProfile::Current();
  if (!name.empty()) {
    profile.SetNamePlayer(name);
  } else {
    // Sends the current name again.
    profile.SetNamePlayer(profile.NamePlayer());
  }
}

void LoginController::Init() {
  _isTryLogin = false;
  if (auto main = MainRecord()) main->isSyncData = false;
  if (auto home = HomeRecord()) home->isSyncData = false;
  LoginPlayFab(nullptr, nullptr);
}

void LoginController::LoginPlayFab(Action onLoginSuccess, Action onError) {
  Attempt(NUtils::GetDeviceId(), true, std::move(onLoginSuccess), std::move(onError), nullptr);
}

void LoginController::LoginPlayFab(std::string customID, Action onLoginSuccess, Action onError) {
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
  ++attempt_;
  SendLogin();
}

void LoginController::SendLogin() {
  cloud::LoginWithCustomIdRequest request;
  request.customId = customId_;
  request.createAccount = true;
  const int attempt = attempt_;
  auto self = RefAs<LoginController>();
  cloud::CloudClient::Of(engine()).LoginWithCustomId(
      request,
      [self, attempt](const cloud::LoginResult& result) {
        LoginController* live = self.get();
        if (live && live->attempt_ == attempt && live->_isTryLogin) live->LoginSuccess(result);
      },
      [self, attempt](const cloud::CloudError& error) {
        LoginController* live = self.get();
        if (!live || live->attempt_ != attempt || !live->_isTryLogin) return;
        if (live->reportErrors_) live->RegisterError(error);
        live->FailAttempt();
      });
}

void LoginController::FailAttempt() {
  syncWait_.Stop();
  ++attempt_;
  _isTryLogin = false;
  _onLoginSuccess.clear();
  _onLoadConfigDone.clear();
  RunAll(std::exchange(_onLoginFail, {}));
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
  // The title configuration is not part of this build: what waits for it
  // goes on at once.
  RunAll(std::exchange(_onLoadConfigDone, {}));

  if (result.newlyCreated) {
    NewAccount(result.playerId);
    return;
  }
  auto main = MainRecord();
  auto home = HomeRecord();
  auto self = RefAs<LoginController>();
  auto read = [this, self, &result](NDataTable table, auto settle) {
    cloud::GetUserDataRequest request;
    request.playerId = result.playerId;
    request.keys = {std::string(NConnection::KeyOf(table))};
    cloud::CloudClient::Of(engine()).GetUserData(
        request,
        [self, table, settle](const cloud::GetUserDataResult& data) {
          LoginController* live = self.get();
          if (!live) return;
          auto it = data.data.find(std::string(NConnection::KeyOf(table)));
          settle(live, it == data.data.end() ? std::nullopt : std::optional<std::string>(it->second.value));
        },
        [self](const cloud::CloudError& error) {
          Log::Warning(Log::Line("Reading a cloud record failed: ", error.message));
          // The attempt ends here rather than waiting for a record that will
          // not come, so the next request logs in again.
          if (LoginController* live = self.get(); live && live->_isTryLogin) live->FailAttempt();
        });
  };
  if (main && !main->isSyncData) {
    read(NDataTable::PlayerData, [](LoginController* live, std::optional<std::string> json) {
      live->SettlePlayerData(std::move(json));
    });
  }
  if (home && !home->isSyncData) {
    read(NDataTable::HomeDecorPlayerData, [](LoginController* live, std::optional<std::string> json) {
      live->SettleHomeDecor(std::move(json));
    });
  }
  const int attempt = attempt_;
  syncWait_ = StartRoutine(WaitForSync([self, attempt] {
    LoginController* live = self.get();
    if (live && live->attempt_ == attempt) live->LoginSuccessHandle();
  }));
}

void LoginController::SettlePlayerData(std::optional<std::string> json) {
  auto main = MainRecord();
  if (!main) return;
  if (!CloudHasRecord(json)) {
    TakenFromCloud(NDataTable::PlayerData);
    main->SaveData(nullptr, nullptr, true, true);
    main->isSyncData = true;
    return;
  }
  std::optional<PlayerData> cloudRecord = main->Parse(*json);
  if (!cloudRecord) {
    KeepUnreadableRecord(*main);
    return;
  }
  if (cloudRecord->linkedId != notedId_ && !cloudRecord->linkedId.empty() && !redirected_) {
    // The cloud says this profile belongs to another account: move there,
    // once; the login stays under way and settles the record anew.
    redirected_ = true;
    State().connected = false;
    shell::UseProfile::Current().SetLinkedId(cloudRecord->linkedId);
    customId_ = cloudRecord->linkedId;
    ++attempt_;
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

void LoginController::SettleHomeDecor(std::optional<std::string> json) {
  auto home = HomeRecord();
  if (!home) return;
  if (!CloudHasRecord(json)) {
    TakenFromCloud(NDataTable::HomeDecorPlayerData);
    home->SaveData(nullptr, nullptr, true, true);
    home->isSyncData = true;
    return;
  }
  std::optional<HomeDecorPlayerData> cloudRecord = home->Parse(*json);
  if (!cloudRecord) {
    KeepUnreadableRecord(*home);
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
  name.insert(CharactersFromEnd(name, 5), 1, static_cast<char>('0' + engine::Random::Range(0, 9)));
  SaveName(name);
  // A new account has no copy in the cloud that this profile could miss.
  TakenFromCloud(NDataTable::PlayerData);
  TakenFromCloud(NDataTable::HomeDecorPlayerData);
  // Both pushes share one done step, which acts on the first report.
  auto done = std::make_shared<bool>(false);
  auto self = RefAs<LoginController>();
  const int attempt = attempt_;
  auto step = [done, self, attempt] {
    if (*done) return;
    *done = true;
    if (auto main = MainRecord()) main->isSyncData = true;
    if (auto home = HomeRecord()) home->isSyncData = true;
    LoginController* live = self.get();
    if (live && live->attempt_ == attempt) live->LoginSuccessHandle();
  };
  auto main = MainRecord();
  auto home = HomeRecord();
  if (main) main->SaveData(step, step, true, true);
  if (home) home->SaveData(step, step, true, true);
  if (!main && !home) step();
}

void LoginController::LoginSuccessHandle() {
  if (completed_) return;
  completed_ = true;
  _isTryLogin = false;
  _onLoginFail.clear();
  RunAll(std::exchange(_onLoginSuccess, {}));
  shell::UseProfile profile = shell::UseProfile::Current();
  const device::DateTime now = device::UnbiasedClock::Current().DeviceNow();
  if (now - profile.LastTimeSyncName() >= device::Ticks(7 * device::DateTime::kTicksPerDay)) {
    profile.SetLastTimeSyncName(now);
    SaveName({});
  }
}

}  // namespace online
