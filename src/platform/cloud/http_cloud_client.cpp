/*
 * Sends each backend call as a POST of JSON and hands the answer to the caller's callbacks. A
 * public call turns its request into text and goes through Send, logins by way of SendLogin;
 * CallError may fail it locally, otherwise Post adds the session ticket and ReadHttpAnswer makes a
 * Reply of the response. The calls share ticket_ and playerId_: a successful login sets them,
 * later requests carry the ticket, and Logout or a kNotLoggedIn answer clears them. Callbacks of
 * posted requests check alive_ first, so an answer that arrives after destruction is dropped.
 */
#include "platform/cloud/http_cloud_client.h"

#include <utility>

#include "platform/cloud/core/wire.h"
#include "platform/cloud/http_answer.h"
#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/net/http_client.h"

namespace cloud {
namespace {

CloudError Error(ErrorCode code, std::string message) { return CloudError{code, std::move(message)}; }

// One to five digits, the length of the largest port, 65535; only the form is judged, not the
// value.
bool IsDigits(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A ticket goes into a header line as it came: anything but plain letters
// and digits is not a ticket.
bool IsTicket(std::string_view ticket) {
  if (ticket.empty() || ticket.size() > 256) return false;
  for (char c : ticket) {
    // With line breaks, colons and spaces excluded, a ticket cannot end its header line or begin
    // another.
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                       c == '_';
    if (!plain) return false;
  }
  return true;
}

// Adapts a callback without arguments to the Success form Send expects, for calls whose result
// holds nothing of use. The wrapper is never empty itself, so an empty done has to be tested
// inside it.
template <typename Result>
CloudClient::Success<Result> Dropping(std::function<void()> done) {
  return [done = std::move(done)](const Result&) {
    if (done) done();
  };
}

}  // namespace

// Returns the address as Post will use it, or nullopt with the reason in *why, which may be null.
// Trailing slashes go because the path prefix brings its own: "localhost:8080/" after the scheme
// becomes "localhost:8080".
std::optional<std::string> HttpCloudClient::CheckServerUrl(std::string_view url, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  bool https = false;
  if (url.starts_with("https://")) {
    https = true;
    url.remove_prefix(8);
  } else if (url.starts_with("http://")) {
    url.remove_prefix(7);
  } else {
    return refuse("the server's address must start with http:// or https://");
  }
  std::string_view host = url;
  std::string_view port;
  // A bracketed IPv6 host has colons of its own, so the port is looked for after the bracket.
  // "[::1]:8080" has close at 4, giving host "[::1]" with its brackets and port "8080".
  if (host.starts_with("[")) {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return refuse("the server's address is not host:port");
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty()) {
      if (port[0] != ':') return refuse("the server's address is not host:port");
      port.remove_prefix(1);
    }
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  // Only host and port may remain: a path, query, fragment or user part is refused. A second colon
  // stays in the port and fails there, as "a:1:2" gives port "1:2".
  if (host.empty() || (!port.empty() && !IsDigits(port)) || host.find_first_of("/?#@ \\") != std::string_view::npos) {
    return refuse("the server's address is not host:port");
  }
  // Loopback is recognised by these exact spellings. Any other host needs https, since requests
  // carry the session ticket.
  const bool loopback = host == "127.0.0.1" || host == "localhost" || host == "[::1]";
  if (!https && !loopback) return refuse("plain http is for a server on this machine; use https");
  // url still holds the host together with its port; host and port were only views into it.
  return std::string(https ? "https://" : "http://") + std::string(url);
}

HttpCloudClient::HttpCloudClient(engine::Engine& engine, std::string serverUrl)
    : engine_(engine), replies_(engine.scheduler()) {
  // A refused address does not throw: url_ stays empty and every call then fails in CallError with
  // the reason kept in urlProblem_.
  if (std::optional<std::string> checked = CheckServerUrl(serverUrl, &urlProblem_)) url_ = std::move(*checked);
}

// A reply being delivered may hold the flag's memory through its lock, so the flag is also set to
// false rather than left to expire.
HttpCloudClient::~HttpCloudClient() { *alive_ = false; }

// Forgets the session on this side only; nothing is sent, and requests already posted keep the
// ticket in their headers.
void HttpCloudClient::Logout() {
  ticket_.clear();
  playerId_.clear();
}

std::optional<CloudError> HttpCloudClient::CallError() {
  // The address is checked before TakeNextFailure, so a client without one takes no prepared
  // failure. A prepared failure in turn wins over being offline.
  if (url_.empty()) return Error(ErrorCode::kConnectionError, "No server to call: " + urlProblem_);
  if (auto failure = knobs_.TakeNextFailure()) {
    return CloudError{static_cast<ErrorCode>(failure->code), failure->message};
  }
  if (knobs_.offline() || !device::Device::Of(engine_).isOnline()) {
    return Error(ErrorCode::kConnectionError, "The backend cannot be reached");
  }
  return std::nullopt;
}

void HttpCloudClient::Post(std::string_view call, std::string body,
                           std::function<void(const net::HttpResponse& response)> done) {
  std::vector<std::string> headers = {"Content-Type: application/json"};
  // Without a session the header is left out, as for a first login.
  if (!ticket_.empty()) headers.push_back(std::string(wire::kTicketHeader) + ": " + ticket_);
  net::HttpOptions options;
  options.connectTimeoutSeconds = 5;
  options.timeoutSeconds = kTimeoutSeconds;
  // 16u << 20 is 16,777,216 bytes, twice the wire's limit for a request body.
  options.maxBodyBytes = 16u << 20;
  std::weak_ptr<bool> alive = alive_;
  // Read when the request is sent, so a later change of the knob does not affect this call.
  const double latency = knobs_.latency();
  net::HttpClient::Of(engine_).Post(
      url_ + std::string(wire::kPathPrefix) + std::string(call), std::move(body), std::move(headers),
      [this, alive, latency, done = std::move(done)](const net::HttpResponse& response) {
        // The response is copied because a delayed delivery outlives the reference. The flag is
        // tested again on delivery, as the client may go away during the delay.
        auto deliver = [alive, done, response] {
          if (auto live = alive.lock(); live && *live) done(response);
        };
        if (latency <= 0) {
          // deliver captures no this and makes its own check; the other branch uses replies_, a
          // member, and must check before touching it.
          deliver();
        } else if (auto live = alive.lock(); live && *live) {
          replies_.After(latency, deliver);
        }
      },
      options);
}

// At most one of the two callbacks runs, and either may be empty.
template <typename Result>
void HttpCloudClient::Send(std::string_view call, std::string body, Success<Result> onSuccess, ErrorCallback onError) {
  if (auto error = CallError()) {
    // A local failure is reported through replies_ with the same latency as an answer, not by
    // calling onError from here.
    replies_.After(knobs_.latency(), [error = *error, onError = std::move(onError)] {
      if (onError) onError(error);
    });
    return;
  }
  // Kept to tell which session a late answer belongs to: if a call sent with ticket A is answered
  // kNotLoggedIn after a new login stored B, B is left alone.
  const std::string sentWith = ticket_;
  Post(call, std::move(body),
       [this, sentWith, onSuccess = std::move(onSuccess),
        onError = std::move(onError)](const net::HttpResponse& response) {
         const Reply<Result> reply = ReadHttpAnswer<Result>(response, "The backend");
         if (reply.ok()) {
           if (onSuccess) onSuccess(*reply.result);
           return;
         }
         // The server no longer knows the session this call carried.
         if (reply.error.code == ErrorCode::kNotLoggedIn && ticket_ == sentWith) Logout();
         // Runs after Logout, so a handler that starts a new login no longer sends the rejected
         // ticket.
         if (onError) onError(reply.error);
       });
}

// Wraps onSuccess so that the session is stored before the caller hears of it. onError is copied
// into the wrapper, since Send needs it too.
void HttpCloudClient::SendLogin(std::string_view call, std::string body, Success<LoginResult> onSuccess,
                                ErrorCallback onError) {
  Send<LoginResult>(
      call, std::move(body),
      [this, onSuccess = std::move(onSuccess), onError](const LoginResult& result) {
        // Checked before anything is stored: an unusable answer becomes an error and leaves the
        // previous session as it was.
        if (!IsTicket(result.sessionTicket) || result.playerId.empty()) {
          if (onError) onError(Error(ErrorCode::kUnknown, "The backend's answer is not understood"));
          return;
        }
        ticket_ = result.sessionTicket;
        playerId_ = result.playerId;
        LoginResult handed = result;
        // The caller gets a copy without the ticket, which stays inside this class.
        handed.sessionTicket.clear();
        if (onSuccess) onSuccess(handed);
      },
      onError);
}

void HttpCloudClient::LoginWithCustomId(const LoginWithCustomIdRequest& request, Success<LoginResult> onSuccess,
                                        ErrorCallback onError) {
  // dump() with its defaults throws on text that is not UTF-8. Login identifiers are thus never
  // altered, where a replaced character would name a different account.
  SendLogin(wire::kLoginWithCustomID, wire::ToJson(request).dump(), std::move(onSuccess), std::move(onError));
}

void HttpCloudClient::LoginWithFacebook(const LoginWithFacebookRequest& request, Success<LoginResult> onSuccess,
                                        ErrorCallback onError) {
  SendLogin(wire::kLoginWithFacebook, wire::ToJson(request).dump(), std::move(onSuccess), std::move(onError));
}

void HttpCloudClient::RegisterPlayFabUser(const RegisterPlayFabUserRequest& request, Success<LoginResult> onSuccess,
                                          ErrorCallback onError) {
  SendLogin(wire::kRegisterPlayFabUser, wire::ToJson(request).dump(), std::move(onSuccess), std::move(onError));
}

void HttpCloudClient::LoginWithEmailAddress(const LoginWithEmailAddressRequest& request, Success<LoginResult> onSuccess,
                                            ErrorCallback onError) {
  SendLogin(wire::kLoginWithEmailAddress, wire::ToJson(request).dump(), std::move(onSuccess), std::move(onError));
}

void HttpCloudClient::LinkFacebookAccount(const LinkFacebookAccountRequest& request, std::function<void()> onSuccess,
                                          ErrorCallback onError) {
  // Linking uses Send, not SendLogin, so the current ticket and player id stay in place.
  Send<Empty>(wire::kLinkFacebookAccount, wire::ToJson(request).dump(), Dropping<Empty>(std::move(onSuccess)),
              std::move(onError));
}

void HttpCloudClient::LinkGoogleAccount(const LinkGoogleAccountRequest& request, std::function<void()> onSuccess,
                                        ErrorCallback onError) {
  Send<Empty>(wire::kLinkGoogleAccount, wire::ToJson(request).dump(), Dropping<Empty>(std::move(onSuccess)),
              std::move(onError));
}

void HttpCloudClient::LoginWithGoogleAccount(const LoginWithGoogleAccountRequest& request,
                                             Success<LoginResult> onSuccess, ErrorCallback onError) {
  SendLogin(wire::kLoginWithGoogleAccount, wire::ToJson(request).dump(), std::move(onSuccess), std::move(onError));
}

// Texts of the player's own go out as they are; what is not UTF-8 is
// replaced rather than failing the call.
#define PERCHLINE_DUMP(request) wire::ToJson(request).dump(-1, ' ', false, engine::Json::error_handler_t::replace)

void HttpCloudClient::UpdateUserData(const UpdateUserDataRequest& request, Success<UpdateUserDataResult> onSuccess,
                                     ErrorCallback onError) {
  // The body is written on one line without indentation; an invalid byte such as 0xFF in a value
  // goes out as U+FFFD.
  Send<UpdateUserDataResult>(wire::kUpdateUserData, PERCHLINE_DUMP(request), std::move(onSuccess), std::move(onError));
}

void HttpCloudClient::GetUserData(const GetUserDataRequest& request, Success<GetUserDataResult> onSuccess,
                                  ErrorCallback onError) {
  Send<GetUserDataResult>(wire::kGetUserData, PERCHLINE_DUMP(request), std::move(onSuccess), std::move(onError));
}

void HttpCloudClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                             Success<UpdatePlayerStatisticsResult> onSuccess, ErrorCallback onError) {
  Send<UpdatePlayerStatisticsResult>(wire::kUpdatePlayerStatistics, PERCHLINE_DUMP(request), std::move(onSuccess),
                                     std::move(onError));
}

void HttpCloudClient::GetLeaderboard(const GetLeaderboardRequest& request, Success<GetLeaderboardResult> onSuccess,
                                     ErrorCallback onError) {
  Send<GetLeaderboardResult>(wire::kGetLeaderboard, PERCHLINE_DUMP(request), std::move(onSuccess), std::move(onError));
}

void HttpCloudClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                 Success<GetLeaderboardResult> onSuccess, ErrorCallback onError) {
  // Answers with the same result type as GetLeaderboard, so callers can handle both alike.
  Send<GetLeaderboardResult>(wire::kGetLeaderboardAroundPlayer, PERCHLINE_DUMP(request), std::move(onSuccess),
                             std::move(onError));
}

void HttpCloudClient::UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                                 std::function<void()> onSuccess, ErrorCallback onError) {
  Send<Empty>(wire::kUpdateUserTitleDisplayName, PERCHLINE_DUMP(request), Dropping<Empty>(std::move(onSuccess)),
              std::move(onError));
}

void HttpCloudClient::UpdateAvatarUrl(const UpdateAvatarUrlRequest& request, std::function<void()> onSuccess,
                                      ErrorCallback onError) {
  Send<Empty>(wire::kUpdateAvatarUrl, PERCHLINE_DUMP(request), Dropping<Empty>(std::move(onSuccess)),
              std::move(onError));
}

void HttpCloudClient::GetTime(Success<GetTimeResult> onSuccess, ErrorCallback onError) {
  // There is no request type here, but the wire wants a JSON object as body, hence "{}" and not an
  // empty string.
  Send<GetTimeResult>(wire::kGetTime, "{}", std::move(onSuccess), std::move(onError));
}

void HttpCloudClient::GetStoreItems(const GetStoreItemsRequest& request, Success<GetStoreItemsResult> onSuccess,
                                    ErrorCallback onError) {
  Send<GetStoreItemsResult>(wire::kGetStoreItems, PERCHLINE_DUMP(request), std::move(onSuccess), std::move(onError));
}

#undef PERCHLINE_DUMP

}  // namespace cloud
