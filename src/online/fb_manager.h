#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/facebook_wrapper.h"
#include "platform/engine/data/json.h"
#include "platform/social/social_network.h"

namespace engine {
class Engine;
}

namespace online {

// A general utility over the social network: initialisation and login
// streams, the login with the friend list permission, friends, invitations,
// the app requests the game was opened with, a page-like check and a feed
// share. The start-up keeps one and nothing calls it yet; every answer
// reaches the action set for it, when one is.
//
// Its handler lists (OnInitSuccess, the wrapper's event stream) may change
// from any thread; everything else runs on the main thread.
class FBManager {
 public:
  using Nodes = std::vector<engine::Json>;
  // The shape of a result the utility reports; it carries nothing yet.
  struct FBResult {};
  static constexpr const char* kNextInvitableFriendsKey = "FBNextInvitableFriends";
  static constexpr const char* kInviteMessage = "Come to play with me.";
  static constexpr int kMaxRecipients = 50;

  explicit FBManager(engine::Engine& engine);

  std::function<void()> SendInviteSuccessAction;
  std::function<void()> SendInviteCancelledAction;
  std::function<void(const std::string&)> SendInviteFailAction;
  std::function<void(const Nodes&)> AppRequestSuccessAction;
  std::function<void(const std::string&)> AppRequestFailAction;
  std::function<void(const std::string&)> GetAvatarLinkSuccessAction;
  std::function<void(const std::string&)> GetAvatarLinkFailAction;
  std::function<void(const Nodes&)> GetAllFriendsSuccessAction;
  std::function<void(const std::string&)> GetAllFriendsFailAction;
  std::function<void(const Nodes&)> GetInvitableFriendsSuccessAction;
  std::function<void(const std::string&)> GetInvitableFriendsFailAction;
  // Set by a screen that shows the page-like check or a friend count;
  // nothing reports through them yet.
  std::function<void(const Nodes&)> CheckUserLike;
  std::function<void(const social::Result&)> GetShareResult;
  std::function<void(int)> GetCurrentNumberFriend;
  HandlerList<> OnInitSuccess;

  // Settings: the shared post and the liked page.
  std::string shareLink = "https://perchline.example/store";
  std::string shareTitle = "Perchline";
  std::string shareDescription = "Sort the birds with me.";
  std::string sharePicture = "https://perchline.example/share.png";
  std::string likedPageId = "perchline";

  Observable<engine::Unit> InitObservable();
  Observable<LoginEvent> LoginObservable();
  Observable<engine::Unit> LoginFBObservable();
  void OnLoginFBObservable();
  Observable<engine::Unit> LogoutObservable();

  bool IsInit() const;
  bool IsLogin() const;
  std::optional<std::string> UserId() const;
  void FirstInit() {}
  void FirstLogin();
  Observable<LoginEvent> Login();
  void Logout();
  void SendInvite(const std::string& data);
  void SendInvite(const std::string& data, const std::vector<std::string>& recipients);
  void Send50InviteWithHandle(const std::string& data, const std::vector<std::string>& recipients);
  void CheckAppLink();
  void GetRequestInvite(const std::string& address);
  // The query parameters of an address, each key and value URL-unescaped;
  // a parameter without "=" has an empty value.
  static std::map<std::string, std::string> GetParams(std::string_view address);
  void ShareFacebook();
  void CheckUserLikes();
  void GetAllFriends();
  bool CheckPermisssion(std::string_view name) const;
  void GetInvitableFriends();
  void GetAvatarLink();

  void HandleLogin(const social::Result& result);
  void HandleAppRequest(const social::Result& result);
  static bool HanldeNode(const engine::Json& node);
  void HandleSendInvite(const social::Result& result);
  void HandleFriendInvite(const social::Result& result);
  void HandleAllFriendsRequest(const social::Result& result);
  void HandleAvatarQuery(const social::Result& result);
  void ShareCallback(const social::Result& result);
  void FeedCallback(const social::Result& result);

  const Nodes& listNode() const { return _listNode; }
  FacebookWrapper& wrapper() { return _facebookWrapper; }

 private:
  social::SocialNetwork& Network() const;
  static const std::vector<std::string>& Permissions();
  // The reply's "data" array into _listNode; false for a reply that is not
  // JSON with such an array (logged).
  bool TakeData(const social::Result& result);

  engine::Engine& engine_;
  FacebookWrapper _facebookWrapper;
  Nodes _listNode;
  // The request ids of the app link being answered: the only requests a
  // reply may delete.
  std::vector<std::string> linkedRequestIds_;
};

}  // namespace online
