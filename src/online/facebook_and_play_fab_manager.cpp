/*
 * Ties the social login to the backend account: a login with read permissions leads to
 * SetLoggedInfo(), which asks the backend to link the identity. A link that succeeds is noted in
 * the profile, pushed with the records and followed by a scene reload, while one refused because
 * the identity is already claimed asks the player whose progress to keep. Either answer runs a
 * chain of callbacks in which one step starts the next; a finished chain goes through
 * FinishLinked() and a failed step through SyncDataFail(). These paths share the pending action in
 * linkDone_, and answers that arrive after the manager is gone are dropped through a weak pointer
 * to alive_.
 */
#include "online/facebook_and_play_fab_manager.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "online/home_decor_player_data.h"
#include "online/login_controller.h"
#include "online/n_connection.h"
#include "online/n_utils.h"
#include "online/player_data.h"
#include "online/root_records.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "shell/core/event_dispatcher.h"
#include "shell/core/event_id.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/waiting_box.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace online {
namespace {

using engine::Log;
using shell::EventID;
using shell::UseProfile;

cloud::CloudClient& Client() { return cloud::CloudClient::Of(engine::Engine::Current()); }

void Post(EventID id) { shell::EventDispatcher::Instance().PostEvent(id); }

shell::WaitingBox* Overlay() { return shell::WaitingBox::Setup(); }

// Asks instance() instead of Setup(), and does nothing when that gives null, so hiding can be
// called on any path whether or not the box was shown.
void HideOverlay() {
  if (shell::WaitingBox* overlay = shell::WaitingBox::instance()) overlay->HideWaiting();
}

// The name and picture requests never stop the step they are part of.
template <typename Call>
void Swallowed(Call call) {
  // Covers what is thrown while the request is being issued. An answer that arrives after call()
  // has returned runs outside this try.
  try {
    call();
  } catch (const std::exception& error) {
    Log::Warning(Log::Line("Social profile request failed: ", error.what()));
  }
}

}  // namespace

FacebookAndPlayFabManager* FacebookAndPlayFabManager::Find() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<FacebookAndPlayFabManager>() : nullptr;
}

void FacebookAndPlayFabManager::OnCreated() {
  // The login's social button reaches the link through this.
  // The caller's action runs when the link has ended linked, in place of
  // the link's own event, never for a social login whose link then failed.
  LoginLinks::Of(engine()).logOnFacebook = [alive = std::weak_ptr<bool>(alive_), this](std::function<void()> done) {
    if (alive.expired()) return;
    // Stored before the login starts, because a player who is already logged in goes straight into
    // SetLoggedInfo() within this call. The error action empties it again, so a cancelled or
    // failed login leaves nothing for a later link to run.
    linkDone_ = std::move(done);
    LogOnFacebook(nullptr, [this](const social::Result*) { linkDone_ = nullptr; });
  };
}

social::SocialNetwork& FacebookAndPlayFabManager::Network() { return social::SocialNetwork::Of(engine()); }

// Runs from OnStarted(). A network that is already initialized is used at once; otherwise the same
// steps wait for InitCallback(). An exception from the start is logged and goes no further, so the
// game runs on without the social client.
void FacebookAndPlayFabManager::Init() {
  try {
    social::SocialNetwork& network = Network();
    if (network.IsInitialized()) {
      network.ActivateApp();
      if (network.IsLoggedIn()) {
        GetUserNameFB(true);
        GetAvatarLink();
      }
      return;
    }
    network.Init([alive = std::weak_ptr<bool>(alive_), this] {
      if (!alive.expired()) InitCallback();
    });
  } catch (const std::exception& error) {
    Log::Warning(Log::Line("Social network start failed: ", error.what()));
  }
}

void FacebookAndPlayFabManager::InitCallback() {
  Log::Info("========= Initialize the Facebook SDK ===========");
  social::SocialNetwork& network = Network();
  // The callback carries no result, so the outcome is read from the network itself.
  if (!network.IsInitialized()) {
    Log::Info("Failed to Initialize the Facebook SDK");
    return;
  }
  SetEnabled(true);
  network.ActivateApp();
  if (network.IsLoggedIn()) {
    GetUserNameFB(true);
    GetAvatarLink();
  }
}

// onSuccess reports the social login, not the link: SetLoggedInfo() has only sent the link request
// by then. With a session already open there is no login answer, so onSuccess gets nullptr and
// must not read through it.
void FacebookAndPlayFabManager::LogOnFacebook(LoginAction onSuccess, LoginAction onError) {
  social::SocialNetwork& network = Network();
  if (network.IsLoggedIn()) {
    SetLoggedInfo();
    if (onSuccess) onSuccess(nullptr);
    return;
  }
  network.LogInWithReadPermissions(
      _permissions, [alive = std::weak_ptr<bool>(alive_), this, onSuccess = std::move(onSuccess),
                     onError = std::move(onError)](const social::Result& result) {
        if (alive.expired()) return;
        if (ValidateResult(result, "ILoginResult")) {
          auto id = result.resultDictionary.find("user_id");
          // A reply without a user id still counts as a login and leaves the stored id empty.
          FacebookUserId = id == result.resultDictionary.end() ? std::string() : id->second;
          SetLoggedInfo();
          if (onSuccess) onSuccess(&result);
        } else if (onError) {
          onError(&result);
        }
      });
}

// Marks the login and asks the backend to link the identity to the account now in use. There are
// three outcomes: linked, refused because another account holds the identity, which opens the
// choice box, and any other error, which ends the attempt.
void FacebookAndPlayFabManager::SetLoggedInfo() {
  IsLoggedOnFacebook = true;
  if (shell::WaitingBox* overlay = Overlay()) overlay->ShowWaitingFor(kLinkTimeout);
  std::optional<social::AccessToken> token = Network().CurrentAccessToken();
  if (!token || token->tokenString.empty()) return;
  cloud::LinkFacebookAccountRequest request;
  request.accessToken = token->tokenString;
  // Without force, an identity held by another account is refused and not moved, and that refusal
  // is what lets the player choose below.
  request.forceLink = false;
  std::weak_ptr<bool> alive = alive_;
  Client().LinkFacebookAccount(
      request,
      [alive, this] {
        if (alive.expired()) return;
        HideOverlay();
        UseProfile profile = UseProfile::Current();
        // The profile gets the device's id and the login flag before the records are pushed.
        profile.SetLinkedId(NUtils::GetDeviceId());
        profile.SetIsLoggedIn(true);
        PushBothRecords();
        // An exception from the name or picture request must not keep PostLinked() and Reload()
        // from running, since the link itself has already succeeded.
        Swallowed([this] {
          GetUserNameFB(true);
          GetAvatarLink();
        });
        PostLinked();
        Reload();
      },
      [alive, this](const cloud::CloudError& error) {
        if (alive.expired()) return;
        Log::Info(Log::Line("======== ", cloud::ErrorCodeName(error.code)));
        HideOverlay();
        // An error other than the claimed identity ends the attempt, so the pending action is
        // dropped. For the claimed identity it is kept, because either choice can still reach
        // PostLinked(), which runs it, or SyncDataFail(), which drops it.
        if (error.code != cloud::ErrorCode::kLinkedAccountAlreadyClaimed) {
          linkDone_ = nullptr;
          return;
        }
        shell::ConfirmBox* box = shell::ConfirmBox::Setup();
        if (!box) return;
        box->AddMessageYesNo(
            shell::LocalizedText("s_login"), shell::LocalizedText("s_do_you_get_data"),
            [alive, this] {
              if (!alive.expired()) HandleConfirmDataSever();
            },
            [alive, this] {
              if (!alive.expired()) HandleConfirmDataLocal();
            },
            shell::LocalizedText("s_server"), shell::LocalizedText("s_local"));
      });
}

// Must run before LoginWithFacebook(), which applies the social account's record to the profile
// and so replaces the local progress. localData stays empty when there is no main record; the
// device id is taken either way, as the custom id of the account to return to.
FacebookAndPlayFabManager::Snapshot FacebookAndPlayFabManager::TakeSnapshot() {
  Snapshot snapshot;
  if (std::shared_ptr<PlayerData> main = MainRecord()) {
    // The record as the profile stands now, so that progress made since its
    // last push is part of what the choice keeps.
    main->InitData();
    snapshot.localData = main->ToJson();
  }
  snapshot.deviceIdOld = NUtils::GetDeviceId();
  return snapshot;
}

// Call it after LoginWithFacebook() has applied the social account's record: InitData() then
// refills the main record from that profile, and the id read is the social account's. Without a
// main record the device's own id stands in.
std::string FacebookAndPlayFabManager::CurrentLinkedId() {
  std::shared_ptr<PlayerData> main = MainRecord();
  if (!main) return NUtils::GetDeviceId();
  main->InitData();
  return main->linkedId;
}

// Logs in to the account that holds the social identity and loads its data. `next` gets that
// account's player id, and runs only after both the login and the data request have succeeded; a
// missing token or a failure of either goes to SyncDataFail().
void FacebookAndPlayFabManager::LoginWithFacebook(std::function<void(std::string playerId)> next) {
  std::optional<social::AccessToken> token = Network().CurrentAccessToken();
  if (!token || token->tokenString.empty()) {
    Log::Warning("The social login has no token left");
    SyncDataFail();
    return;
  }
  cloud::LoginWithFacebookRequest request;
  request.accessToken = token->tokenString;
  std::weak_ptr<bool> alive = alive_;
  Client().LoginWithFacebook(
      request,
      [alive, this, next = std::move(next)](const cloud::LoginResult& result) {
        if (alive.expired()) return;
        Log::Info("LoginSuccess");
        Log::Info(Log::Line("=====================R.PlayFabId:", result.playerId));
        Log::Info("Login Success");
        // The social account's record, applied to the profile when it has one.
        NConnection::GetData(
            result.playerId,
            [alive, next, playerId = result.playerId] {
              if (!alive.expired()) next(playerId);
            },
            [alive, this] {
              if (!alive.expired()) SyncDataFail();
            });
      },
      [alive, this](const cloud::CloudError& error) {
        if (alive.expired()) return;
        Log::Warning(Log::Line("Social backend login failed: ", cloud::ErrorCodeName(error.code)));
        SyncDataFail();
      });
}

// Looks the controller up twice, before the login and again in its answer, since the answer may
// come when the controller is gone. The id is kept in the callback for the comparison there.
void FacebookAndPlayFabManager::LoginStep(std::string customId, std::function<void()> next) {
  LoginController* login = LoginController::Find();
  if (!login) {
    SyncDataFail();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  login->LoginPlayFab(
      customId,
      [alive, this, customId, next = std::move(next)] {
        if (alive.expired()) return;
        LoginController* now = LoginController::Find();
        // A login that followed a redirect ended in another account: the
        // next step would act there.
        if (!now || now->customId() != customId) {
          // For example, a login asked for as "A" that ends with customId() "B" stops here, and
          // the redirect is not written into B's account.
          Log::Warning("The account move ended in another account");
          SyncDataFail();
          return;
        }
        next();
      },
      [alive, this] {
        if (!alive.expired()) SyncDataFail();
      });
}

// Works on a record parsed from the snapshot, so the new link is set on that copy and not on the
// live main record, which may hold the social account's data by now. No main record, or a snapshot
// that can't be parsed, ends the choice before anything is written.
void FacebookAndPlayFabManager::WriteRedirect(const Snapshot& snapshot, const std::string& linkedId,
                                              std::function<void()> next) {
  std::shared_ptr<PlayerData> main = MainRecord();
  std::optional<PlayerData> record = main ? main->Parse(snapshot.localData) : std::nullopt;
  if (!record) {
    SyncDataFail();
    return;
  }
  record->linkedId = linkedId;
  std::weak_ptr<bool> alive = alive_;
  // Writes to whichever account is logged in, so the LoginStep() for the old device id has to come
  // directly before.
  NConnection::UpdateDataQuick(
      std::string(NConnection::KeyOf(NDataTable::PlayerData)), record->ToJson(),
      [alive, next = std::move(next)](const cloud::UpdateUserDataResult&) {
        if (!alive.expired()) next();
      },
      [alive, this] {
        if (!alive.expired()) SyncDataFail();
      });
}

// Both saves are started without callbacks, so callers go on without knowing whether they succeed.
// A record that is absent is skipped.
void FacebookAndPlayFabManager::PushBothRecords() {
  if (std::shared_ptr<PlayerData> main = MainRecord()) main->SaveData(nullptr, nullptr, true, false);
  if (std::shared_ptr<HomeDecorPlayerData> home = HomeRecord()) home->SaveData(nullptr, nullptr, true, false);
}

void FacebookAndPlayFabManager::Reload() {
  shell::GameController* root = shell::GameController::Instance();
  if (!root) return;
  // Set before the scene load is requested, so the flag already holds when the new scene starts.
  root->openFeatureBox = true;
  root->LoadScene(shell::SceneName::GAME_PLAY);
}

// The common end of both choices, reached after the last login and, for the local choice, after
// the cloud save has succeeded. The login flag is set before the push, and waiting code is told
// before the scene is reloaded.
void FacebookAndPlayFabManager::FinishLinked() {
  HideOverlay();
  Swallowed([this] {
    GetUserNameFB(true);
    GetAvatarLink();
  });
  UseProfile::Current().SetIsLoggedIn(true);
  PushBothRecords();
  PostLinked();
  Reload();
}

// Keeps the social account's progress. With device id D and a social record linked to S, the
// logins run social account, then D, then S: D's record is rewritten to point at S, and the device
// ends in S. The order matters because each write goes to the account logged in at that moment.
void FacebookAndPlayFabManager::HandleConfirmDataSever() {
  if (shell::WaitingBox* overlay = Overlay()) overlay->ShowWaiting(true, "", false, false);
  Log::Info(Log::Line("===================== Before Login ", UseProfile::Current().PlayFabId()));
  const Snapshot snapshot = TakeSnapshot();
  LoginWithFacebook([this, snapshot](std::string socialPlayerId) {
    // Read between the social login and the next LoginStep(), while the profile holds the social
    // account's record.
    const std::string linkedId = CurrentLinkedId();
    if (snapshot.localData.empty()) return;
    LoginStep(snapshot.deviceIdOld, [this, snapshot, linkedId, socialPlayerId] {
      WriteRedirect(snapshot, linkedId, [this, linkedId, socialPlayerId] {
        LoginStep(linkedId, [this, socialPlayerId] {
          // Stored after the last login has succeeded, so a step that fails earlier does not get
          // as far as changing the player id here.
          UseProfile::Current().SetPlayFabId(socialPlayerId);
          FinishLinked();
        });
      });
    });
  });
}

// Keeps this device's progress. The logins run as in the other choice, but the local record is put
// back over the social account's data in the profile and is then saved into the account reached
// through linkedId.
void FacebookAndPlayFabManager::HandleConfirmDataLocal() {
  HideOverlay();
  if (shell::WaitingBox* overlay = Overlay()) overlay->ShowWaiting(true, "", false, false);
  const Snapshot snapshot = TakeSnapshot();
  // The local progress back in the profile, pointing at the social account.
  auto restore = [snapshot](const std::string& socialPlayerId, const std::string& linkedId) {
    std::shared_ptr<PlayerData> main = MainRecord();
    if (!main) return;
    main->SetData(snapshot.localData);
    UseProfile profile = UseProfile::Current();
    profile.SetPlayFabId(socialPlayerId);
    profile.SetLinkedId(linkedId);
    main->InitData();
  };
  LoginWithFacebook([this, snapshot, restore](std::string socialPlayerId) {
    const std::string linkedId = CurrentLinkedId();
    // LoginWithFacebook() has just applied the other account's record, so the local progress goes
    // back before the next steps, which may fail.
    restore(socialPlayerId, linkedId);
    if (snapshot.localData.empty()) return;
    LoginStep(snapshot.deviceIdOld, [this, snapshot, linkedId, socialPlayerId, restore] {
      WriteRedirect(snapshot, linkedId, [this, linkedId, socialPlayerId, restore] {
        LoginStep(linkedId, [this, linkedId, socialPlayerId, restore] {
          // Put back a second time after the two logins, so that what SaveToCloud() sends is the
          // local progress whatever they did to the profile.
          restore(socialPlayerId, linkedId);
          std::shared_ptr<PlayerData> main = MainRecord();
          if (!main) {
            SyncDataFail();
            return;
          }
          std::weak_ptr<bool> alive = alive_;
          // The choice counts as finished once the backend has confirmed this save; a failed save
          // shows the sync message and does not reload.
          main->SaveToCloud(
              [alive, this](const cloud::UpdateUserDataResult&) {
                if (!alive.expired()) FinishLinked();
              },
              [alive, this](const cloud::CloudError&) {
                if (!alive.expired()) SyncDataFail();
              },
              kChoicePushTimeout, true);
          // Posted without waiting for the save's answer, as the profile already holds its final
          // name and picture.
          Post(EventID::UPDATE_NAME_AVATAR);
        });
      });
    });
  });
}

void FacebookAndPlayFabManager::PostLinked() {
  // The member is emptied before the action runs, so the action runs at most once and may itself
  // start another login that sets a new one. The event is posted only when no action was waiting.
  if (std::function<void()> done = std::exchange(linkDone_, nullptr)) {
    done();
  } else {
    Post(EventID::ON_LOGIN_GG_OR_FB_COMPLETE);
  }
}

// The shared end of a failed choice. The pending action is dropped without being run, so a later
// link can't trigger it.
void FacebookAndPlayFabManager::SyncDataFail() {
  linkDone_ = nullptr;
  HideOverlay();
  if (shell::ConfirmBox* box = shell::ConfirmBox::Setup()) {
    box->AddMessageYes(shell::LocalizedText("s_notification_lower"), shell::LocalizedText("s_sync_failed"), nullptr);
  }
}

// Stores the social name in the profile and, with isSync, sends it to the backend as the display
// name. No error action is given, so a failed request is logged by ValidateResult() and the old
// name stays.
void FacebookAndPlayFabManager::GetUserNameFB(bool isSync) {
  Log::Info("=============SSSSS==============");
  GetFacebookUserName("me", [alive = std::weak_ptr<bool>(alive_), this, isSync](const social::Result& result) {
    if (alive.expired()) return;
    auto name = result.resultDictionary.find("name");
    if (name == result.resultDictionary.end()) {
      Log::Warning("Social name reply without a name: the profile keeps its name");
      return;
    }
    FacebookUserName = name->second;
    UseProfile::Current().SetNamePlayer(FacebookUserName);
    Post(EventID::RELOAD_NAME);
    // Sends the name as read back from the profile, so the backend gets what the profile holds.
    if (isSync) LoginController::SendDisplayName(UseProfile::Current().NamePlayer());
  }, nullptr);
}

// The id becomes the graph path, so "me" asks for "/me". Exactly one of the two actions is run, if
// given; a valid reply without a name still counts as success, and the caller has to check for it.
void FacebookAndPlayFabManager::GetFacebookUserName(std::string_view id, GraphAction onSuccess, GraphAction onError) {
  Network().API("/" + std::string(id), social::HttpMethod::kGet,
                [onSuccess = std::move(onSuccess), onError = std::move(onError)](const social::Result& result) {
                  if (ValidateResult(result, "IGraphResult")) {
                    auto name = result.resultDictionary.find("name");
                    Log::Info(Log::Line("FacebookAndPlayFabManager.GetFacebookUserName => Success! (name: ",
                                        name == result.resultDictionary.end() ? std::string() : name->second, ")"));
                    if (onSuccess) onSuccess(result);
                  } else if (onError) {
                    onError(result);
                  }
                });
}

void FacebookAndPlayFabManager::GetAvatarLink() {
  // Asks for the name along with the picture, since HandleAvatarQuery() takes a reply only when
  // both are there.
  Network().API("/me/?fields=picture.width(100).height(100),name", social::HttpMethod::kGet,
                [alive = std::weak_ptr<bool>(alive_), this](const social::Result& result) {
                  if (!alive.expired()) HandleAvatarQuery(result);
                });
}

void FacebookAndPlayFabManager::HandleAvatarQuery(const social::Result& result) {
  if (!result.error.empty()) {
    Log::Info(Log::Line("AvatarQuery  Error:", result.error));
    return;
  }
  // Read whole before anything is stored: a reply without both values
  // changes nothing.
  std::string name;
  std::string url;
  try {
    const engine::Json json = engine::Json::parse(result.rawResult);
    name = json.at("name").get<std::string>();
    url = json.at("picture").at("data").at("url").get<std::string>();
  } catch (const engine::JsonError& error) {
    Log::Warning(Log::Line("AvatarQuery unreadable: ", error.what()));
    return;
  }
  UseProfile profile = UseProfile::Current();
  {
    // The inner block closes the group before the event below is posted, so listeners run after
    // both values are written.
    engine::Prefs::Group together(engine().prefs());
    profile.SetNamePlayer(name);
    profile.SetAvatarLink(url);
  }
  Post(EventID::RELOAD_AVATAR);
  // The address is stored locally in any case, and goes to the backend only during a login. Both
  // callbacks are null, so a failed update has no effect here.
  if (Client().isLoggedIn()) {
    cloud::UpdateAvatarUrlRequest request;
    request.imageUrl = profile.AvatarLink();
    Client().UpdateAvatarUrl(request, nullptr, nullptr);
  }
}

bool FacebookAndPlayFabManager::ValidateResult(const social::Result& result, std::string_view kind) {
  // A cancelled dialog may come without an error text, so both fields are checked: cancelled with
  // an empty error still gives false.
  if (result.error.empty() && !result.cancelled) return true;
  Log::Error(Log::Line(kind, " is invalid (Cancelled=", result.cancelled ? "True" : "False", ", Error=", result.error,
                       ")"));
  return false;
}

// Ends the social session and resets the state kept here. The backend link, the linked id and the
// name in the profile are not touched.
void FacebookAndPlayFabManager::LogOutFacebook() {
  Network().LogOut();
  IsLoggedOnPlayFab = false;
  IsLoggedOnFacebook = false;
  FacebookUserName.clear();
}

void FacebookAndPlayFabManager::GetLeaderboard(std::string statisticName, bool friendsOnly, int maxResultsCount,
                                               LeaderboardAction onSuccess, int startPosition) {
  if (!IsLoggedOnPlayFab) {
    Log::Error("GetLeaderboard: not logged on the backend");
    return;
  }
  if (friendsOnly) {
    Log::Error(Log::Line("GetLeaderboard: the backend keeps no friend board for ", statisticName));
    return;
  }
  cloud::GetLeaderboardRequest request;
  request.statisticName = statisticName;
  request.startPosition = startPosition;
  request.maxResultsCount = maxResultsCount;
  std::weak_ptr<bool> alive = alive_;
  Client().GetLeaderboard(
      request,
      [alive, statisticName, onSuccess = std::move(onSuccess)](const cloud::GetLeaderboardResult& result) {
        // The caller's action is dropped along with the manager, as it may belong to objects of
        // the same lifetime.
        if (alive.expired()) return;
        if (onSuccess) onSuccess(result);
        Log::Info(Log::Line("Leaderboard ", statisticName, " Global: ", result.leaderboard.size(), " rows"));
      },
      [statisticName](const cloud::CloudError& error) {
        Log::Warning(Log::Line("Leaderboard ", statisticName, " failed: ", cloud::ErrorCodeName(error.code)));
      });
}

// Depends on the flag that SetLoggedInfo() sets and LogOutFacebook() clears, not on the network's
// own session. When it is false neither action is run, so a caller must not wait for an answer.
void FacebookAndPlayFabManager::ShareOnFacebook(GraphAction onSuccess, GraphAction onError) {
  if (!IsLoggedOnFacebook) {
    Log::Info("Share: the player is not logged in");
    return;
  }
  Network().ShareLink(_contentUrl, _contentTitle, _contentDescription, _pictureUrl,
                      [onSuccess = std::move(onSuccess), onError = std::move(onError)](const social::Result& result) {
                        if (ValidateResult(result, "IShareResult")) {
                          if (onSuccess) onSuccess(result);
                        } else if (onError) {
                          onError(result);
                        }
                      });
}

}  // namespace online
