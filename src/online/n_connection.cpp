/*
 * Moves the two save records, the scores and the leaderboards between the game and the backend. A
 * record push is one shared Push: NewPush creates it and starts its time-out, SendWhenReady sends
 * it directly or after another login, and ResultStep or ErrorStep closes it towards the caller.
 * The callbacks share ownership of the Push but hold the record weakly, and a transaction push
 * also keeps JSON snapshots so that a failed change can be taken back. Reads parse the stored text
 * and hand it to the caller, keep it in ConnectionState for the screens, or set it on the main
 * record.
 */
#include "online/n_connection.h"

#include <exception>
#include <memory>
#include <utility>

#include "online/home_decor_player_data.h"
#include "online/login_controller.h"
#include "online/player_data.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/timing/scheduler.h"
#include "shell/popups/waiting_box.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"

namespace online {
namespace {

using engine::Log;
using Action = NConnection::Action;

constexpr std::string_view kMainKey = "DATA_NORMAL_PLAYER";
constexpr std::string_view kHomeKey = "HOME_DECOR_PLAYER_DATA";
// The re-send of a record that the backend took after its push had
// already been reported failed.
constexpr double kResendTimeout = 5;

// Per engine: what the reads keep for the screens.
struct ConnectionState {
  explicit ConnectionState(engine::Engine&) {}
  NConnection::Rows partLeaderBoard;
  NConnection::Rows leaderBoardNearPlayer;
  std::shared_ptr<const PlayerData> otherPlayer;
};

// Looked up anew on each call, so a callback stores its rows with the engine that is current when
// the answer arrives, not the one that was current when the request was sent.
ConnectionState& State() { return engine::Engine::Current().Extension<ConnectionState>(); }

cloud::CloudClient& Client() { return cloud::CloudClient::Of(engine::Engine::Current()); }

// Runs on the main thread at the start of the next frame, never during the
// call that asked.
void Later(Action action) {
  engine::Engine::Current().scheduler().Post(std::move(action));
}

// A login again (joining one under way): `ready` once the login and its
// cloud sync are done, `failed` when it fails or there is no login to ask.
void LogInAgain(Action ready, Action failed) {
  LoginController* login = LoginController::Find();
  if (!login) {
    Later(std::move(failed));
    return;
  }
  login->ReLoginPlayFab(std::move(ready), std::move(failed), nullptr);
}

// The pending value is a bit mask with one bit per table, placed at the table's enum value. With a
// pending value of 2 (binary 10), the table numbered 1 is still waiting and the table numbered 0
// is not.
bool PullPending(NDataTable table) {
  return (shell::UseProfile::Current().CloudPullPending() & (1 << static_cast<int>(table))) != 0;
}

// One push, from its call until its last callback.
struct Push {
  // The form decides what surrounds the request. A plain push shows the overlay and sends the
  // record as it stands, a background push shows none and skips the size log, and a transaction
  // push runs an updater first and undoes it on failure.
  enum class Form { kPlain, kBackground, kTransaction };
  Form form = Form::kPlain;
  std::string key;
  // Weak, so a push waiting for a login or an answer does not keep the record alive. Each step
  // locks it: a record gone before sending fails the push, while one gone by the time of the
  // answer just skips the local step and the caller is still told.
  std::weak_ptr<BaseData> record;
  bool isForce = false;
  BaseData::SaveSuccess success;
  BaseData::SaveFail failure;
  bool timedOut = false;
  bool errorReported = false;
  engine::TimerHandle timer;
  engine::Ref<shell::WaitingBox> overlay;
  // True from ShowQueue until the matching HideQueue, so that a push gives its count back once and
  // a push that showed nothing gives back none.
  bool holdsOverlay = false;
  // The transaction form.
  std::string before;
  // The record's JSON on either side of the updater. A member that differs between the two is one
  // the updater changed, which is how UndoUpdater knows what to restore.
  std::string after;
  // Success is reported when both flags are true, whichever comes last. minTimeDone starts as
  // true, so a push without a minimum duration waits for the answer alone.
  bool requestDone = false;
  bool minTimeDone = true;
  std::optional<cloud::UpdateUserDataResult> result;
  double startTime = 0;
  engine::TimerHandle minTimer;
};
using PushRef = std::shared_ptr<Push>;

// Unscaled, like the kReal timers of a push, so that slowing or pausing game time does not distort
// the measured duration.
double RealNow() { return engine::Engine::Current().time().unscaledTime(); }

void ShowOverlay(Push& push, bool minimise) {
  shell::WaitingBox* box = shell::WaitingBox::Setup();
  if (!box) return;
  // Counted, so that the overlay stays up while any push runs, and shown
  // without a time-out of its own: the push keeps its own.
  box->ShowQueue();
  if (minimise) box->ToMinimise();
  push.overlay = box->RefAs<shell::WaitingBox>();
  push.holdsOverlay = true;
}

void HideOverlay(Push& push) {
  // The flag is cleared before the box is touched, which makes a second call harmless. The box
  // itself may be gone by now, and then there is no count to lower.
  if (!std::exchange(push.holdsOverlay, false)) return;
  if (shell::WaitingBox* box = push.overlay.get()) box->HideQueue();
}

// Back to the values the record had before the updater, for the members the
// updater changed and nothing has changed again since.
void UndoUpdater(BaseData& record, const Push& push) {
  // A three-way comparison, member by member. Say a member was 100 before the updater and 70 after
  // it: if it still reads 70 it goes back to 100, but if something has since made it 90, it stays
  // at 90 so that the later change survives.
  try {
    record.InitData();
    const engine::OrderedJson before = engine::OrderedJson::parse(push.before);
    const engine::OrderedJson after = engine::OrderedJson::parse(push.after);
    engine::OrderedJson now = engine::OrderedJson::parse(record.ToJson());
    int undone = 0;
    for (const auto& [name, old] : before.items()) {
      auto changed = after.find(name);
      // The loop walks the members of the earlier snapshot, so one that the updater added is not
      // removed here. Members it dropped or left alone are skipped.
      if (changed == after.end() || *changed == old) continue;
      auto current = now.find(name);
      if (current == now.end() || *current != *changed) continue;
      *current = old;
      ++undone;
    }
    // Written back only when a member was really restored. The arguments ask for compact text with
    // non-ASCII characters kept, and replace invalid UTF-8 instead of throwing, so one bad string
    // does not stop the undo.
    if (undone > 0) record.SetData(now.dump(-1, ' ', false, engine::OrderedJson::error_handler_t::replace));
  } catch (const std::exception& error) {
    // Caught here so that ErrorStep can still hide the overlay and tell the caller, even when a
    // snapshot cannot be parsed.
    Log::Error(Log::Line("Sync Data: cannot undo the change to ", push.key, ": ", error.what()));
  }
}

// Reached from the time-out, a failed login, a refusal in SendStep or an error of the backend; the
// first one to arrive closes the push and later ones return at once. The record is restored and
// the overlay hidden before the caller's failure runs, so that callback already sees the old
// values.
void ErrorStep(const PushRef& push, const cloud::CloudError& error) {
  if (push->errorReported) return;
  push->errorReported = true;
  push->requestDone = true;
  push->minTimeDone = true;
  push->timer.Cancel();
  push->minTimer.Cancel();
  if (auto record = push->record.lock()) {
    if (push->form == Push::Form::kTransaction) {
      UndoUpdater(*record, *push);
    } else {
      record->InitData();
    }
  }
  Log::Warning(Log::Line("Sync Data Fail: ", push->key, " ", cloud::ErrorCodeName(error.code),
                         error.message.empty() ? "" : " ", error.message));
  HideOverlay(*push);
  if (push->failure) push->failure(error);
}

// Runs from OnResult or from the minimum timer, whichever finishes last. With a minimum of 2 s, an
// answer at 0.5 s is held until 2 s, while an answer at 3 s is reported at 3 s.
void ResultStep(const PushRef& push) {
  if (push->errorReported) return;
  push->minTimer.Cancel();
  HideOverlay(*push);
  if (auto record = push->record.lock()) record->SetLocalData();
  if (push->form == Push::Form::kTransaction) {
    Log::Info(Log::Line("Success ", push->key, " in ", RealNow() - push->startTime, " s"));
  } else {
    Log::Info(Log::Line("Success ", push->key));
  }
  if (push->success) push->success(push->result.value_or(cloud::UpdateUserDataResult{}));
}

// The backend took a push whose failure was reported already. A plain push
// changed nothing local on its failure; an undone change goes up again, so
// the cloud ends as the player was told.
void LateSuccess(const PushRef& push) {
  Log::Warning(Log::Line("Sync Data: the backend took ", push->key, " after its failure was reported"));
  if (push->form != Push::Form::kTransaction) return;
  if (auto record = push->record.lock()) {
    // Reading from local state first makes this send carry the undone values, and forcing it
    // passes the isSyncData check. The caller has heard its outcome, so no callbacks are given.
    // The new push has the background form, so if it too succeeds late, the check above ends the
    // chain.
    NConnection::UpdateDataTableBackground(record, nullptr, nullptr, kResendTimeout, true, true);
  }
}

void OnResult(const PushRef& push, const cloud::UpdateUserDataResult& result) {
  // The time-out covers the wait for the answer, not the minimum duration. With a time-out of 5 s,
  // a minimum of 8 s and an answer at 1 s, the push still succeeds, at 8 s.
  push->timer.Cancel();
  if (push->timedOut || push->errorReported) {
    LateSuccess(push);
    return;
  }
  push->result = result;
  push->requestDone = true;
  if (push->minTimeDone) ResultStep(push);
}

void SendStep(const PushRef& push) {
  // The login before this step can outlast the time-out. The caller has then been told of a
  // failure, so nothing may be sent any more.
  if (push->timedOut || push->errorReported) return;
  auto record = push->record.lock();
  if (!record) {
    ErrorStep(push, NConnection::PlayFabTimeout());
    return;
  }
  // Forced or not: a fresh profile has yet to take this record's cloud copy.
  if (PullPending(record->table())) {
    Log::Warning(Log::Line("Not Sync. (", push->key, "): this profile has not taken the cloud copy yet"));
    ErrorStep(push, NConnection::PlayFabTimeout());
    return;
  }
  cloud::UpdateUserDataRequest request;
  // Public permission lets other players' clients read the record, which the reads by another
  // player's id depend on.
  request.permission = cloud::UserDataPermission::kPublic;
  // The text is made at sending time, not when the push was created, so changes that reached the
  // record during a login go up too. The reference points into the request, which lets the log
  // line below take the size without a copy.
  std::string& text = request.data[push->key] = record->ToJson();
  // The record carries the account's id: the log gets its key and size only.
  if (push->form != Push::Form::kBackground) Log::Info(Log::Line("PUSH DATA: ", push->key, ", ", text.size(), " bytes"));
  Client().UpdateUserData(
      request, [push](const cloud::UpdateUserDataResult& result) { OnResult(push, result); },
      [push](const cloud::CloudError& error) { ErrorStep(push, error); });
}

// Sends at once when the record may go and the client is logged in;
// otherwise logs in again first.
void SendWhenReady(const PushRef& push, const BaseData& record, std::string_view notSyncLine) {
  auto send = [push] { SendStep(push); };
  auto fail = [push] { ErrorStep(push, NConnection::PlayFabTimeout()); };
  // An unreconciled record goes through the login even when the client is logged in, because that
  // login also settles the record with the cloud. Forcing skips this detour but not the check for
  // a pending cloud copy in SendStep.
  if (!record.isSyncData && !push->isForce) {
    Log::Warning(Log::Line(notSyncLine, push->key));
    LogInAgain(send, fail);
  } else if (Client().isLoggedIn()) {
    SendStep(push);
  } else {
    LogInAgain(send, fail);
  }
}

// The record must not be null, since its table is read at once. The time-out starts here, before
// any login, and so covers login and request together: with 10 s allowed and a login that takes 6
// s, 4 s remain for the answer.
PushRef NewPush(Push::Form form, const std::shared_ptr<BaseData>& record, BaseData::SaveSuccess onSuccess,
                BaseData::SaveFail onFail, double timeout, bool isForce, Action onDone) {
  auto push = std::make_shared<Push>();
  push->form = form;
  push->key = std::string(NConnection::KeyOf(record->table()));
  push->record = record;
  push->isForce = isForce;
  Log::Info(Log::Line("Table: ", static_cast<int>(record->table()), "\nLink: ", push->key));
  // onDone runs first on either outcome, before the specific callback. This lambda copies it and
  // the failure lambda below moves it; building them in the other order would leave this one with
  // an emptied action.
  push->success = [onDone, onSuccess = std::move(onSuccess)](const cloud::UpdateUserDataResult& result) {
    if (onDone) onDone();
    if (onSuccess) onSuccess(result);
  };
  push->failure = [onDone = std::move(onDone), onFail = std::move(onFail)](const cloud::CloudError& error) {
    if (onDone) onDone();
    Log::Warning(Log::Line("Push failed: ", cloud::ErrorCodeName(error.code)));
    if (onFail) onFail(error);
  };
  push->startTime = RealNow();
  push->timer = engine::Engine::Current().scheduler().After(
      timeout,
      [push] {
        // Set before ErrorStep, so that an answer arriving later is recognised as late and goes to
        // LateSuccess instead of being reported a second time.
        push->timedOut = true;
        ErrorStep(push, NConnection::PlayFabTimeout());
      },
      engine::TimeKind::kReal);
  return push;
}

// A push that has no record to send fails on the next frame.
void FailWithoutRecord(NDataTable table, const BaseData::SaveFail& onFail, const Action& onDone) {
  Log::Warning(Log::Line("No record to push for ", NConnection::KeyOf(table)));
  Later([onFail, onDone] {
    if (onDone) onDone();
    if (onFail) onFail(NConnection::PlayFabTimeout());
  });
}

NConnection::Rows RowsOf(const cloud::GetLeaderboardResult& result) {
  NConnection::Rows rows;
  rows.reserve(result.leaderboard.size());
  for (const cloud::PlayerLeaderboardEntry& entry : result.leaderboard) {
    rows.push_back(PlayFabLeaderboardMember::FromEntry(entry));
  }
  return rows;
}

constexpr cloud::ProfileConstraints kRowProfile{true, true, true};

void OnGetDataError(const cloud::CloudError& error) {
  Log::Warning(Log::Line("Leaderboard Get Fail: ", cloud::ErrorCodeName(error.code)));
}

cloud::CloudError Unreadable(std::string_view key) {
  return cloud::CloudError{cloud::ErrorCode::kUnknown, "The cloud copy of " + std::string(key) + " cannot be read"};
}

// The value under `key`, or nothing when the data holds none or an empty one.
std::optional<std::string> ValueOf(const cloud::GetUserDataResult& data, std::string_view key) {
  auto it = data.data.find(std::string(key));
  if (it == data.data.end() || it->second.value.empty()) return std::nullopt;
  return it->second.value;
}

void PostStatistic(std::string_view name, int value, std::string failLine, Action onSuccess, Action onFail) {
  cloud::UpdatePlayerStatisticsRequest request;
  request.statistics.push_back({std::string(name), value});
  // Everything is captured by value because the upload may run long after this function has
  // returned, once a login has finished. Both a failed login and a refused upload end in onFail.
  auto upload = [request, failLine, onSuccess, onFail] {
    Client().UpdatePlayerStatistics(
        request, [onSuccess](const cloud::UpdatePlayerStatisticsResult&) { if (onSuccess) onSuccess(); },
        [failLine, onFail](const cloud::CloudError& error) {
          Log::Warning(Log::Line(failLine, cloud::ErrorCodeName(error.code),
                                 error.message.empty() ? "" : " ", error.message));
          if (onFail) onFail();
        });
  };
  if (LoginController::IsConnected() && Client().isLoggedIn()) {
    upload();
    return;
  }
  LogInAgain(upload, [failLine, onFail] {
    Log::Warning(Log::Line(failLine, "no login"));
    if (onFail) onFail();
  });
}

}  // namespace

// Every table other than PlayerData gets the home key, so a further table needs its own branch
// here as well as a case in GetTableData. Otherwise its pushes would overwrite the home record in
// the cloud.
std::string_view NConnection::KeyOf(NDataTable table) {
  return table == NDataTable::PlayerData ? kMainKey : kHomeKey;
}

std::shared_ptr<BaseData> NConnection::GetTableData(NDataTable table) {
  shell::GameController* root = shell::GameController::Instance();
  if (!root) return nullptr;
  switch (table) {
    case NDataTable::PlayerData:
      return root->services.Shared<PlayerData>();
    case NDataTable::HomeDecorPlayerData:
      return root->services.Shared<HomeDecorPlayerData>();
  }
  return nullptr;
}

// Stands for more than a time-out: failed logins, missing records and refused sends use it too.
// Callers see a connection error with an empty message and cannot tell these cases apart.
cloud::CloudError NConnection::PlayFabTimeout() { return cloud::CloudError{cloud::ErrorCode::kConnectionError, {}}; }

// ---- pushes ----------------------------------------------------------------

void NConnection::UpdateDataTable(NDataTable table, BaseData::SaveSuccess onSuccess, BaseData::SaveFail onFail,
                                  double timeout, bool isForce, bool isMinimise, Action onDone) {
  std::shared_ptr<BaseData> record = GetTableData(table);
  if (!record) return FailWithoutRecord(table, onFail, onDone);
  UpdateDataTable(record, std::move(onSuccess), std::move(onFail), timeout, isForce, isMinimise, std::move(onDone));
}

void NConnection::UpdateDataTable(const std::shared_ptr<BaseData>& record, BaseData::SaveSuccess onSuccess,
                                  BaseData::SaveFail onFail, double timeout, bool isForce, bool isMinimise,
                                  Action onDone) {
  PushRef push = NewPush(Push::Form::kPlain, record, std::move(onSuccess), std::move(onFail), timeout, isForce,
                         std::move(onDone));
  // Shown before sending, because SendWhenReady can fail the push within this same call, for
  // instance when the cloud copy is still pending. ErrorStep must then find the overlay in order
  // to hide it.
  ShowOverlay(*push, isMinimise);
  SendWhenReady(push, *record, "Not Sync.\n");
}

void NConnection::UpdateDataTable(NDataTable table, Action updater, BaseData::SaveSuccess onSuccess,
                                  BaseData::SaveFail onFail, double timeout, bool isForce, bool isMinimise,
                                  Action onDone, std::optional<double> minimumSeconds) {
  std::shared_ptr<BaseData> record = GetTableData(table);
  if (!record) return FailWithoutRecord(table, onFail, onDone);
  UpdateDataTable(record, std::move(updater), std::move(onSuccess), std::move(onFail), timeout, isForce, isMinimise,
                  std::move(onDone), minimumSeconds);
}

void NConnection::UpdateDataTable(const std::shared_ptr<BaseData>& record, Action updater,
                                  BaseData::SaveSuccess onSuccess, BaseData::SaveFail onFail, double timeout,
                                  bool isForce, bool isMinimise, Action onDone, std::optional<double> minimumSeconds) {
  PushRef push = NewPush(Push::Form::kTransaction, record, std::move(onSuccess), std::move(onFail), timeout, isForce,
                         std::move(onDone));
  // The record as local state stands now, so that an undo compares with
  // what the updater found rather than with an older copy.
  record->InitData();
  push->before = record->ToJson();
  // The updater changes local state, not the record, which is why InitData runs again before the
  // second snapshot. Without an updater the snapshots are taken back to back, and an undo finds
  // nothing to restore if they match.
  if (updater) updater();
  record->InitData();
  push->after = record->ToJson();
  if (minimumSeconds) {
    // Cleared before the push is sent, so that a quick answer cannot finish it ahead of the
    // minimum time.
    push->minTimeDone = false;
    push->minTimer = engine::Engine::Current().scheduler().After(
        *minimumSeconds,
        [push] {
          push->minTimeDone = true;
          Log::Info("MinTimer Done");
          if (push->requestDone) ResultStep(push);
        },
        engine::TimeKind::kReal);
  }
  // Unlike a plain push, a change to an unreconciled record that is not forced waits for its login
  // without an overlay.
  if (isForce || record->isSyncData) ShowOverlay(*push, isMinimise);
  SendWhenReady(push, *record, "Not Sync.\n");
}

void NConnection::UpdateDataTableBackground(NDataTable table, BaseData::SaveSuccess onSuccess,
                                            BaseData::SaveFail onFail, double timeout, bool isForce, bool isFromDisk) {
  std::shared_ptr<BaseData> record = GetTableData(table);
  if (!record) return FailWithoutRecord(table, onFail, nullptr);
  UpdateDataTableBackground(record, std::move(onSuccess), std::move(onFail), timeout, isForce, isFromDisk);
}

void NConnection::UpdateDataTableBackground(const std::shared_ptr<BaseData>& record, BaseData::SaveSuccess onSuccess,
                                            BaseData::SaveFail onFail, double timeout, bool isForce,
                                            bool isFromDisk) {
  // Without this the push sends the members the record already holds, which may be older than
  // local state.
  if (isFromDisk) record->InitData();
  PushRef push = NewPush(Push::Form::kBackground, record, std::move(onSuccess), std::move(onFail), timeout, isForce,
                         nullptr);
  SendWhenReady(push, *record, "Not Sync First Time: ");
}

// Goes to the client directly, outside the Push steps: there is no time-out here, no login
// beforehand, no overlay and no check for a pending cloud copy. UpdateData adds the one check on
// the main record.
void NConnection::UpdateDataQuick(std::string key, std::string json, BaseData::SaveSuccess onSuccess,
                                  Action onError) {
  cloud::UpdateUserDataRequest request;
  request.permission = cloud::UserDataPermission::kPublic;
  request.data[std::move(key)] = std::move(json);
  Client().UpdateUserData(
      request, [onSuccess = std::move(onSuccess)](const cloud::UpdateUserDataResult& result) {
        if (onSuccess) onSuccess(result);
      },
      [onError = std::move(onError)](const cloud::CloudError& error) {
        Log::Warning(Log::Line("Update Data Error: ", cloud::ErrorCodeName(error.code), " ", error.message));
        if (onError) onError();
      });
}

void NConnection::UpdateData(std::string key, std::string json, BaseData::SaveSuccess onSuccess, Action onError,
                             bool isForce) {
  std::shared_ptr<BaseData> main = GetTableData(NDataTable::PlayerData);
  // The main record decides for whatever key is written, not just its own. A refusal reaches
  // onError on a later frame, after this call has returned.
  if (!isForce && (!main || !main->isSyncData)) {
    Log::Error(Log::Line("Update Data refused: the main record is not reconciled (", key, ")"));
    if (onError) Later(std::move(onError));
    return;
  }
  UpdateDataQuick(std::move(key), std::move(json), std::move(onSuccess), std::move(onError));
}

// ---- reads -----------------------------------------------------------------

void NConnection::GetData(std::string playFabId, Action onSuccess, Action onFail) {
  cloud::GetUserDataRequest request;
  request.playerId = std::move(playFabId);
  // Each call keeps its own actions: two reads at once each answer their own.
  Client().GetUserData(
      request,
      [onSuccess, onFail](const cloud::GetUserDataResult& data) {
        // An account without a stored record counts as success and leaves the main record as it
        // is. Text that cannot be parsed goes to onFail before SetDataSync, so a damaged copy does
        // not replace anything.
        if (std::optional<std::string> text = ValueOf(data, kMainKey)) {
          auto main = std::dynamic_pointer_cast<PlayerData>(GetTableData(NDataTable::PlayerData));
          std::optional<PlayerData> record = main ? main->Parse(*text) : std::nullopt;
          if (!record) {
            Log::Warning(Unreadable(kMainKey).message);
            if (onFail) onFail();
            return;
          }
          main->SetDataSync(*record);
        }
        if (onSuccess) onSuccess();
      },
      [onFail](const cloud::CloudError& error) {
        Log::Warning(Log::Line("Playfab fail: ", error.message));
        if (onFail) onFail();
      });
}

void NConnection::GetData(std::string playFabId, std::function<void(std::optional<PlayerData>)> onSuccess,
                          std::function<void(const cloud::CloudError&)> onError) {
  cloud::GetUserDataRequest request;
  request.playerId = std::move(playFabId);
  Client().GetUserData(
      request,
      [onSuccess, onError](const cloud::GetUserDataResult& data) {
        std::optional<std::string> text = ValueOf(data, kMainKey);
        if (!text) {
          // Success with no value means the account holds no copy, while an unreadable copy goes
          // to onError. A caller can therefore tell a new account from a damaged record and avoid
          // pushing over the latter.
          if (onSuccess) onSuccess(std::nullopt);
          return;
        }
        std::optional<PlayerData> record = PlayerData().Parse(*text);
        if (!record) {
          if (onError) onError(Unreadable(kMainKey));
          return;
        }
        if (onSuccess) onSuccess(std::move(record));
      },
      onError);
}

void NConnection::GetDataHomeDecor(std::string playFabId,
                                   std::function<void(std::optional<HomeDecorPlayerData>)> onSuccess,
                                   std::function<void(const cloud::CloudError&)> onError) {
  if (!Client().isLoggedIn()) {
    // Runs inside this call, not on a later frame, so the caller must be ready for onError before
    // GetDataHomeDecor returns.
    if (onError) onError(cloud::CloudError{cloud::ErrorCode::kConnectionError, {}});
    return;
  }
  cloud::GetUserDataRequest request;
  request.playerId = std::move(playFabId);
  Client().GetUserData(
      request,
      [onSuccess, onError](const cloud::GetUserDataResult& data) {
        std::optional<std::string> text = ValueOf(data, kHomeKey);
        if (!text) {
          if (onSuccess) onSuccess(std::nullopt);
          return;
        }
        Log::Info(Log::Line("Parse HomeDecorPlayerData: ", text->size(), " bytes"));
        std::optional<HomeDecorPlayerData> record = HomeDecorPlayerData().Parse(*text);
        if (!record) {
          if (onError) onError(Unreadable(kHomeKey));
          return;
        }
        if (onSuccess) onSuccess(std::move(record));
      },
      onError);
}

// Reports only that the read succeeded: the data is dropped, and a failure calls nothing.
void NConnection::GetOtherUserData(std::string playFabId, Action onSuccess) {
  cloud::GetUserDataRequest request;
  request.playerId = std::move(playFabId);
  Client().GetUserData(
      request, [onSuccess = std::move(onSuccess)](const cloud::GetUserDataResult&) {
        if (onSuccess) onSuccess();
      },
      [](const cloud::CloudError&) {});
}

void NConnection::GetOtherUserData(std::string playFabId,
                                   std::function<void(std::optional<PlayerData>)> onSuccess,
                                   std::function<void(const cloud::CloudError&)> onError) {
  cloud::GetUserDataRequest request;
  request.playerId = std::move(playFabId);
  Client().GetUserData(
      request,
      [onSuccess](const cloud::GetUserDataResult& data) {
        std::optional<std::string> text = ValueOf(data, kMainKey);
        // Here an unreadable record is logged and then passed on as no value, the same as a
        // missing one. The callers of this overload cannot tell the two apart, unlike those of the
        // GetData overload with a record callback.
        std::optional<PlayerData> record = text ? PlayerData().Parse(*text) : std::nullopt;
        if (text && !record) Log::Warning(Unreadable(kMainKey).message);
        if (onSuccess) onSuccess(std::move(record));
      },
      [onError](const cloud::CloudError& error) {
        Log::Warning(Log::Line("Playfab fail: ", error.message));
        if (onError) onError(error);
      });
}

std::optional<PlayerData> NConnection::HandleJsonData(std::string_view json) { return PlayerData().Parse(json); }

// The pointer shares ownership, so a screen holding it keeps its record even after SetOtherPlayer
// has stored another.
std::shared_ptr<const PlayerData> NConnection::otherPlayer() { return State().otherPlayer; }

void NConnection::SetOtherPlayer(std::shared_ptr<const PlayerData> record) { State().otherPlayer = std::move(record); }

// ---- statistics ------------------------------------------------------------

void NConnection::UpdateHappyScore(int value, Action onDone, Action onFail) {
  PostStatistic(
      "HappyScore", value, "Update Happy Score Leaderboard Fail: \n",
      [value, onDone = std::move(onDone)] {
        // The caller's action runs before the score is stored locally, so it still reads the old
        // score from the profile. A failed upload leaves the stored score unchanged.
        if (onDone) onDone();
        Log::Info("Update Happy Score Leaderboard Success");
        shell::UseProfile::Current().SetBirdHappyScore(value);
      },
      std::move(onFail));
}

void NConnection::UpdateIQScore(int value, Action onDone, Action onFail) {
  PostStatistic("IQ_Ranking", value, "Update IQ Score Fail: ", std::move(onDone), std::move(onFail));
}

void NConnection::UpdatePvPScore(int value, Action onDone, Action onFail) {
  PostStatistic(
      "PvPScore", value, "Update PvP Score Fail: ",
      [value, onDone = std::move(onDone)] {
        if (onDone) onDone();
        Log::Info(Log::Line("Sync Data Success: PvPScore ", value));
        shell::UseProfile::Current().SetScorePvP(value);
        // The save follows SetScorePvP, so the profile already holds the new score when SaveData
        // starts. The other two statistics do not trigger a save.
        if (auto main = std::dynamic_pointer_cast<PlayerData>(GetTableData(NDataTable::PlayerData))) {
          main->SaveData(nullptr, nullptr, true, false);
        }
      },
      std::move(onFail));
}

// ---- leaderboards ----------------------------------------------------------

void NConnection::GetLeaderBoard(std::string_view statisticName, int startPosition, int maxCount,
                                 std::function<void(Rows)> onSuccess,
                                 std::function<void(const cloud::CloudError&)> onFail) {
  // Emptied when the request starts, so a pending or failed read shows no rows instead of those of
  // an earlier statistic. When two reads overlap, the answer that arrives last stays.
  State().partLeaderBoard.clear();
  cloud::GetLeaderboardRequest request;
  request.statisticName = std::string(statisticName);
  request.startPosition = startPosition;
  request.maxResultsCount = maxCount;
  request.profileConstraints = kRowProfile;
  Client().GetLeaderboard(
      request,
      [onSuccess = std::move(onSuccess)](const cloud::GetLeaderboardResult& result) {
        Rows rows = RowsOf(result);
        State().partLeaderBoard = rows;
        if (onSuccess) onSuccess(std::move(rows));
      },
      [onFail = std::move(onFail)](const cloud::CloudError& error) {
        OnGetDataError(error);
        if (onFail) onFail(error);
      });
}

void NConnection::GetLeaderBoardAroundPlayer(std::string_view statisticName, int maxCount, Action onDone) {
  State().leaderBoardNearPlayer.clear();
  // A failed read is only logged further down, so onDone does not run and the list stays empty.
  GetLeaderBoardAroundPlayer2(statisticName, maxCount, [onDone = std::move(onDone)](Rows rows) {
    State().leaderBoardNearPlayer = std::move(rows);
    if (onDone) onDone();
  });
}

void NConnection::GetLeaderBoardAroundPlayer2(std::string_view statisticName, int maxCount,
                                              std::function<void(Rows)> onDone) {
  cloud::GetLeaderboardAroundPlayerRequest request;
  request.statisticName = std::string(statisticName);
  request.maxResultsCount = maxCount;
  request.playFabId = shell::UseProfile::Current().PlayFabId();
  Client().GetLeaderboardAroundPlayer(
      request,
      [onDone = std::move(onDone)](const cloud::GetLeaderboardResult& result) {
        if (onDone) onDone(RowsOf(result));
      },
      OnGetDataError);
}

void NConnection::GetLeaderBoardAroundPlayer3(std::string_view statisticName,
                                              std::function<void(std::optional<PlayFabLeaderboardMember>)> onDone) {
  cloud::GetLeaderboardAroundPlayerRequest request;
  request.statisticName = std::string(statisticName);
  request.maxResultsCount = 5;
  request.playFabId = shell::UseProfile::Current().PlayFabId();
  request.profileConstraints = kRowProfile;
  Client().GetLeaderboardAroundPlayer(
      request,
      [onDone = std::move(onDone), me = request.playFabId](const cloud::GetLeaderboardResult& result) {
        std::optional<PlayFabLeaderboardMember> own;
        for (const cloud::PlayerLeaderboardEntry& entry : result.leaderboard) {
          if (entry.playFabId == me) {
            own = PlayFabLeaderboardMember::FromEntry(entry);
            break;
          }
        }
        if (onDone) onDone(std::move(own));
      },
      OnGetDataError);
}

// Refers to the list inside the engine's state, which the next GetLeaderBoard call empties. A
// caller that needs the rows for longer has to copy them.
const NConnection::Rows& NConnection::partLeaderBoard() { return State().partLeaderBoard; }

const NConnection::Rows& NConnection::leaderBoardNearPlayer() { return State().leaderBoardNearPlayer; }

}  // namespace online
