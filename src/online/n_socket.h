#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "online/profile_model.h"
#include "online/socket/messages.h"
#include "online/socket/n_error.h"
#include "online/socket/n_stream.h"
#include "platform/engine/reactive/reactive.h"

namespace engine {
class Engine;
}
namespace net {
class SocketIoClient;
}

namespace online {

// The client of the game's socket server: one connection that logs the
// device in as soon as it opens, requests sent as events whose answer is
// their acknowledgement, and the server's pushes on "msgAsync".
//
// Only the online test and the Google sign-in are on the player's path: the
// server addresses are empty and nothing calls Init, so the rest stays
// dormant until a build configures an address and starts the client. One
// client per engine (Instance()); what is class-wide belongs to that engine
// too. Main thread only: the transport hands everything over to it.
class NSocket {
 public:
  enum class Server { Publish = 0, Test = 1 };
  enum class ConnectState {
    INITIAL = 0,
    ACTION_CONNECTED = 1,
    ACTION_DISCONNECTED = 2,
    ACTION_RECONNECTED = 3,
    ACTION_RESCONNECTING = 4,
  };
  enum class ELoginState { LOGINED = 0, LOGOUT = 1, BANNED = 2 };

  static constexpr std::string_view TAG = "NSocket";
  static constexpr std::string_view REMOTECONFIG_RESPONSE = "REMOTECONFIG_RESPONSE";
  static constexpr std::string_view DATA_CHANGED_RESPONSE = "DATA_CHANGED_RESPONSE";
  static constexpr std::string_view ON_USER_LOGIN = "ON_USER_LOGIN";
  // The production and test servers; none is configured in this build.
  static constexpr std::string_view server = "";
  static constexpr std::string_view server_test = "";
  static constexpr std::string_view kServerIndexKey = "SERVER_INDEX";
  static constexpr double kConnectWaitSeconds = 10;
  static constexpr double kLoginWaitSeconds = 30;
  // The overlays of the Google link and of taking the server's progress.
  static constexpr double kGoogleLinkWaitSeconds = 15;
  static constexpr double kGoogleLoginWaitSeconds = 40;

  // The backend switch that lets a reload of the title configuration start
  // the connection afresh.
  static constexpr std::string_view kReloadDataSavedKeyConfig = "reload_data_savedKey";
  // A push name unknown to this build is logged once; past this many names
  // a server that sends new ones fills no more of the log.
  static constexpr size_t kUnknownPushNamesLogged = 32;

  using OnResponse = std::function<void(const MessageResponse&)>;
  using OnError = std::function<void(const NError&)>;

  explicit NSocket(engine::Engine& engine);
  ~NSocket();
  NSocket(const NSocket&) = delete;
  NSocket& operator=(const NSocket&) = delete;

  // The client of the current engine, made on first use.
  static NSocket& Instance();

  // The device reports any network reachability (mobile data or a local
  // network); no host is contacted and nothing is cached.
  static bool IntenetAvaiable();
  // Asks the platform to sign the local user in (the Google button); the
  // outcome is not awaited.
  static void LoginGoogle();

  static Server CurrentServer();
  static void SetCurrentServer(Server choice);
  // Stores the server other than `current`.
  void ChangeServer(Server current);
  static ELoginState LoginState();
  static void SetLoginState(ELoginState state);
  static bool IsLogined() { return LoginState() == ELoginState::LOGINED; }
  // The active scene is the campaign's level scene.
  static bool IsPlaying();
  // The profile of the last socket login, or a new empty one when none is held.
  static ProfileModel CurrentUserPlayfabProfile();

  // One unit at once when connected, else at the next connect.
  NStream<engine::Unit> Connected();
  MobileLoginRequest LoginRequest() const;

  void Init();
  // Opens the connection to `address`; an empty or refused address leaves
  // no connection behind (the next Connect starts afresh).
  void Connect(const std::string& address);
  void ReconnectServer();
  void OnRemoved();

  // Logs in, or joins the login in flight; at once when logged in already.
  NStream<engine::Unit> SendLoginRequest(bool showLoading);
  void OnLoginSucess(const MessageResponse& response);
  void OnLoginError(const std::optional<NError>& error, bool showLoading);
  void OnMultipleDevice();

  // The Google sign-in's answer: the account linked to that identity. When
  // another account holds it, the player chooses between that account's
  // progress and this device's. Nothing calls this yet. The one-time code
  // lives in memory only (UseProfile::AuthCodeGG) and is never logged.
  void OnLoginGoogle(const std::string& id, const std::string& displayName, const std::string& imageUrl,
                     const std::string& authCode);
  // Keeps this device's progress: both records pushed as they are.
  void HandleConfirmDataLocal_GG();
  // Takes the progress of the account that holds the Google identity.
  void HandleConfirmDataSever_GG();

  // ---- sending ----
  void SendMsg(const MessageData& envelope, OnResponse onSuccess, OnError onError);
  void SendMessage(const MessageRequest& request, OnResponse onSuccess, OnError onError, float timeout = 0,
                   std::function<void()> onTimeOut = {});
  void SendMessageP(const MessageRequest& request, OnResponse onSuccess, OnError onError);
  void SendMessageT(const MessageRequest& request, OnResponse onSuccess, OnError onError, float timeout,
                    std::function<void()> onTimeOut);
  void SendMessageAsync(const MessageRequest& request);

  // The answer's "Body" read as T.
  template <typename T>
  void SendMessageP(const MessageRequest& request, std::function<void(const T&)> onSuccess, OnError onError) {
    EmitRaw(request.Route, MessageData(request).ToJson(),
            Answered<T>(
                [onSuccess](const T& response) {
                  std::optional<T> body = ReadResponse<T>(response.Body);
                  if (onSuccess) onSuccess(body ? *body : T());
                },
                std::move(onError)));
  }
  // The request itself, without envelope; the whole answer read as T.
  template <typename T>
  void SendMessageC(const MessageRequest& request, std::function<void(const T&)> onSuccess, OnError onError) {
    EmitRaw(request.Route, request.ToJson(), Answered<T>(std::move(onSuccess), std::move(onError)));
  }
  template <typename T>
  NStream<T> SendMessageP(std::shared_ptr<const MessageRequest> request, float timeout, bool showLoading) {
    return StreamOf<T>(timeout, showLoading, [this, request](std::function<void(const T&)> ok, OnError fail) {
      SendMessageP<T>(*request, std::move(ok), std::move(fail));
    });
  }
  template <typename T>
  NStream<T> SendMessageC(std::shared_ptr<const MessageRequest> request, float timeout, bool showLoading) {
    return StreamOf<T>(timeout, showLoading, [this, request](std::function<void(const T&)> ok, OnError fail) {
      SendMessageC<T>(*request, std::move(ok), std::move(fail));
    });
  }
  // Logs in first (at most 30 s), then SendMessageP.
  template <typename T>
  NStream<T> SendMessage(std::shared_ptr<const MessageRequest> request, float timeout, bool showLoading) {
    return AfterLogin<T>(showLoading, SendMessageP<T>(std::move(request), timeout, showLoading));
  }
  // Logs in first (at most 30 s), then SendMessageC.
  template <typename T>
  NStream<T> SendMessageChat(std::shared_ptr<const MessageRequest> request, float timeout, bool showLoading) {
    return AfterLogin<T>(showLoading, SendMessageC<T>(std::move(request), timeout, showLoading));
  }

  // Fires after every successful login.
  engine::Subject<engine::Unit>& OnLoginSuccess() { return onLoginSuccess_; }

  ConnectState connectState = ConnectState::INITIAL;
  std::map<Server, std::string> ServerList;
  bool Logining = false;
  std::optional<NError> last_kestleException;
  bool multi_device = false;
  // The preference key of the saved data whose presence lets a
  // configuration reload reconnect (a setting).
  std::string savedDataKey = "8a1471ee33d4ad72c17b43e1567d4c9b";

  // The transport, for those who watch the connection (tests).
  net::SocketIoClient* socketManager() const { return socketManager_.get(); }

 private:
  void OnConnect();
  void OnDisconnect();
  void OnReconnecting();
  void OnReconnect();
  void OnMessageAsyn(const engine::OrderedJson& args);
  void OnServerData(const engine::OrderedJson& args);
  void OnSceneLoaded(const std::string& scene);
  // (Re)adds the handler of configuration reloads: the message router drops
  // every handler at each scene unload.
  void ListenForConfigReload();
  void OnReloadPlayfabConfig();
  void LogUnknownPush(const std::string& name);
  void OnLogin(const ProfileModel& profile);
  void DoLoginAction(const ProfileModel& profile);
  void LoginFailed(const NError& error, bool showLoading);
  // An acknowledgement's first argument read as T: `onSuccess` with the
  // answer when its status is success, else `onError` with its error, or a
  // blank error when it reads as nothing. A callback not given is skipped.
  template <typename T>
  static std::function<void(const engine::OrderedJson&)> Answered(std::function<void(const T&)> onSuccess,
                                                                  OnError onError) {
    return [onSuccess = std::move(onSuccess), onError = std::move(onError)](const engine::OrderedJson& first) {
      std::optional<T> response = ReadResponse<T>(first);
      if (!response) {
        if (onError) onError(NError());
      } else if (response->IsSuccess()) {
        if (onSuccess) onSuccess(*response);
      } else if (onError) {
        onError(response->Error);
      }
    };
  }
  // Why a send may not go out now: 1007 without a login (when it needs
  // one), then 1005 offline; nothing when it may.
  static std::optional<NError> SendRefusal(bool needsLogin);
  // Sends `request` unless SendRefusal refuses it, which then goes to onError.
  void SendChecked(bool needsLogin, const MessageRequest& request, OnResponse onSuccess, OnError onError);
  // Emits `payload` on `route` with the acknowledgement's first argument as
  // its answer; an exception while emitting goes to the log, and no answer.
  void EmitRaw(const std::string& route, const engine::OrderedJson& payload,
               std::function<void(const engine::OrderedJson& first)> onAnswer);

  template <typename T>
  NStream<T> StreamOf(float timeout, bool showLoading,
                      std::function<void(std::function<void(const T&)>, OnError)> send) {
    return NStream<T>([timeout, showLoading, send](const std::shared_ptr<typename NStream<T>::Sink>& sink) {
             if (showLoading) ShowWaitingFor(timeout);
             send(
                 [sink, showLoading](const T& value) {
                   if (showLoading) HideWaiting();
                   sink->Yield(value);
                 },
                 [sink, showLoading](const NError& error) {
                   if (showLoading) HideWaiting();
                   sink->Fail(NException(error));
                 });
           })
        .Timeout(engine_, timeout);
  }
  template <typename T>
  NStream<T> AfterLogin(bool showLoading, NStream<T> then) {
    NStream<engine::Unit> login = SendLoginRequest(showLoading).Timeout(engine_, kLoginWaitSeconds);
    return NStream<T>([login, then](const std::shared_ptr<typename NStream<T>::Sink>& sink) {
      login.Run(
          [sink, then](const engine::Unit&) {
            if (!sink->open()) return;
            then.Run([sink](const T& value) { sink->Yield(value); },
                     [sink](const NException& error) { sink->Fail(error); });
          },
          [sink](const NException& error) { sink->Fail(error); });
    });
  }
  static void ShowWaitingFor(double seconds);
  static void HideWaiting();

  engine::Engine& engine_;
  std::unique_ptr<net::SocketIoClient> socketManager_;
  bool initialised_ = false;
  // Counts logins, so that what ends one a disconnect already ended is dropped.
  uint64_t loginGeneration_ = 0;
  ELoginState loginState_ = ELoginState::LOGOUT;
  std::optional<ProfileModel> profile_;
  NAsync<engine::Unit> loginAsyncSubject_;
  engine::Subject<engine::Unit> connectSubject_;
  engine::Subject<engine::Unit> onLoginSuccess_;
  engine::Subscription sceneLoaded_;
  engine::Subscription configReload_;
  std::set<std::string> unknownPushNames_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace online
