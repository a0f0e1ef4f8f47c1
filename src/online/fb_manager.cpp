/*
 * Wraps the social client for login, invites, app requests, friend lists, likes and sharing. Login
 * and logout results go out as events through _facebookWrapper, while the other answers go to
 * action members that are skipped when unset. The list queries share _listNode, so a new reply
 * replaces the nodes of the one before. An app link leads from CheckAppLink() through
 * GetRequestInvite() to HandleAppRequest(), with the ids from the link kept in linkedRequestIds_
 * between the two requests. The page cursor for invitable friends is kept in the preferences from
 * one call to the next.
 */
#include "online/fb_manager.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "shell/core/event_dispatcher.h"
#include "shell/core/event_id.h"
#include "shell/popups/waiting_box.h"

namespace online {
namespace {

using engine::Log;

// The value 0 to 15 of a hex digit in either case, or -1 for any other character, which Unescape()
// uses to leave a broken escape as it is.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns %XX into its byte: in "%2C" the digits give 2 * 16 + 12 = 44, a comma. A '%' without two
// hex digits after it is copied unchanged, so "100%" stays "100%", and a '+' is not turned into a
// space.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A graph object id: digits and underscores only, so that it can only name
// an object, never another path or query.
bool IsObjectId(std::string_view id) {
  // The cast matters because isdigit() is undefined for negative char values. The empty check is
  // needed too, since all_of() is true for an empty range.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Empty parts are dropped: "1,,2" gives "1" and "2", and "," gives nothing. The loop allows start
// to equal the size, which is where a trailing comma leaves it; find() then reports no comma and
// the loop ends.
std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (!part.empty()) parts.emplace_back(part);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

}  // namespace

FBManager::FBManager(engine::Engine& engine) : engine_(engine) {}

social::SocialNetwork& FBManager::Network() const { return social::SocialNetwork::Of(engine_); }

const std::vector<std::string>& FBManager::Permissions() {
  // The friend list needs its own permission; the address the network
  // holds is never read, so it is never asked for.
  static const std::vector<std::string> permissions{"public_profile", "user_friends"};
  return permissions;
}

// Passes on initializations raised after the subscription; an earlier one is not repeated, so
// check IsInit() first. The stream neither completes nor fails, and dropping out is up to the
// subscription, which removes the handler.
Observable<engine::Unit> FBManager::InitObservable() {
  return Observable<engine::Unit>([this](Observer<engine::Unit> observer) {
    const int id = OnInitSuccess.Add([observer] {
      if (observer.onNext) observer.onNext(engine::Unit{});
    });
    return engine::Subscription([this, id] { OnInitSuccess.Remove(id); });
  });
}

// Events are not stored, so a subscriber sees only results raised after it subscribed. The first
// failed login ends its stream with an error.
Observable<LoginEvent> FBManager::LoginObservable() { return _facebookWrapper.EventStream<LoginEvent>(); }

Observable<engine::Unit> FBManager::LoginFBObservable() {
  return Observable<engine::Unit>([this](Observer<engine::Unit> observer) {
    // Adapts the typed event to a plain signal. LoginFBEvent always reports success, so the error
    // handler is passed along but this event never triggers it.
    Observer<LoginFBEvent> inner{[observer](const LoginFBEvent&) {
                                   if (observer.onNext) observer.onNext(engine::Unit{});
                                 },
                                 observer.onError, observer.onCompleted};
    return _facebookWrapper.EventStream<LoginFBEvent>().Subscribe(std::move(inner));
  });
}

// Raises the event without a result, so Result() is null for those who receive it.
void FBManager::OnLoginFBObservable() { _facebookWrapper.OnEventStream(LoginFBEvent()); }

Observable<engine::Unit> FBManager::LogoutObservable() {
  return Observable<engine::Unit>([this](Observer<engine::Unit> observer) {
    Observer<LogoutEvent> inner{[observer](const LogoutEvent&) {
                                  if (observer.onNext) observer.onNext(engine::Unit{});
                                },
                                observer.onError, observer.onCompleted};
    return _facebookWrapper.EventStream<LogoutEvent>().Subscribe(std::move(inner));
  });
}

bool FBManager::IsInit() const { return Network().IsInitialized(); }
// Initialization is checked first, so the login state is not asked of a network that has not
// started.
bool FBManager::IsLogin() const { return IsInit() && Network().IsLoggedIn(); }

// Empty when nobody is logged in, and also when the session has no current token.
std::optional<std::string> FBManager::UserId() const {
  if (!IsLogin()) return std::nullopt;
  std::optional<social::AccessToken> token = Network().CurrentAccessToken();
  return token ? std::optional(token->userId) : std::nullopt;
}

// Does nothing when a session is already open. The result is not returned: it reaches those
// subscribed through LoginObservable().
void FBManager::FirstLogin() {
  if (Network().IsLoggedIn()) return;
  Network().LogInWithReadPermissions(Permissions(), [this](const social::Result& r) { HandleLogin(r); });
}

// The request starts with this call, not when the stream is subscribed to. With a session already
// open the stream completes at once without a value, so onCompleted without onNext means there was
// nothing to do.
Observable<LoginEvent> FBManager::Login() {
  if (Network().IsLoggedIn()) return Observable<LoginEvent>::Empty();
  Network().LogInWithReadPermissions(Permissions(), [this](const social::Result& r) { HandleLogin(r); });
  return LoginObservable();
}

void FBManager::Logout() {
  Network().LogOut();
  // Raised right after the call to LogOut(), which gives no answer to wait for.
  _facebookWrapper.OnEventStream(LogoutEvent());
}

// Uses an empty recipient list, which names nobody in advance; the other overload passes the given
// list through the same request.
void FBManager::SendInvite(const std::string& data) { Send50InviteWithHandle(data, {}); }
void FBManager::SendInvite(const std::string& data, const std::vector<std::string>& recipients) {
  Send50InviteWithHandle(data, recipients);
}
void FBManager::Send50InviteWithHandle(const std::string& data, const std::vector<std::string>& recipients) {
  Network().AppRequest(kInviteMessage, recipients, kMaxRecipients, data, "",
                       [this](const social::Result& r) { HandleSendInvite(r); });
}

void FBManager::CheckAppLink() {
  Network().GetAppLink([this](const social::Result& result) {
    auto url = result.resultDictionary.find("url");
    // An error, a missing address and an empty address are all reported the same way, since none
    // of them names a request to fetch.
    if (!result.error.empty() || url == result.resultDictionary.end() || url->second.empty()) {
      if (AppRequestFailAction) AppRequestFailAction("No app request.");
      return;
    }
    GetRequestInvite(url->second);
  });
}

// An address without request ids is an ordinary start of the game, so it returns without running
// either action. The ids are stored before the query because HandleAppRequest() deletes only
// requests found among them.
void FBManager::GetRequestInvite(const std::string& address) {
  const std::map<std::string, std::string> params = GetParams(address);
  auto ids = params.find("request_ids");
  if (ids == params.end()) return;
  std::vector<std::string> requestIds = SplitCommas(ids->second);
  if (requestIds.empty()) return;
  linkedRequestIds_ = std::move(requestIds);
  Network().API("/me/apprequests?fields=created_time,data,from", social::HttpMethod::kGet,
                [this](const social::Result& r) { HandleAppRequest(r); });
}

// Reads the query part of an address into a map: "a?x=1%2C2&y#z" gives x = "1,2" and y = "".
// Without a '?' the map is empty, and when a key occurs twice the later value wins.
std::map<std::string, std::string> FBManager::GetParams(std::string_view address) {
  std::map<std::string, std::string> params;
  const size_t mark = address.find('?');
  if (mark == std::string_view::npos) return params;
  std::string_view query = address.substr(mark + 1);
  // Cuts off the fragment. Without a '#' find() gives npos, and substr() then keeps the whole
  // query.
  query = query.substr(0, query.find('#'));
  size_t start = 0;
  while (start < query.size()) {
    const size_t amp = query.find('&', start);
    const std::string_view pair = query.substr(start, amp == std::string_view::npos ? query.npos : amp - start);
    const size_t eq = pair.find('=');
    const std::string_view key = pair.substr(0, eq);
    if (!key.empty()) {
      // Names and values are unescaped after the split, so an escaped '&' or '=' inside a value
      // does not cut it.
      params[Unescape(key)] = eq == std::string_view::npos ? std::string() : Unescape(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return params;
}

void FBManager::ShareFacebook() {
  Network().ShareLink(shareLink, shareTitle, shareDescription, sharePicture,
                      [this](const social::Result& r) { FeedCallback(r); });
}

// Hands on the result unfiltered, so the action has to check for an error or a cancelled dialog
// itself.
void FBManager::FeedCallback(const social::Result& result) {
  if (GetShareResult) GetShareResult(result);
}

void FBManager::CheckUserLikes() {
  // A setting, but it becomes part of a graph path: a page name only.
  if (likedPageId.empty() || likedPageId.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._") !=
                                 std::string::npos) {
    return;
  }
  Network().API("/me/likes/" + likedPageId, social::HttpMethod::kGet, [this](const social::Result& r) {
    ShareCallback(r);
  });
}

// Leaves the reply's nodes in _listNode; an empty list means no entry was returned or the reply
// was unreadable. An error goes to the friend list's fail action.
void FBManager::ShareCallback(const social::Result& result) {
  if (!result.error.empty()) {
    Log::Info(Log::Line("Apprequest Error:", result.error));
    if (GetAllFriendsFailAction) GetAllFriendsFailAction(result.error);
    return;
  }
  TakeData(result);
}

// Reads the current token on each call, so a permission granted by a login in between is seen.
// Without a token the answer is false.
bool FBManager::CheckPermisssion(std::string_view name) const {
  std::optional<social::AccessToken> token = Network().CurrentAccessToken();
  if (!token) return false;
  return std::find(token->permissions.begin(), token->permissions.end(), name) != token->permissions.end();
}

void FBManager::GetAllFriends() {
  auto query = [this] {
    Network().API("/me/friends?fields=id,name,picture.width(40).height(40)&limit=100", social::HttpMethod::kGet,
                  [this](const social::Result& r) { HandleAllFriendsRequest(r); });
  };
  if (CheckPermisssion("user_friends")) {
    query();
    return;
  }
  // The login's result is ignored and the token is asked again: a player may finish the login yet
  // refuse the friend permission, and a cancelled login ends in the same check.
  Network().LogInWithReadPermissions(Permissions(), [this, query](const social::Result&) {
    if (CheckPermisssion("user_friends")) {
      query();
    } else if (GetAllFriendsFailAction) {
      GetAllFriendsFailAction("Dont have permission.");
    }
  });
}

// Fetches one page of up to 50 friends, going on from the cursor that HandleFriendInvite() stored.
// An empty cursor asks for the first page.
void FBManager::GetInvitableFriends() {
  std::string query = "/me/invitable_friends?fields=id,name,picture.width(40).height(40)&limit=50";
  const std::string cursor = engine_.prefs().GetString(kNextInvitableFriendsKey);
  // The cursor came from a reply: it goes in escaped, as one value.
  if (!cursor.empty()) {
    std::string escaped;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The loop variable is unsigned so that isalnum() and the table index get no negative value.
    // As an example, '=' is 61: 61 >> 4 is 3 and 61 & 15 is 13, which gives "%3D".
    for (unsigned char c : cursor) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
        escaped += static_cast<char>(c);
      } else {
        escaped += '%';
        escaped += kHex[c >> 4];
        escaped += kHex[c & 15];
      }
    }
    query += "&after=" + escaped;
  }
  Network().API(query, social::HttpMethod::kGet, [this](const social::Result& r) { HandleFriendInvite(r); });
}

void FBManager::GetAvatarLink() {
  Network().API("/me/?fields=picture.width(100).height(100),name", social::HttpMethod::kGet,
                [this](const social::Result& r) { HandleAvatarQuery(r); });
}

void FBManager::HandleLogin(const social::Result& result) {
  if (!result.error.empty()) {
    Log::Info(Log::Line("Login Error:", result.error));
    _facebookWrapper.OnEventStream(LoginEvent(result, false));
    return;
  }
  // Cancelling raises no event, so login streams stay open for a later attempt; only the waiting
  // box is hidden here.
  if (result.cancelled) {
    if (shell::WaitingBox* overlay = shell::WaitingBox::instance()) overlay->HideWaiting();
    return;
  }
  _facebookWrapper.OnEventStream(LoginEvent(result, true));
}

// Empties the list before parsing, so a reply that can't be read, or has no "data", leaves no
// nodes from an earlier query behind. The return value tells that case apart from a valid reply
// with no entries.
bool FBManager::TakeData(const social::Result& result) {
  _listNode.clear();
  try {
    const engine::Json reply = engine::Json::parse(result.rawResult);
    for (const engine::Json& node : reply.at("data")) _listNode.push_back(node);
    return true;
  } catch (const engine::JsonError& error) {
    Log::Warning(Log::Line("Social reply unreadable: ", error.what()));
    return false;
  }
}

void FBManager::HandleAppRequest(const social::Result& result) {
  if (!result.error.empty()) {
    Log::Info(Log::Line("Apprequest Error:", result.error));
    if (AppRequestFailAction) AppRequestFailAction(result.error);
    return;
  }
  if (!TakeData(result)) {
    if (AppRequestFailAction) AppRequestFailAction("Unreadable app requests.");
    return;
  }
  Nodes kept;
  for (const engine::Json& node : _listNode) {
    // Keeping and deleting are separate decisions: a request without usable data is left out of
    // the list but is still deleted when its id came from the link, so it does not come back.
    if (HanldeNode(node)) kept.push_back(node);
    const std::string id = node.contains("id") && node["id"].is_string() ? node["id"].get<std::string>() : "";
    // Only the requests the game was opened with, named by plain ids.
    if (IsObjectId(id) &&
        std::find(linkedRequestIds_.begin(), linkedRequestIds_.end(), id) != linkedRequestIds_.end()) {
      Network().API("/" + id, social::HttpMethod::kDelete, nullptr);
    }
  }
  _listNode = std::move(kept);
  if (AppRequestSuccessAction) AppRequestSuccessAction(_listNode);
}

// Keeps a node whose "data" is a string that isn't empty, or any other value but null; a node that
// isn't an object, or lacks the field, is dropped.
bool FBManager::HanldeNode(const engine::Json& node) {
  if (!node.is_object() || !node.contains("data")) return false;
  const engine::Json& data = node["data"];
  return data.is_string() ? !data.get<std::string>().empty() : !data.is_null();
}

void FBManager::HandleSendInvite(const social::Result& result) {
  if (!result.error.empty()) {
    Log::Info(Log::Line("SendInvite Error:", result.error));
    if (SendInviteFailAction) SendInviteFailAction(result.error);
    return;
  }
  // The shared list is emptied after a sent and after a cancelled invite, but not after an error.
  _listNode.clear();
  if (result.cancelled) {
    if (SendInviteCancelledAction) SendInviteCancelledAction();
  } else if (SendInviteSuccessAction) {
    SendInviteSuccessAction();
  }
}

void FBManager::HandleFriendInvite(const social::Result& result) {
  engine::Prefs& prefs = engine_.prefs();
  if (!result.error.empty() || !TakeData(result)) {
    // Forgets the cursor on a failure, so the next call starts at the first page and does not
    // repeat a cursor that may be what failed.
    prefs.SetString(kNextInvitableFriendsKey, "");
    if (GetInvitableFriendsFailAction) GetInvitableFriendsFailAction(result.error);
    return;
  }
  std::string cursor;
  try {
    // Parsed again because TakeData() keeps only the "data" entries and drops the paging part.
    const engine::Json reply = engine::Json::parse(result.rawResult);
    const engine::Json paging = reply.value("paging", engine::Json::object());
    // The last page has no "next", so the cursor stays empty and the following call starts over at
    // the first page. Paging that can't be read has the same effect, and the friends of this page
    // are still delivered.
    if (!paging.value("next", std::string()).empty()) {
      cursor = paging.at("cursors").at("after").get<std::string>();
    }
  } catch (const engine::JsonError&) {
    cursor.clear();
  }
  prefs.SetString(kNextInvitableFriendsKey, cursor);
  if (GetInvitableFriendsSuccessAction) GetInvitableFriendsSuccessAction(_listNode);
}

// Unlike the invitable friends this list has no cursor, so one reply of at most 100 friends is the
// whole result.
void FBManager::HandleAllFriendsRequest(const social::Result& result) {
  if (!result.error.empty() || !TakeData(result)) {
    Log::Info(Log::Line("Apprequest Error:", result.error));
    if (GetAllFriendsFailAction) GetAllFriendsFailAction(result.error);
    return;
  }
  if (GetAllFriendsSuccessAction) GetAllFriendsSuccessAction(_listNode);
}

// Hands the picture's address to the success action and does not store it. Both kinds of failure
// return before the event, so RELOAD_AVATAR is posted only after an address was read, and ahead of
// the action.
void FBManager::HandleAvatarQuery(const social::Result& result) {
  std::string url;
  if (result.error.empty()) {
    try {
      url = engine::Json::parse(result.rawResult).at("picture").at("data").at("url").get<std::string>();
    } catch (const engine::JsonError& error) {
      Log::Warning(Log::Line("AvatarQuery unreadable: ", error.what()));
      if (GetAvatarLinkFailAction) GetAvatarLinkFailAction("Unreadable picture.");
      return;
    }
  } else {
    Log::Info(Log::Line("AvatarQuery  Error:", result.error));
    if (GetAvatarLinkFailAction) GetAvatarLinkFailAction(result.error);
    return;
  }
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::RELOAD_AVATAR);
  if (GetAvatarLinkSuccessAction) GetAvatarLinkSuccessAction(url);
}

}  // namespace online
