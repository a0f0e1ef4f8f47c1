/*
 * Maps an HTTP call onto a method of BackendCore and its result back onto a status and a JSON
 * body. Route checks the method, picks one of two tables by path prefix, looks up the rest of the
 * path as the call's name and runs the handler found there. Handlers read a typed request from the
 * JSON, call the core and pass the reply through Answer, while failures noticed in the routing
 * itself go through Refuse. Nothing is kept between calls except the two constant tables, so all
 * lasting state is in the core.
 */
#include "backend_routes.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/cloud/core/wire.h"

namespace server {
namespace {

using cloud::BackendCore;
using cloud::CloudError;
using cloud::ErrorCode;
using cloud::wire::Json;
namespace wire = cloud::wire;

// For errors found here rather than by the core. The caller picks the status, which goes both into
// the HTTP answer and into the error body, so the two agree.
HttpAnswer Refuse(int status, ErrorCode code, std::string message) {
  return {status, wire::ErrorBody(status, CloudError{code, std::move(message)})};
}

// Turns a core reply into an answer. The result is dereferenced only after ok(), and on failure
// the HTTP status is derived from the reply's error code. Result selects the ToJson overload, so
// each reply type used in the tables needs one.
template <typename Result>
HttpAnswer Answer(const cloud::Reply<Result>& reply) {
  if (reply.ok()) return {200, wire::SuccessBody(wire::ToJson(*reply.result))};
  const int status = wire::HttpStatusOf(reply.error.code);
  return {status, wire::ErrorBody(status, reply.error)};
}

using Handler = std::function<HttpAnswer(BackendCore&, std::string_view ticket, const Json& request)>;

// Wraps a typed core call as a Handler, so every table entry gets the same decoding and answering.
// Request must be named by the caller because it cannot be deduced, while Call is deduced from the
// lambda. FromJson may throw a WireError, which Route turns into a 400.
template <typename Request, typename Call>
Handler Calls(Call call) {
  // The call is captured by copy because the returned handler stays in a static table long after
  // the parameter is gone.
  return [call](BackendCore& core, std::string_view ticket, const Json& request) {
    return Answer(call(core, ticket, wire::FromJson<Request>(request)));
  };
}

// Built once, on the first call, and constant afterwards. The language makes that first
// initialisation thread-safe. std::less<> lets find take a string_view without making a
// std::string for each request. The keys are call names without the path prefix.
const std::map<std::string, Handler, std::less<>>& Handlers() {
  static const std::map<std::string, Handler, std::less<>> handlers = {
      {std::string(wire::kLoginWithCustomID),
       Calls<cloud::LoginWithCustomIdRequest>(
           [](BackendCore& core, std::string_view, const auto& request) { return core.LoginWithCustomId(request); })},
      {std::string(wire::kLoginWithFacebook),
       Calls<cloud::LoginWithFacebookRequest>(
           [](BackendCore& core, std::string_view, const auto& request) { return core.LoginWithFacebook(request); })},
      {std::string(wire::kRegisterPlayFabUser),
       Calls<cloud::RegisterPlayFabUserRequest>(
           [](BackendCore& core, std::string_view, const auto& request) { return core.RegisterPlayFabUser(request); })},
      {std::string(wire::kLoginWithEmailAddress),
       Calls<cloud::LoginWithEmailAddressRequest>(
           [](BackendCore& core, std::string_view, const auto& request) { return core.LoginWithEmailAddress(request); })},
      {std::string(wire::kLinkFacebookAccount),
       Calls<cloud::LinkFacebookAccountRequest>([](BackendCore& core, std::string_view ticket, const auto& request) {
         // Linking passes the session ticket on to the core, whereas the login handlers leave that
         // parameter unnamed and do not use it.
         return core.LinkFacebookAccount(ticket, request);
       })},
      {std::string(wire::kLinkGoogleAccount),
       Calls<cloud::LinkGoogleAccountRequest>([](BackendCore& core, std::string_view ticket, const auto& request) {
         return core.LinkGoogleAccount(ticket, request);
       })},
      {std::string(wire::kLoginWithGoogleAccount),
       Calls<cloud::LoginWithGoogleAccountRequest>([](BackendCore& core, std::string_view, const auto& request) {
         // This is a login, so the ticket is ignored here as in the other login calls, although
         // the linking entries around it use theirs.
         return core.LoginWithGoogleAccount(request);
       })},
      {std::string(wire::kUpdateUserData),
       Calls<cloud::UpdateUserDataRequest>([](BackendCore& core, std::string_view ticket, const auto& request) {
         return core.UpdateUserData(ticket, request);
       })},
      {std::string(wire::kGetUserData),
       Calls<cloud::GetUserDataRequest>([](BackendCore& core, std::string_view ticket, const auto& request) {
         return core.GetUserData(ticket, request);
       })},
      {std::string(wire::kUpdatePlayerStatistics),
       Calls<cloud::UpdatePlayerStatisticsRequest>([](BackendCore& core, std::string_view ticket, const auto& request) {
         return core.UpdatePlayerStatistics(ticket, request);
       })},
      {std::string(wire::kGetLeaderboard),
       Calls<cloud::GetLeaderboardRequest>([](BackendCore& core, std::string_view ticket, const auto& request) {
         return core.GetLeaderboard(ticket, request);
       })},
      {std::string(wire::kGetLeaderboardAroundPlayer),
       Calls<cloud::GetLeaderboardAroundPlayerRequest>(
           [](BackendCore& core, std::string_view ticket, const auto& request) {
             return core.GetLeaderboardAroundPlayer(ticket, request);
           })},
      {std::string(wire::kUpdateUserTitleDisplayName),
       Calls<cloud::UpdateUserTitleDisplayNameRequest>(
           [](BackendCore& core, std::string_view ticket, const auto& request) {
             return core.UpdateUserTitleDisplayName(ticket, request);
           })},
      {std::string(wire::kUpdateAvatarUrl),
       Calls<cloud::UpdateAvatarUrlRequest>([](BackendCore& core, std::string_view ticket, const auto& request) {
         return core.UpdateAvatarUrl(ticket, request);
       })},
      {std::string(wire::kGetTime),
       [](BackendCore& core, std::string_view ticket, const Json&) { return Answer(core.GetTime(ticket)); }},
      {std::string(wire::kGetStoreItems),
       Calls<cloud::GetStoreItemsRequest>([](BackendCore& core, std::string_view ticket, const auto& request) {
         return core.GetStoreItems(ticket, request);
       })},
  };
  return handlers;
}

// The social stand-in's calls: no session, since the social network is not
// the game's backend; a token is acted on only by whoever holds it.
using SocialHandler = std::function<HttpAnswer(BackendCore&, const Json& request)>;

// Works like Handlers() but its handlers get no ticket. They do not go through Calls, because the
// core's social methods return plain values, and each entry wraps its value in a Reply so that
// Answer produces the same kind of body.
const std::map<std::string, SocialHandler, std::less<>>& SocialHandlers() {
  static const std::map<std::string, SocialHandler, std::less<>> handlers = {
      {std::string(wire::kSocialIdentities),
       [](BackendCore& core, const Json&) {
         return Answer(cloud::Reply<cloud::SocialIdentitiesResult>::Of({core.SocialIdentities()}));
       }},
      {std::string(wire::kSocialIssueToken),
       [](BackendCore& core, const Json& json) {
         const auto request = wire::FromJson<cloud::SocialIssueTokenRequest>(json);
         std::string token = core.IssueSocialToken(request.socialId);
         // The core signals an identity it does not know with an empty token, so this test must
         // come before the token is moved into a success reply.
         if (token.empty()) return Refuse(400, ErrorCode::kInvalidParams, "Unknown identity");
         return Answer(cloud::Reply<cloud::SocialTokenResult>::Of({std::move(token)}));
       }},
      {std::string(wire::kSocialIdentityOf),
       [](BackendCore& core, const Json& json) {
         const auto request = wire::FromJson<cloud::SocialTokenRequest>(json);
         std::optional<cloud::SocialIdentity> who = core.SocialIdentityOf(request.accessToken);
         // An empty optional means the token names nobody. It gets its own error code, so a caller
         // can tell it from a malformed request, which is also a 400.
         if (!who) return Refuse(400, ErrorCode::kInvalidSocialToken, "The access token is not valid");
         return Answer(cloud::Reply<cloud::SocialIdentity>::Of(std::move(*who)));
       }},
      {std::string(wire::kSocialRevokeToken),
       [](BackendCore& core, const Json& json) {
         // Nothing is read back from the core, so the answer is the same empty success whether or
         // not the token was in use.
         core.RevokeSocialToken(wire::FromJson<cloud::SocialTokenRequest>(json).accessToken);
         return Answer(cloud::Reply<cloud::Empty>::Of({}));
       }},
  };
  return handlers;
}

}  // namespace

HttpAnswer Route(BackendCore& core, std::string_view method, std::string_view target, std::string_view ticket,
                 std::string_view body) {
  // The method is tested before the path, so a GET for an unknown call gets 405 and not 404.
  if (method != "POST") return Refuse(405, ErrorCode::kInvalidParams, "Every call is a POST");
  try {
    // The social prefix is tried first, so a target that matched both prefixes would go to the
    // social table and lose its ticket.
    if (target.starts_with(wire::kSocialPathPrefix)) {
      // starts_with guarantees that the target is at least as long as the prefix, so substr cannot
      // throw. A target that is only the prefix is looked up as an empty name.
      auto handler = SocialHandlers().find(target.substr(wire::kSocialPathPrefix.size()));
      if (handler == SocialHandlers().end()) return Refuse(404, ErrorCode::kInvalidParams, "No such call");
      return handler->second(core, wire::ParseRequest(body));
    }
    if (!target.starts_with(wire::kPathPrefix)) return Refuse(404, ErrorCode::kInvalidParams, "No such call");
    // Everything after the prefix has to equal a key, so an added slash or query string makes it
    // another name and gives 404.
    auto handler = Handlers().find(target.substr(wire::kPathPrefix.size()));
    if (handler == Handlers().end()) return Refuse(404, ErrorCode::kInvalidParams, "No such call");
    // The body is parsed only once the call is known, so an unknown name gives 404 even with a
    // broken body. It is parsed for every known call, including the time call, whose handler
    // ignores the request.
    const Json request = wire::ParseRequest(body);
    return handler->second(core, ticket, request);
  } catch (const wire::WireError& why) {
    // Covers ParseRequest and the FromJson calls inside the handlers, which is why the handlers
    // run within the try block. Exceptions of other types are not caught here and reach the caller
    // of Route.
    return Refuse(400, ErrorCode::kInvalidParams, std::string("Bad request: ") + why.what());
  }
}

}  // namespace server
