/*
 * Keeps one socket connection to the chosen server, logs the player in over it, sends requests and
 * hands on what the server pushes. Init opens the connection; OnConnect starts a login, whose
 * answer sets loginState_ and profile_ and is then published to observers. A request passes a
 * login and network check, is wrapped in an envelope and goes out through EmitRaw, its answer
 * coming back through the acknowledgement. A disconnect ends the login under way and logs the
 * player out, and connecting again starts a new login. The code also links the player's Google
 * account on the cloud backend, which runs apart from the socket login.
 */
#include "online/n_socket.h"

#include <sys/utsname.h>

#include <exception>
#include <utility>

#include "online/home_decor_player_data.h"
#include "online/login_controller.h"
#include "online/n_connection.h"
#include "online/player_data.h"
#include "online/root_records.h"
#include "online/socket/debug_manager.h"
#include "online/socket/n_observable.h"
#include "online/socket/user_data_services.h"
#include "platform/cloud/cloud_client.h"
#include "platform/device/device.h"
#include "platform/device/local_user.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/storage/prefs.h"
#include "platform/net/socket/socket_io_client.h"
#include "platform/ui/text.h"
#include "shell/core/event_dispatcher.h"
#include "shell/core/game_utils.h"
#include "shell/core/event_id.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/waiting_box.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/n_remote_config.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/context.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/game_services.h"
#include "shell/startup/scene_name.h"

namespace online {

namespace {

// While this scene is active the second-device popup is held back. OnSceneLoaded shows it once
// another scene has loaded.
constexpr std::string_view kLevelScene = "GamePlay";

// The yes-only warning popup. A text that came from the server is shown as
// written: its tags are not read as markup.
void Warn(const std::string& message, bool fromServer) {
  shell::ConfirmBox* box = shell::ConfirmBox::Setup();
  if (!box) return;
  box->AddMessageYes(shell::LocalizedText("tit_warning"), message, nullptr);
  if (box->messegerText) box->messegerText->richText = !fromServer;
}

// A text value read as the JSON it holds (what is no JSON reads as null);
// any other value as it is.
engine::OrderedJson JsonOfText(const engine::OrderedJson& value) {
  // Parsing runs with exceptions off, so bad text gives a discarded value, turned into null here.
  // The text {"a":1} becomes an object, the text 12 becomes a number, the text abc becomes null,
  // and a value that is already an object passes through untouched. One layer is opened: text
  // inside the parsed result stays text.
  if (!value.is_string()) return value;
  engine::OrderedJson parsed = engine::OrderedJson::parse(value.get<std::string>(), nullptr, false);
  return parsed.is_discarded() ? engine::OrderedJson() : parsed;
}

// The first argument of an answer or push as JSON.
engine::OrderedJson FirstArgument(const engine::OrderedJson& args) {
  // An empty list, or a value that is no list, gives null, so readers of answers and pushes have
  // one shape to handle.
  return args.is_array() && !args.empty() ? JsonOfText(args[0]) : engine::OrderedJson(nullptr);
}

// Both cloud-save records, from the profile as it stands, unforced.
void PushBothRecords() {
  // The two records are looked up separately, so a null one does not stop the push of the other.
  if (std::shared_ptr<PlayerData> main = MainRecord()) main->SaveData(nullptr, nullptr, true, false);
  if (std::shared_ptr<HomeDecorPlayerData> home = HomeRecord()) home->SaveData(nullptr, nullptr, true, false);
}

void PostLoginComplete() { shell::EventDispatcher::Instance().PostEvent(shell::EventID::ON_LOGIN_GG_OR_FB_COMPLETE); }

// Gives the system name and release with a space between, so sysname "Linux" and release "5.10"
// read "Linux 5.10". If uname fails the fields cannot be relied on and the plain name is sent.
std::string OsDescription() {
  utsname name{};
  if (uname(&name) != 0) return "Linux";
  return std::string(name.sysname) + " " + name.release;
}

}  // namespace

NSocket::NSocket(engine::Engine& engine) : engine_(engine) {
  ServerList[Server::Publish] = std::string(server);
  ServerList[Server::Test] = std::string(server_test);
}

// Callbacks given to the socket, the streams and the cloud client can outlive this object. They
// hold alive_ by shared pointer and must test it before they touch a member, so it is set to false
// before anything else is torn down.
NSocket::~NSocket() {
  *alive_ = false;
  sceneLoaded_.Dispose();
  configReload_.Dispose();
}

NSocket& NSocket::Instance() { return engine::Engine::Current().Extension<NSocket>(); }

bool NSocket::IntenetAvaiable() { return device::Device::Of(engine::Engine::Current()).isOnline(); }

void NSocket::LoginGoogle() { device::LocalUser::Of(engine::Engine::Current()).Authenticate(nullptr); }

NSocket::Server NSocket::CurrentServer() {
  return static_cast<Server>(engine::Engine::Current().prefs().GetInt(kServerIndexKey, 0));
}

// Stores the choice and nothing more: a running connection keeps its address until
// ReconnectServer, or an Init that finds no open client, reads the choice again.
void NSocket::SetCurrentServer(Server choice) {
  engine::Prefs& prefs = engine::Engine::Current().prefs();
  prefs.SetInt(kServerIndexKey, static_cast<int>(choice));
  prefs.Save();
}

// Takes the server now in use, not the wanted one: Publish stores Test, and any other value stores
// Publish.
void NSocket::ChangeServer(Server current) {
  SetCurrentServer(current == Server::Publish ? Server::Test : Server::Publish);
}

NSocket::ELoginState NSocket::LoginState() { return Instance().loginState_; }

void NSocket::SetLoginState(ELoginState state) { Instance().loginState_ = state; }

bool NSocket::IsPlaying() { return engine::Engine::Current().scenes().activeScene() == kLevelScene; }

// Returns a copy, or an empty profile before the first login. A disconnect leaves profile_ in
// place, so a filled profile is no proof of being logged in; use the login state for that.
ProfileModel NSocket::CurrentUserPlayfabProfile() {
  const NSocket& socket = Instance();
  return socket.profile_ ? *socket.profile_ : ProfileModel();
}

// Answers at once when connected, otherwise at the next OnConnect. connectSubject_ is reached
// through a raw pointer, so a stream run after this object is gone has to stop at the alive check.
NStream<engine::Unit> NSocket::Connected() {
  if (connectState == ConnectState::ACTION_CONNECTED) return NStream<engine::Unit>::Just(engine::Unit{});
  engine::Subject<engine::Unit>* next = &connectSubject_;
  std::shared_ptr<bool> alive = alive_;
  return NStream<engine::Unit>([next, alive](const std::shared_ptr<NStream<engine::Unit>::Sink>& sink) {
    if (!*alive) return;
    // The handler needs its own subscription to end it, and that exists only once Subscribe
    // returns, hence the shared holder filled afterwards. Disposing after the first value keeps
    // later reconnects from yielding again.
    auto kept = std::make_shared<engine::Subscription>();
    *kept = next->Subscribe([sink, kept](const engine::Unit& unit) {
      sink->Yield(unit);
      kept->Dispose();
    });
  });
}

MobileLoginRequest NSocket::LoginRequest() const {
  MobileLoginRequest request;
  request.OS = OsDescription();
  request.Platform = 0;
  request.AppVersion = shell::Config::versionCode;
  request.PackageName = std::string(shell::Config::StorePackageId);
  request.DataVersion = UserDataServices::DataChangeCount();
  return request;
}

// May be called again: the login state is reset and the connection opened each time, while the
// scene subscription is made once. The state is reset before Connect because SendLoginRequest
// returns at once for a player still marked as logged in.
void NSocket::Init() {
  loginState_ = ELoginState::LOGOUT;
  Connect(ServerList[CurrentServer()]);
  if (!initialised_) {
    initialised_ = true;
    sceneLoaded_ = engine_.scenes().sceneLoaded.Subscribe([this](const std::string& scene) {
      ListenForConfigReload();
      OnSceneLoaded(scene);
    });
    ListenForConfigReload();
  }
}

// Runs from Init and again after each scene load, replacing the subscription held in
// configReload_.
void NSocket::ListenForConfigReload() {
  std::shared_ptr<bool> alive = alive_;
  configReload_ = engine_.Extension<shell::MessageRouter>().AddHandler<shell::ReloadPlayfabConfig>(
      [this, alive](const shell::ReloadPlayfabConfig&) {
        if (*alive) OnReloadPlayfabConfig();
      });
}

// Reconnects only when the remote switch is on and a value is stored under savedDataKey; with
// either lacking, the reload leaves the connection as it is.
void NSocket::OnReloadPlayfabConfig() {
  if (!shell::NRemoteConfig::PlayfabBoolConfig(kReloadDataSavedKeyConfig, false)) return;
  if (engine_.prefs().GetString(savedDataKey).empty()) return;
  ReconnectServer();
}

// An open client is kept and the address ignored, so a change of server needs the client dropped
// first, as ReconnectServer does. A client that is not open is replaced, and the handlers are
// bound to the new one before Open so that no early event is lost.
void NSocket::Connect(const std::string& address) {
  if (!socketManager_ || !socketManager_->opened()) {
    net::SocketIoClient::Options options;
    options.reconnection = true;
    options.timeoutSeconds = 60;
    std::unique_ptr<net::SocketIoClient> manager = net::SocketIoClient::Create(engine_, address, options);
    if (!manager) {
      // Nothing half-built stays: the next Connect starts afresh.
      socketManager_.reset();
      engine::Log::Error("NSocket: no server address to connect to");
      return;
    }
    socketManager_ = std::move(manager);
    std::shared_ptr<bool> alive = alive_;
    // Makes an event handler from a member function: the event's arguments are dropped, and the
    // call is skipped once this object is gone.
    auto bind = [this, alive](void (NSocket::*handler)()) {
      return [this, alive, handler](const engine::OrderedJson&) {
        if (*alive) (this->*handler)();
      };
    };
    socketManager_->On("connect", bind(&NSocket::OnConnect));
    socketManager_->On("disconnect", bind(&NSocket::OnDisconnect));
    socketManager_->On("reconnecting", bind(&NSocket::OnReconnecting));
    socketManager_->On("reconnect", bind(&NSocket::OnReconnect));
    socketManager_->On("msgAsync", [this, alive](const engine::OrderedJson& args) {
      if (*alive) OnMessageAsyn(args);
    });
    socketManager_->On("connect_error", [](const engine::OrderedJson&) { engine::Log::Error("connect_error"); });
    socketManager_->On("connect_timeout", [](const engine::OrderedJson&) { engine::Log::Error("connect_timeout"); });
  }
  socketManager_->Open();
}

// The order matters. With the state set first, a new login finds Connected() ready and sends at
// once. If a login was already waiting for the connection, SendLoginRequest joins it instead of
// sending a second one, and the OnNext below releases it. The empty failure handler is enough
// because a failed login is dealt with inside SendLoginRequest.
void NSocket::OnConnect() {
  connectState = ConnectState::ACTION_CONNECTED;
  SendLoginRequest(false).Run({}, [](const NException&) {});
  connectSubject_.OnNext(engine::Unit{});
}

// From here Connected() makes callers wait until OnConnect marks the connection as up again.
void NSocket::OnReconnecting() { connectState = ConnectState::ACTION_RESCONNECTING; }

void NSocket::OnReconnect() {}

// Also clears a BANNED state, so the login after the next connect asks the server again instead of
// repeating the stored ban.
void NSocket::OnDisconnect() {
  connectState = ConnectState::ACTION_DISCONNECTED;
  loginState_ = ELoginState::LOGOUT;
  const NError error(NErrorCode::CheckInternet,
                     shell::LocalizedText("lb_check_internet_v2") +
                         TolvekErrorCodes::GetErrorCode(61, CantConnectCode::KestleIO_NoInternet));
  // Raised before the waiting callers are failed, so that a late answer to the ended login no
  // longer counts as current and cannot log the player in or change the next attempt.
  ++loginGeneration_;
  loginAsyncSubject_.Fail(NException(error));
  Logining = false;
  UserDataServices::Instance().AllowUpload(false, "OnDisconnect");
  NObservable::Of(engine_).Disconnect.OnNext(engine::Unit{});
}

void NSocket::LoginFailed(const NError& error, bool showLoading) {
  OnLoginError(error, showLoading);
  Logining = false;
}

void NSocket::OnServerData(const engine::OrderedJson& args) { NObservable::Of(engine_).ServerData.OnNext(args); }

// At most one login runs at a time. A caller who finds Logining set gets a stream on the attempt
// under way, and one who is already logged in gets an immediate success without any message being
// sent.
NStream<engine::Unit> NSocket::SendLoginRequest(bool showLoading) {
  if (loginState_ == ELoginState::LOGINED) return NStream<engine::Unit>::Just(engine::Unit{});
  if (showLoading) {
    if (shell::WaitingBox* box = shell::WaitingBox::Setup()) box->ShowWaiting(true, "", false, false);
  }
  if (!Logining) {
    // Every attempt gets its own result and number. The callbacks keep a copy of that result, so
    // they end the attempt they belong to and not a later one that has since taken the member's
    // place.
    loginAsyncSubject_ = NAsync<engine::Unit>();
    Logining = true;
    const uint64_t generation = ++loginGeneration_;
    NAsync<engine::Unit> subject = loginAsyncSubject_;
    std::shared_ptr<bool> alive = alive_;
    // What ends a login that a disconnect already ended changes nothing.
    auto current = [this, alive, generation] { return *alive && generation == loginGeneration_; };
    if (IntenetAvaiable()) {
      // The limit covers the wait for the connection, and running out of it is reported as
      // ServerDown. With no network at all the branch below answers CheckInternet without waiting.
      Connected().Timeout(engine_, kConnectWaitSeconds).Run(
          [this, current, subject, showLoading](const engine::Unit&) mutable {
            if (!current()) return;
            // A ban learned on this connection is repeated without asking the server. It is copied
            // first because LoginFailed leads to OnLoginError, which writes last_kestleException
            // again.
            if (loginState_ == ELoginState::BANNED && last_kestleException) {
              const NError ban = *last_kestleException;
              subject.Fail(NException(ban));
              LoginFailed(ban, showLoading);
              return;
            }
            // Uses the sender without the login check; SendMessage would refuse with NotLogin, as
            // the player is not logged in yet.
            SendMessageP(
                LoginRequest(),
                [this, current, subject, showLoading](const MessageResponse& response) mutable {
                  if (!current()) return;
                  // The state and profile are set before the result resolves, so callers released
                  // by it already see a logged-in player. If one of them asks for a login again it
                  // gets an immediate success, although Logining is cleared only afterwards.
                  OnLoginSucess(response);
                  if (showLoading) HideWaiting();
                  subject.Resolve(engine::Unit{});
                  Logining = false;
                },
                [this, current, subject, showLoading](const NError& error) mutable {
                  if (!current()) return;
                  subject.Fail(NException(error));
                  LoginFailed(error, showLoading);
                });
          },
          [this, current, subject, showLoading](const NException&) mutable {
            if (!current()) return;
            const NError error(NErrorCode::ServerDown, "ServerDown");
            LoginFailed(error, showLoading);
            subject.Fail(NException(error));
          });
    } else {
      const NError error(NErrorCode::CheckInternet, shell::LocalizedText("lb_check_internet_v2"));
      LoginFailed(error, showLoading);
      subject.Fail(NException(error));
    }
  }
  return NStream<engine::Unit>::From(loginAsyncSubject_);
}

void NSocket::OnLoginSucess(const MessageResponse& response) {
  // The body may be an object or text holding one; JsonOfText brings both to the same form.
  const ProfileModel profile = ProfileModel::FromJson(JsonOfText(response.Body));
  OnLogin(profile);
  DoLoginAction(profile);
  onLoginSuccess_.OnNext(engine::Unit{});
}

void NSocket::OnLogin(const ProfileModel& profile) {
  // State and profile are stored before the profile is published, so an observer that reads them
  // back gets the new values.
  loginState_ = ELoginState::LOGINED;
  profile_ = profile;
  NObservable::Of(engine_).NLoginObservable.OnNext(profile);
}

void NSocket::DoLoginAction(const ProfileModel& profile) { DebugManager::LogError("DoLoginAction " + profile.NId); }

// The state falls to LOGOUT first and AccountBanned alone raises it to BANNED. Popups and the
// hiding of the overlay depend on showLoading, so a login started by OnConnect fails quietly; the
// exception is MultiDeviceOnline, whose popup appears either way outside a level. With no error
// given, only the overlay is dealt with.
void NSocket::OnLoginError(const std::optional<NError>& error, bool showLoading) {
  loginState_ = ELoginState::LOGOUT;
  if (!error) {
    if (showLoading) HideWaiting();
    return;
  }
  const std::string message = error->ErrorMessage.value_or("");
  switch (error->Error) {
    case NErrorCode::UnknownSource:
      if (showLoading) {
        Warn("Unknown Source", false);
        HideWaiting();
      }
      return;
    case NErrorCode::AccountBanned:
      loginState_ = ELoginState::BANNED;
      // When the server asks for it, every stored preference is deleted, not just the login's own,
      // and saved at once.
      if (error->ClearData) {
        engine_.prefs().DeleteAll();
        engine_.prefs().Save();
      }
      last_kestleException = *error;
      if (showLoading) {
        Warn(message, true);
        HideWaiting();
      }
      return;
    case NErrorCode::MultiDeviceOnline:
      // The flag outlasts this call: during a level the popup is skipped, and OnSceneLoaded uses
      // the flag to show it after the level is left.
      multi_device = true;
      if (!IsPlaying()) OnMultipleDevice();
      if (showLoading) HideWaiting();
      return;
    case NErrorCode::CheckInternet:
      if (showLoading) {
        Warn(shell::LocalizedText("lb_check_internet_v2") +
                 TolvekErrorCodes::GetErrorCode(22, CantConnectCode::KestleIO_NoInternet),
             false);
        HideWaiting();
      }
      return;
    case NErrorCode::UpdateRequire:
      if (showLoading) {
        Warn(shell::LocalizedText("errorNeedUpdateNewerVersion"), false);
        HideWaiting();
      }
      return;
    case NErrorCode::ServerDown:
      if (showLoading) {
        Warn(shell::LocalizedText("lb_feature_maintenance"), false);
        HideWaiting();
      }
      return;
    default:
      if (showLoading) {
        // An error without a message shows no popup, but the overlay is still removed.
        if (!message.empty()) Warn(message, true);
        HideWaiting();
      }
      return;
  }
}

// Leaves the player one way on: escape is locked before the popup is set up, and its single button
// exits the game.
void NSocket::OnMultipleDevice() {
  shell::BoxController::Instance().isLockEscape = true;
  shell::ConfirmBox* box = shell::ConfirmBox::Setup();
  if (!box) return;
  box->AddMessageYes(shell::LocalizedText("tit_warning"), shell::LocalizedText("lb_cant_play_multiple_device"),
                     [] { shell::Context::ExitGame(); });
  if (box->messegerText) box->messegerText->richText = true;
}

void NSocket::OnSceneLoaded(const std::string& scene) {
  if (scene != kLevelScene && multi_device) OnMultipleDevice();
}

// Sends one payload on a route. With an empty onAnswer no acknowledgement handler is attached.
// Exceptions thrown while sending, including the one for a null socket, end here as a log line, so
// callers need no try block of their own.
void NSocket::EmitRaw(const std::string& route, const engine::OrderedJson& payload,
                      std::function<void(const engine::OrderedJson& first)> onAnswer) {
  try {
    if (!socketManager_) throw std::runtime_error("NSocket: no socket to send on");
    net::SocketIoClient::Handler ack;
    if (onAnswer) {
      std::shared_ptr<bool> alive = alive_;
      ack = [alive, onAnswer = std::move(onAnswer)](const engine::OrderedJson& args) {
        if (*alive) onAnswer(FirstArgument(args));
      };
    }
    // Socket arguments travel as a list, so the payload is wrapped as its single element;
    // FirstArgument undoes the same wrapping on answers.
    socketManager_->Emit(route, engine::OrderedJson::array({payload}), std::move(ack));
  } catch (const std::exception& failure) {
    engine::Log::Error(failure.what());
  }
}

void NSocket::SendMsg(const MessageData& envelope, OnResponse onSuccess, OnError onError) {
  EmitRaw(envelope.Route, envelope.ToJson(), Answered<MessageResponse>(std::move(onSuccess), std::move(onError)));
}

// Login is checked before the network, so a player who is both logged out and offline gets
// NotLogin, not CheckInternet. An empty result means the request may go out.
std::optional<NError> NSocket::SendRefusal(bool needsLogin) {
  if (needsLogin && !IsLogined()) return NError(NErrorCode::NotLogin, "");
  if (!IntenetAvaiable()) return NError(NErrorCode::CheckInternet, shell::LocalizedText("lb_check_internet_v2"));
  return std::nullopt;
}

void NSocket::SendMessage(const MessageRequest& request, OnResponse onSuccess, OnError onError, float timeout,
                          std::function<void()> onTimeOut) {
  (void)timeout;
  (void)onTimeOut;
  SendChecked(true, request, std::move(onSuccess), std::move(onError));
}

void NSocket::SendMessageP(const MessageRequest& request, OnResponse onSuccess, OnError onError) {
  SendChecked(false, request, std::move(onSuccess), std::move(onError));
}

void NSocket::SendChecked(bool needsLogin, const MessageRequest& request, OnResponse onSuccess, OnError onError) {
  // A refusal reaches onError during the call itself, before the sender returns, and nothing is
  // sent.
  if (std::optional<NError> refused = SendRefusal(needsLogin)) {
    if (onError) onError(*refused);
    return;
  }
  SendMsg(MessageData(request), std::move(onSuccess), std::move(onError));
}

void NSocket::SendMessageT(const MessageRequest& request, OnResponse onSuccess, OnError onError, float timeout,
                           std::function<void()> onTimeOut) {
  // The request is wrapped now: the caller's record may be gone when the
  // stream runs.
  auto copy = std::make_shared<MessageData>(request);
  // The send is wrapped in a stream to give it a time limit. Each way out, refusal, answer or
  // error, also ends the stream, which is what stops the time-out from being reported after a
  // timely answer.
  NStream<engine::Unit>([this, copy, onSuccess, onError](const std::shared_ptr<NStream<engine::Unit>::Sink>& sink) {
    if (std::optional<NError> refused = SendRefusal(true)) {
      if (onError) onError(*refused);
      sink->Fail(NException(*refused));
      return;
    }
    // The callbacks answer even after the time-out: only the stream has ended.
    SendMsg(
        *copy,
        [sink, onSuccess](const MessageResponse& response) {
          if (onSuccess) onSuccess(response);
          sink->Yield(engine::Unit{});
        },
        [sink, onError](const NError& error) {
          if (onError) onError(error);
          sink->Fail(NException(error));
        });
  })
      .Timeout(engine_, timeout)
      .Run({}, [onTimeOut](const NException& failure) {
        // Only a time-out is passed on here; a refusal or an error answer has already gone to
        // onError and would otherwise be reported twice.
        if (IsTimeout(failure.Error) && onTimeOut) onTimeOut();
      });
}

// Sends without waiting for an answer. A message from a player who is not logged in is dropped
// silently, so use one of the other senders when the caller must know the outcome.
void NSocket::SendMessageAsync(const MessageRequest& request) {
  if (!IsLogined()) return;
  const engine::OrderedJson envelope = MessageData(request).ToJson();
  EmitRaw("msgAsync", envelope, nullptr);
  DebugManager::Log(TAG, "Send message: " + request.Name.value_or("") + " | " + envelope.dump());
}

// Picks the handler by the push's name. The catch keeps a body that cannot be handled from
// disturbing the socket: that push is logged and the next one is treated as usual.
void NSocket::OnMessageAsyn(const engine::OrderedJson& args) {
  // Only for the two log lines below: not worth writing out for every push.
  const auto text = [&args] { return args.is_array() && !args.empty() ? args[0].dump() : std::string(); };
  try {
    std::optional<MessageResponse> push = ReadResponse<MessageResponse>(FirstArgument(args));
    // A push that cannot be read, or has no name, goes on with an empty name instead of throwing.
    const std::string name = push ? push->Name.value_or("") : std::string();
    if (name == REMOTECONFIG_RESPONSE) {
      // Read and not applied: this build takes its remote values elsewhere.
      (void)ReadResponse<RemoteConfigResponse>(push->Body);
    } else if (name == DATA_CHANGED_RESPONSE) {
      // An unreadable body is still handled, with default values, whereas an unreadable login push
      // below is dropped.
      const DataChangedResponse changed = ReadResponse<DataChangedResponse>(push->Body).value_or(DataChangedResponse());
      UserDataServices& services = UserDataServices::Instance();
      services.ClearPrivateQueue("HandlePrivateData");
      services.HandleDataChanged(changed.Message, changed.Data, changed.ListKey, changed.DataVersion,
                                 "DataChange From Server");
    } else if (name == ON_USER_LOGIN) {
      if (std::optional<OnUserLogin> login = ReadResponse<OnUserLogin>(push->Body)) {
        NObservable::Of(engine_).OnUserLogin.OnNext(*login);
      }
    } else {
      DebugManager::Log(TAG, "Could not find handler for message: " + text());
      LogUnknownPush(name);
    }
  } catch (const std::exception& failure) {
    DebugManager::Log(TAG, "Error when handler for message: " + text());
    engine::Log::Error(failure.what());
  }
}

// Code, avatar and name are stored before the link is asked for, because later steps read them
// back from the profile: the success action sends avatar and name to the backend, and
// HandleConfirmDataSever_GG logs in with the stored code. The logged-in mark waits for the
// outcome.
void NSocket::OnLoginGoogle(const std::string& id, const std::string& displayName, const std::string& imageUrl,
                            const std::string& authCode) {
  (void)id;
  UserDataServices& services = UserDataServices::Instance();
  services.AllowUpload(false, "OnLoginGoogle");
  engine::Log::Error("Unldo Login");
  shell::GameServices::Instance().LoadMyAvatar("");
  HideWaiting();
  services.AllowUpload(true, "OnLoginGoogle");
  // Logged in only once a link or a choice has ended it: a failed link
  // leaves the login button to try again.
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetAuthCodeGG(authCode);
  profile.SetAvatarLink(imageUrl);
  profile.SetNamePlayer(displayName);
  ShowWaitingFor(kGoogleLinkWaitSeconds);
  cloud::LinkGoogleAccountRequest request;
  request.serverAuthCode = authCode;
  std::shared_ptr<bool> alive = alive_;
  cloud::CloudClient::Of(engine_).LinkGoogleAccount(
      request,
      [this, alive] {
        if (!*alive) return;
        HideWaiting();
        shell::UseProfile::Current().SetIsLoggedIn(true);
        PushBothRecords();
        cloud::CloudClient& client = cloud::CloudClient::Of(engine_);
        const shell::UseProfile now = shell::UseProfile::Current();
        client.UpdateAvatarUrl({now.AvatarLink()}, nullptr, nullptr);
        client.UpdateUserTitleDisplayName({now.NamePlayer()}, nullptr, nullptr);
        PostLoginComplete();
      },
      [this, alive](const cloud::CloudError& error) {
        if (!*alive) return;
        engine::Log::Info(engine::Log::Line("======== ", cloud::ErrorCodeName(error.code)));
        HideWaiting();
        // One failure has a way on: the Google account already belongs to another player record,
        // so the player chooses between the server's data and the local data. Other failures end
        // with the overlay hidden and the logged-in mark unset.
        if (error.code != cloud::ErrorCode::kLinkedAccountAlreadyClaimed) return;
        shell::ConfirmBox* box = shell::ConfirmBox::Setup();
        if (!box) return;
        box->AddMessageYesNo(
            shell::LocalizedText("s_login"), shell::LocalizedText("s_do_you_get_data"),
            [this, alive] {
              if (*alive) HandleConfirmDataSever_GG();
            },
            [this, alive] {
              if (*alive) HandleConfirmDataLocal_GG();
            },
            shell::LocalizedText("s_server"), shell::LocalizedText("s_local"));
      });
}

// The choice of local data: there is no change of login here, and the records are pushed from the
// local profile.
void NSocket::HandleConfirmDataLocal_GG() {
  HideWaiting();
  shell::UseProfile::Current().SetIsLoggedIn(true);
  PushBothRecords();
  PostLoginComplete();
}

// The choice of server data: logs in with the Google account itself, reads that player's data into
// the local profile and then loads the game scene so that it starts from what was read.
void NSocket::HandleConfirmDataSever_GG() {
  ShowWaitingFor(kGoogleLoginWaitSeconds);
  cloud::LoginWithGoogleAccountRequest request;
  if (LoginController* login = LoginController::Find()) request.titleId = login->PlayFabTitleId;
  request.serverAuthCode = shell::UseProfile::Current().AuthCodeGG();
  std::shared_ptr<bool> alive = alive_;
  cloud::CloudClient::Of(engine_).LoginWithGoogleAccount(
      request,
      [alive](const cloud::LoginResult& result) {
        if (!*alive) return;
        engine::Log::Info("LoginSuccess");
        engine::Log::Info(engine::Log::Line("=====================R.PlayFabId:", result.playerId));
        engine::Log::Info("Login Success");
        NConnection::GetData(
            result.playerId,
            [alive] {
              if (!*alive) return;
              HideWaiting();
              // Set only after the data has been applied, so a failed login or read does not leave
              // the player marked as logged in.
              shell::UseProfile::Current().SetIsLoggedIn(true);
              if (shell::GameController* root = shell::GameController::Instance()) {
                root->LoadScene(shell::SceneName::GAME_PLAY);
              }
            },
            nullptr);
      },
      [alive](const cloud::CloudError& error) {
        if (!*alive) return;
        HideWaiting();
        engine::Log::Info(engine::Log::Line("======== ", error.message));
      });
}

void NSocket::LogUnknownPush(const std::string& name) {
  // Each name is logged once, and the set stops growing one past the limit. With a limit of 2,
  // names a and b are logged, c brings the closing warning below, and d returns here.
  if (unknownPushNames_.count(name) || unknownPushNames_.size() > kUnknownPushNamesLogged) return;
  unknownPushNames_.insert(name);
  if (unknownPushNames_.size() > kUnknownPushNamesLogged) {
    engine::Log::Warning("NSocket: more unknown push names; no more are logged");
    return;
  }
  // The name only (the rest of a push is the server's data), cut short and
  // without control characters, so that it stays one line.
  std::string shown = name.substr(0, 64);
  for (char& c : shown) {
    // The cast matters where char is signed: byte 0xC3 of an accented letter would be -61 there,
    // count as below 0x20 and turn into a question mark.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  engine::Log::Warning(engine::Log::Line("NSocket: no handler for push \"", shown, "\""));
}

// The login state must fall before Connect, or the login sent by OnConnect would return at once as
// already done. Dropping the client makes Connect build a new one, which is how a changed server
// choice takes effect.
void NSocket::ReconnectServer() {
  profile_.reset();
  loginState_ = ELoginState::LOGOUT;
  if (socketManager_) {
    socketManager_->Close();
    socketManager_.reset();
  }
  Connect(ServerList[CurrentServer()]);
}

void NSocket::OnRemoved() {
  if (socketManager_) socketManager_->Close();
}

void NSocket::ShowWaitingFor(double seconds) {
  if (shell::WaitingBox* box = shell::WaitingBox::Setup()) box->ShowWaitingFor(seconds);
}

void NSocket::HideWaiting() {
  // Looks up the current box instead of setting one up; with none there is nothing to hide, so
  // this may be called at any time.
  if (shell::WaitingBox* box = shell::WaitingBox::instance()) box->HideWaiting(false);
}

}  // namespace online
