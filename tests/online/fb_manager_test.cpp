// The dormant social utility driven directly, over the local social network
// and its backend.
#include "online/fb_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/cloud/core/backend_core.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/storage/prefs.h"
#include "platform/social/local_social_network.h"

namespace online {
namespace {

// Puts an FBManager over a local social network whose backend knows two people, 1001 and 1002. No
// scene or game is started, so a test moves time itself through app.
struct FBManagerTest : ::testing::Test {
  // In SetUp and not in a constructor, because ASSERT_ returns from the function and a constructor
  // does not allow that.
  void SetUp() override {
    std::string error;
    std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
    ASSERT_TRUE(rules) << error;
    // Held in memory, so each test begins with an empty backend. The rules are moved in and must
    // not be used afterwards.
    core = cloud::BackendCore::Open(cloud::BackendCore::kInMemory, std::move(*rules), error);
    ASSERT_TRUE(core) << error;
    core->AddSocialIdentity({"1001", "Ana", "https://pictures.example/ana.png"});
    core->AddSocialIdentity({"1002", "Ben", "https://pictures.example/ben.png"});
    network.SetBackend(core);
  }

  // The order matters: the network is installed on app's engine and the manager is built on it
  // too, so app has to come first and is destroyed last.
  engine::HeadlessApp app;
  std::shared_ptr<cloud::BackendCore> core;
  social::LocalSocialNetwork& network = social::LocalSocialNetwork::InstallOn(app.engine());
  FBManager manager{app.engine()};
};

TEST_F(FBManagerTest, LoginStreamsCompleteAtOnceWhenLoggedInWaitOnACancelAndFailWithTheErrorText) {
  // Logged out: a login whose answer is cancelled raises nothing.
  int values = 0;
  std::optional<std::string> error;
  bool completed = false;
  network.CancelNextLogin();
  // Login both starts a login and listens for its result. This handle lives to the end of the
  // test, so the same subscriber sees the failure raised further down.
  engine::Subscription waiting = manager.Login().Subscribe(
      {[&](const LoginEvent&) { ++values; }, [&](const FacebookException& e) { error = e.what(); },
       [&] { completed = true; }});
  app.Advance(1);
  EXPECT_EQ(values, 0);
  EXPECT_FALSE(error);
  EXPECT_FALSE(completed);
  EXPECT_EQ(network.lastPermissions(), (std::vector<std::string>{"public_profile", "user_friends"}));

  // A failed login reaches the same subscriber as an error with its text.
  network.FailNextLogin("no network dialog");
  // FirstLogin starts a login without returning a stream; the outcome goes to whoever is
  // subscribed already.
  manager.FirstLogin();
  ASSERT_TRUE(app.StepUntil([&] { return error.has_value(); }, 2));
  EXPECT_EQ(*error, "no network dialog");

  // A successful one passes its result on.
  std::optional<std::string> user;
  // LoginObservable listens without starting a login, which is why FirstLogin follows.
  engine::Subscription next = manager.LoginObservable().Subscribe(
      {[&](const LoginEvent& e) { user = e.Result()->resultDictionary.at("user_id"); }, nullptr, nullptr});
  network.ChooseNextLogin("1002");
  manager.FirstLogin();
  ASSERT_TRUE(app.StepUntil([&] { return user.has_value(); }, 2));
  EXPECT_EQ(*user, "1002");
  EXPECT_TRUE(manager.IsLogin());
  EXPECT_EQ(manager.UserId(), "1002");
  // user_friends was among the permissions asked for at login and email was not.
  EXPECT_TRUE(manager.CheckPermisssion("user_friends"));
  EXPECT_FALSE(manager.CheckPermisssion("email"));

  // Logged in: the login stream completes at once, with no value and no
  // new login.
  const int logins = network.logins();
  // The first subscriber writes to these two variables as well, so they are reset before the new
  // stream is watched.
  completed = false;
  values = 0;
  engine::Subscription done = manager.Login().Subscribe(
      {[&](const LoginEvent&) { ++values; }, nullptr, [&] { completed = true; }});
  // Checked with no step of app in between: the stream completes inside Subscribe itself.
  EXPECT_TRUE(completed);
  EXPECT_EQ(values, 0);
  EXPECT_EQ(network.logins(), logins);

  int logouts = 0;
  engine::Subscription out = manager.LogoutObservable().Subscribe({[&](const engine::Unit&) { ++logouts; }, nullptr, nullptr});
  manager.Logout();
  EXPECT_EQ(logouts, 1);
  EXPECT_FALSE(manager.UserId());
}

TEST_F(FBManagerTest, TheQueryOfAnAddressIsParsedAsAUrl) {
  using Params = std::map<std::string, std::string>;
  struct Case {
    const char* address;
    Params expected;
  };
  // The query is cut at "#" and split at "&" and "=" before it is decoded, so "x%3Dy=%zz" gives
  // the key "x=y". A broken escape such as "%zz" stays as written. A name without "=" gets an
  // empty value, and a part without a name is dropped.
  const Case cases[] = {
      {"https://game.example/?request_ids=12%2C34&ref=notif", {{"request_ids", "12,34"}, {"ref", "notif"}}},
      {"https://game.example/path?a=1&b=&c#frag&d=4", {{"a", "1"}, {"b", ""}, {"c", ""}}},
      {"https://game.example/no-query", {}},
      {"?x%3Dy=%zz&&=v", {{"x=y", "%zz"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(FBManager::GetParams(c.address), c.expected);
  }
}

TEST_F(FBManagerTest, AnAppLinkReadsThePlayersRequestsAndDeletesOnlyTheOnesItNames) {
  ASSERT_TRUE(network.LogInAs("1001"));
  // Each request is sent before the next begins, so the stored order is known and entry 0 is
  // gift-a.
  for (const char* data : {"gift-a", "gift-b", ""}) {
    bool sent = false;
    network.AppRequest("hi", {"1002"}, 50, data, "", [&](const social::Result&) { sent = true; });
    ASSERT_TRUE(app.StepUntil([&] { return sent; }, 2));
  }
  ASSERT_EQ(network.appRequests().size(), 3u);
  const std::string first = network.appRequests()[0].id;

  // Requests are read by the person they were sent to, so the login changes from the sender to
  // 1002.
  ASSERT_TRUE(network.LogInAs("1002"));
  network.SetAppLink("https://game.example/?request_ids=" + first);
  std::optional<FBManager::Nodes> nodes;
  // Copies the nodes, as the reference is good only during the call.
  manager.AppRequestSuccessAction = [&](const FBManager::Nodes& n) { nodes = n; };
  manager.CheckAppLink();
  ASSERT_TRUE(app.StepUntil([&] { return nodes.has_value(); }, 2));
  // Requests with data are passed on; the one with empty data is not.
  ASSERT_EQ(nodes->size(), 2u);
  EXPECT_EQ((*nodes)[0]["data"], "gift-a");
  // The success action can run before the deletion has finished, so the backend gets a little more
  // time.
  app.Advance(0.5);
  ASSERT_EQ(network.appRequests().size(), 2u) << "only the linked request is deleted";
  for (const auto& request : network.appRequests()) EXPECT_NE(request.id, first);

  std::optional<std::string> failure;
  manager.AppRequestFailAction = [&](const std::string& text) { failure = text; };
  network.SetAppLink("");
  manager.CheckAppLink();
  ASSERT_TRUE(app.StepUntil([&] { return failure.has_value(); }, 2));
  EXPECT_EQ(*failure, "No app request.");
}

// Passes hand-written replies straight to HandleFriendInvite, so no friend list is needed in the
// network and the paging can be checked reply by reply.
TEST_F(FBManagerTest, TheInvitableFriendsCursorFollowsPagesAndStartsOverAfterTheLast) {
  engine::Prefs& prefs = app.engine().prefs();
  int pages = 0;
  manager.GetInvitableFriendsSuccessAction = [&](const FBManager::Nodes&) { ++pages; };
  social::Result page;
  // The cursor contains "+", "/" and "=" to show that it is stored exactly as received, without
  // URL encoding.
  page.rawResult = R"({"data":[{"id":"1"}],"paging":{"next":"https://graph/next","cursors":{"after":"QVF+/="}}})";
  manager.HandleFriendInvite(page);
  EXPECT_EQ(prefs.GetString(FBManager::kNextInvitableFriendsKey), "QVF+/=");
  EXPECT_EQ(manager.listNode().size(), 1u);
  social::Result last;
  // There is still an "after" cursor but no "next". The missing "next" marks the last page, so
  // "END" is not stored and the next request starts from the beginning.
  last.rawResult = R"({"data":[],"paging":{"cursors":{"after":"END"}}})";
  manager.HandleFriendInvite(last);
  EXPECT_EQ(prefs.GetString(FBManager::kNextInvitableFriendsKey), "");
  // The last page holds no friends and still counts as a success.
  EXPECT_EQ(pages, 2);
  // A reply that is not such a page is a failure and clears the cursor.
  prefs.SetString(FBManager::kNextInvitableFriendsKey, "X");
  std::optional<std::string> failed;
  manager.GetInvitableFriendsFailAction = [&](const std::string& text) { failed = text; };
  social::Result broken;
  broken.rawResult = "not json";
  manager.HandleFriendInvite(broken);
  EXPECT_TRUE(failed);
  // "X" was stored beforehand, so an empty value here shows that the failure cleared it.
  EXPECT_EQ(prefs.GetString(FBManager::kNextInvitableFriendsKey), "");
}

}  // namespace
}  // namespace online
