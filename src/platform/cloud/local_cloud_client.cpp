/*
 * Answers the game's cloud calls from a backend core running in the same process. A call is
 * wrapped in a lambda and given to Answer, which waits out the latency, checks for a scripted
 * failure or offline, opens the core if needed, runs the lambda and reports to one of the two
 * callbacks. Logins take the same path through AnswerLogin, which keeps the new ticket and player
 * id; the calls that need a session read that ticket when their own answer is due, not when they
 * are made. AddPlayer and SetStatistic skip the queue and write to the core at once.
 */
#include "platform/cloud/local_cloud_client.h"

#include <filesystem>
#include <utility>

#include "platform/device/device.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"

namespace cloud {
namespace {

namespace fs = std::filesystem;

// Engine extension that owns the engine's one client. It starts empty and is filled by Of on first
// use or by Install.
struct ClientSlot {
  explicit ClientSlot(engine::Engine&) {}
  std::unique_ptr<CloudClient> client;
};

CloudError Error(ErrorCode code, std::string message) { return CloudError{code, std::move(message)}; }

// Falls back to default rules when the resource is missing or does not parse, so the backend still
// opens and only the log tells of the problem.
BackendRules RulesOf(engine::Engine& engine) {
  const std::string* text = engine.resources().LoadText(BackendRules::kResourceName);
  std::string why = "the resource is missing";
  // `why` already holds the reason for a missing text; Parse is handed the same string for its own
  // reason.
  if (text) {
    if (std::optional<BackendRules> rules = BackendRules::Parse(*text, why)) return std::move(*rules);
  }
  // Without its rules the backend shares nothing and takes no statistics.
  engine::Log::Error(engine::Log::Line("Cloud: no title rules (", BackendRules::kResourceName, ": ", why, ")"));
  return {};
}

}  // namespace

// A local client is made only when the slot is empty, so an Install before the first Of means no
// local client is ever built.
CloudClient& CloudClient::Of(engine::Engine& engine) {
  ClientSlot& slot = engine.Extension<ClientSlot>();
  if (!slot.client) slot.client = std::make_unique<LocalCloudClient>(engine);
  return *slot.client;
}

// The former client is destroyed here, so references taken from Of earlier must not be used
// afterwards. Installing nullptr empties the slot, and the next Of makes a local client again.
void CloudClient::Install(engine::Engine& engine, std::unique_ptr<CloudClient> client) {
  engine.Extension<ClientSlot>().client = std::move(client);
}

// No store is opened here; sharedCore does that on first need.
LocalCloudClient::LocalCloudClient(engine::Engine& engine) : engine_(engine), replies_(engine.scheduler()) {}

// sharedCore returns the given core as it is: no file is opened, no rules are loaded and its clock
// is left alone. With a null core the client opens its own, like the other constructor.
LocalCloudClient::LocalCloudClient(engine::Engine& engine, std::shared_ptr<BackendCore> core)
    : engine_(engine), replies_(engine.scheduler()), core_(std::move(core)) {}

// A shared core can outlive this client, so its session is ended rather than left behind in the
// core.
LocalCloudClient::~LocalCloudClient() { Logout(); }

// The reference is taken before ownership moves into the slot. It stays valid because the object
// itself does not move, until another client is installed.
LocalCloudClient& LocalCloudClient::InstallOn(engine::Engine& engine) {
  auto client = std::make_unique<LocalCloudClient>(engine);
  LocalCloudClient& ref = *client;
  Install(engine, std::move(client));
  return ref;
}

// Opens the store once and keeps it. `core_` is set only on success, so after a failed open the
// next call tries again, and logs again if that fails too. A data folder "/data/game" gives
// "/data/game/cloud.db"; an empty folder gives the in-memory store.
std::shared_ptr<BackendCore> LocalCloudClient::sharedCore() {
  if (!core_) {
    const fs::path folder = device::Device::Of(engine_).persistentDataPath();
    const std::string path = folder.empty() ? std::string(BackendCore::kInMemory) : (folder / kDatabaseFile).string();
    std::string note;
    std::unique_ptr<BackendCore> core = BackendCore::Open(path, RulesOf(engine_), note);
    if (!core) {
      engine::Log::Error(engine::Log::Line("Cloud: cannot open the backend store: ", note));
      return nullptr;
    }
    // A core that opened may still come with a note; it is logged as a warning and the core is
    // used.
    if (!note.empty()) engine::Log::Warning(engine::Log::Line("Cloud: ", note));
    // The backend's time is the true time of day, which tests may set.
    core->SetClock([] { return device::UnbiasedClock::Current().DeviceUtcNow().ToSystem(); });
    // Stored last, so no caller gets a core of ours before its clock is set.
    core_ = std::move(core);
  }
  return core_;
}

// The temporary shared pointer ends here, but `core_` keeps its own hold, so the raw pointer stays
// good while this client keeps the core.
BackendCore* LocalCloudClient::core() { return sharedCore().get(); }

// Looks at `core_` rather than core(), so logging out never opens a store. A second call finds no
// ticket and ends nothing. A login still waiting in the queue is not cancelled and logs the client
// in when it is answered.
void LocalCloudClient::Logout() {
  if (core_ && !ticket_.empty()) core_->EndSession(ticket_);
  ticket_.clear();
  playerId_.clear();
}

// The scripted failure is taken first, so it is used up by the next call even while offline.
std::optional<CloudError> LocalCloudClient::CallError() {
  if (auto failure = knobs_.TakeNextFailure()) {
    return CloudError{static_cast<ErrorCode>(failure->code), failure->message};
  }
  if (knobs_.offline() || !device::Device::Of(engine_).isOnline()) {
    return Error(ErrorCode::kConnectionError, "The backend cannot be reached");
  }
  return std::nullopt;
}

// The path of every queued call. Everything is decided when the answer is due: a call made online
// fails if the device has gone offline by then. The queued lambda is not mutable, so `call` has to
// be callable as const.
template <typename Result, typename Call>
void LocalCloudClient::Answer(Call call, Success<Result> onSuccess, ErrorCallback onError) {
  replies_.After(knobs_.latency(), [this, call = std::move(call), onSuccess = std::move(onSuccess),
                                    onError = std::move(onError)] {
    // Run on the spot to give one reply from several exits. The error check comes before core(),
    // so an offline call does not open the store.
    Reply<Result> reply = [&] {
      if (auto error = CallError()) return Reply<Result>::Fail(*error);
      BackendCore* backend = core();
      if (!backend) return Reply<Result>::Fail(Error(ErrorCode::kStorageError, "Cannot open the backend store"));
      return call(*backend);
    }();
    if (reply.ok()) {
      if (onSuccess) onSuccess(*reply.result);
      return;
    }
    // The backend does not know this session (any more).
    if (reply.error.code == ErrorCode::kNotLoggedIn) {
      // Cleared before onError runs, so the handler already sees isLoggedIn() as false. A scripted
      // failure carrying this code logs the client out in the same way.
      ticket_.clear();
      playerId_.clear();
    }
    if (onError) onError(reply.error);
  });
}

namespace {

// Adapts a callback without arguments to one that takes a result. The wrapper itself is never
// empty, so the test for a missing `done` has to be inside it. Result cannot be deduced and is
// named by the caller.
template <typename Result>
CloudClient::Success<Result> Dropping(std::function<void()> done) {
  return [done = std::move(done)](const Result&) {
    if (done) done();
  };
}

}  // namespace

// The session changes only when the login succeeds; a failed one leaves the current session in
// place, unless its code is kNotLoggedIn, which Answer treats as a lost session.
void LocalCloudClient::AnswerLogin(std::function<Reply<LoginResult>(BackendCore&)> call,
                                   Success<LoginResult> onSuccess, ErrorCallback onError) {
  Answer<LoginResult>(
      [this, call = std::move(call)](BackendCore& backend) {
        Reply<LoginResult> reply = call(backend);
        if (reply.ok()) {
          // One session per client: the one it had ends.
          if (!ticket_.empty()) backend.EndSession(ticket_);
          // Moves the ticket out of the result, so onSuccess receives an empty sessionTicket and
          // has to ask the client for it. Logged in with ticket A and given B: A is ended,
          // `ticket_` becomes B. This happens before onSuccess, which therefore sees the client
          // logged in.
          ticket_ = std::exchange(reply.result->sessionTicket, {});
          playerId_ = reply.result->playerId;
        }
        return reply;
      },
      std::move(onSuccess), std::move(onError));
}

// The request is captured by copy, as in the other calls, because the lambda runs after the
// caller's reference may be gone.
void LocalCloudClient::LoginWithCustomId(const LoginWithCustomIdRequest& request, Success<LoginResult> onSuccess,
                                         ErrorCallback onError) {
  AnswerLogin([request](BackendCore& backend) { return backend.LoginWithCustomId(request); }, std::move(onSuccess),
              std::move(onError));
}

void LocalCloudClient::LoginWithFacebook(const LoginWithFacebookRequest& request, Success<LoginResult> onSuccess,
                                         ErrorCallback onError) {
  AnswerLogin([request](BackendCore& backend) { return backend.LoginWithFacebook(request); }, std::move(onSuccess),
              std::move(onError));
}

// Registering counts as a login: on success the client holds the new player's session and its
// former one has ended.
void LocalCloudClient::RegisterPlayFabUser(const RegisterPlayFabUserRequest& request, Success<LoginResult> onSuccess,
                                           ErrorCallback onError) {
  AnswerLogin([request](BackendCore& backend) { return backend.RegisterPlayFabUser(request); }, std::move(onSuccess),
              std::move(onError));
}

void LocalCloudClient::LoginWithEmailAddress(const LoginWithEmailAddressRequest& request,
                                             Success<LoginResult> onSuccess, ErrorCallback onError) {
  AnswerLogin([request](BackendCore& backend) { return backend.LoginWithEmailAddress(request); }, std::move(onSuccess),
              std::move(onError));
}

// `ticket_` is read through `this` when the answer is due, so a link queued behind a login uses
// the new ticket if that login was answered first.
void LocalCloudClient::LinkFacebookAccount(const LinkFacebookAccountRequest& request, std::function<void()> onSuccess,
                                           ErrorCallback onError) {
  Answer<Empty>([this, request](BackendCore& backend) { return backend.LinkFacebookAccount(ticket_, request); },
                Dropping<Empty>(std::move(onSuccess)), std::move(onError));
}

void LocalCloudClient::LinkGoogleAccount(const LinkGoogleAccountRequest& request, std::function<void()> onSuccess,
                                         ErrorCallback onError) {
  Answer<Empty>([this, request](BackendCore& backend) { return backend.LinkGoogleAccount(ticket_, request); },
                Dropping<Empty>(std::move(onSuccess)), std::move(onError));
}

void LocalCloudClient::LoginWithGoogleAccount(const LoginWithGoogleAccountRequest& request,
                                              Success<LoginResult> onSuccess, ErrorCallback onError) {
  AnswerLogin([request](BackendCore& backend) { return backend.LoginWithGoogleAccount(request); },
              std::move(onSuccess), std::move(onError));
}

void LocalCloudClient::UpdateUserData(const UpdateUserDataRequest& request, Success<UpdateUserDataResult> onSuccess,
                                      ErrorCallback onError) {
  Answer<UpdateUserDataResult>(
      [this, request](BackendCore& backend) { return backend.UpdateUserData(ticket_, request); },
      std::move(onSuccess), std::move(onError));
}

void LocalCloudClient::GetUserData(const GetUserDataRequest& request, Success<GetUserDataResult> onSuccess,
                                   ErrorCallback onError) {
  Answer<GetUserDataResult>([this, request](BackendCore& backend) { return backend.GetUserData(ticket_, request); },
                            std::move(onSuccess), std::move(onError));
}

void LocalCloudClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                              Success<UpdatePlayerStatisticsResult> onSuccess,
                                              ErrorCallback onError) {
  Answer<UpdatePlayerStatisticsResult>(
      [this, request](BackendCore& backend) { return backend.UpdatePlayerStatistics(ticket_, request); },
      std::move(onSuccess), std::move(onError));
}

void LocalCloudClient::GetLeaderboard(const GetLeaderboardRequest& request, Success<GetLeaderboardResult> onSuccess,
                                      ErrorCallback onError) {
  Answer<GetLeaderboardResult>(
      [this, request](BackendCore& backend) { return backend.GetLeaderboard(ticket_, request); },
      std::move(onSuccess), std::move(onError));
}

void LocalCloudClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                  Success<GetLeaderboardResult> onSuccess, ErrorCallback onError) {
  Answer<GetLeaderboardResult>(
      [this, request](BackendCore& backend) { return backend.GetLeaderboardAroundPlayer(ticket_, request); },
      std::move(onSuccess), std::move(onError));
}

void LocalCloudClient::UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                                  std::function<void()> onSuccess, ErrorCallback onError) {
  Answer<Empty>([this, request](BackendCore& backend) { return backend.UpdateUserTitleDisplayName(ticket_, request); },
                Dropping<Empty>(std::move(onSuccess)), std::move(onError));
}

void LocalCloudClient::UpdateAvatarUrl(const UpdateAvatarUrlRequest& request, std::function<void()> onSuccess,
                                       ErrorCallback onError) {
  Answer<Empty>([this, request](BackendCore& backend) { return backend.UpdateAvatarUrl(ticket_, request); },
                Dropping<Empty>(std::move(onSuccess)), std::move(onError));
}

// Even the time is asked for with the session ticket.
void LocalCloudClient::GetTime(Success<GetTimeResult> onSuccess, ErrorCallback onError) {
  Answer<GetTimeResult>([this](BackendCore& backend) { return backend.GetTime(ticket_); }, std::move(onSuccess),
                        std::move(onError));
}

void LocalCloudClient::GetStoreItems(const GetStoreItemsRequest& request, Success<GetStoreItemsResult> onSuccess,
                                     ErrorCallback onError) {
  Answer<GetStoreItemsResult>([this, request](BackendCore& backend) { return backend.GetStoreItems(ticket_, request); },
                              std::move(onSuccess), std::move(onError));
}

// Goes straight to the core: no latency, offline check or scripted failure applies, and the
// client's own session is untouched.
std::string LocalCloudClient::AddPlayer(const std::string& customId, const std::string& displayName) {
  BackendCore* backend = core();
  return backend ? backend->AddPlayer(customId, displayName) : std::string();
}

// Direct like AddPlayer; without a store the && stops before the core is used and gives false.
bool LocalCloudClient::SetStatistic(const std::string& playerId, const std::string& statisticName, int32_t value) {
  BackendCore* backend = core();
  return backend && backend->SetStatistic(playerId, statisticName, value);
}

}  // namespace cloud
