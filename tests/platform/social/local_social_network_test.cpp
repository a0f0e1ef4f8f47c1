/*
 * Drives the local social network through its callbacks and checks logins, tokens, graph queries
 * and requests between people against an in-memory backend core. The fixture puts two identities
 * in the core and shares it with the network, so a test can ask either side about the same token.
 * A login sets the current token and later queries are answered for its owner, so the tests log in
 * before they query. The last tests swap the directory behind the network, once for one that
 * answers a frame later and once for an HTTP one whose address is refused.
 */
#include "platform/social/local_social_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/social/social_directory.h"

namespace social {
namespace {

TEST(LocalSocialNetworkTest, KeepsAppEventsAndPurchasesOnlyWhileInitialised) {
  engine::HeadlessApp app;
  LocalSocialNetwork& network = LocalSocialNetwork::InstallOn(app.engine());
  EXPECT_EQ(&SocialNetwork::Of(app.engine()), &network);
  ASSERT_TRUE(network.IsInitialized());
  network.LogAppEvent("D0+D1_3_Interstitals", std::nullopt, {});
  network.LogPurchase(0.004, "USD", {});
  // From here the same two calls must leave no record: four calls are made and two records remain.
  network.SetInitialized(false);
  network.LogAppEvent("D0+D1_4_Interstitals", std::nullopt, {});
  network.LogPurchase(0.004, "USD", {});
  ASSERT_EQ(network.records().size(), 2u);
  EXPECT_EQ(network.Count("D0+D1_3_Interstitals"), 1);
  // An event logged without a value keeps none, rather than turning into a zero.
  EXPECT_FALSE(network.records()[0].value);
  EXPECT_EQ(network.records()[1].kind, AppEventRecord::Kind::kPurchase);
  // A purchase has no event name, so its record carries the currency as the name and the amount as
  // the value.
  EXPECT_EQ(network.records()[1].name, "USD");
  EXPECT_DOUBLE_EQ(*network.records()[1].value, 0.004);
}

// Two people of the network over one backend core, as the game's backend
// serves it.
struct SocialFixture : ::testing::Test {
  // Every test gets a fresh core in memory, so tokens and accounts from one test can't reach
  // another. The asserts stop the set-up at the first failure, before an empty rules or core value
  // is used.
  void SetUp() override {
    std::string error;
    std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
    ASSERT_TRUE(rules) << error;
    core = cloud::BackendCore::Open(cloud::BackendCore::kInMemory, std::move(*rules), error);
    ASSERT_TRUE(core) << error;
    ASSERT_TRUE(core->AddSocialIdentity({"1001", "Ana", "https://pictures.example/ana.png"}));
    ASSERT_TRUE(core->AddSocialIdentity({"1002", "Ben", "https://pictures.example/ben.png"}));
    // The network and the fixture share this core; tests use the fixture's pointer to issue, look
    // up and revoke tokens behind the network's back.
    network.SetBackend(core);
  }

  // Turns a call with a callback into a returned result: it starts the call, checks that nothing
  // was answered yet, then steps the app until the callback has filled in the answer.
  Result Wait(const std::function<void(ResultCallback)>& call) {
    std::optional<Result> answer;
    call([&](const Result& r) { answer = r; });
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_FALSE(answer) << "answered inside the call";
    EXPECT_TRUE(app.StepUntil([&] { return answer.has_value(); }, 2));
    if (answer) return *answer;
    // Without an answer the result carries an error, so a caller that expects success fails too
    // instead of reading an empty result as a good one.
    Result none;
    none.error = "no answer";
    return none;
  }
  Result Login() {
    return Wait([&](ResultCallback cb) { network.LogInWithReadPermissions({"public_profile"}, std::move(cb)); });
  }
  Result Get(const std::string& query, HttpMethod method = HttpMethod::kGet) {
    return Wait([&](ResultCallback cb) { network.API(query, method, std::move(cb)); });
  }

  // Declared before network, whose initializer installs it on this app's engine; members are
  // initialised in the order they are declared.
  engine::HeadlessApp app;
  std::shared_ptr<cloud::BackendCore> core;
  LocalSocialNetwork& network = LocalSocialNetwork::InstallOn(app.engine());
};

TEST_F(SocialFixture, ALoginHandsOutATokenTheBackendTakesForThatIdentityOnly) {
  network.ChooseNextLogin("1002");
  Result login = Login();
  ASSERT_TRUE(login.error.empty()) << login.error;
  EXPECT_FALSE(login.cancelled);
  EXPECT_EQ(login.resultDictionary["user_id"], "1002");
  ASSERT_TRUE(network.IsLoggedIn());
  // A copy, because the current token is gone after the log-out and the string is still needed to
  // show that the backend refuses it.
  const std::string token = network.CurrentAccessToken()->tokenString;
  ASSERT_FALSE(token.empty());
  ASSERT_TRUE(core->SocialIdentityOf(token));
  EXPECT_EQ(core->SocialIdentityOf(token)->name, "Ben");
  cloud::Reply<cloud::LoginResult> backend = core->LoginWithFacebook({token, true});
  ASSERT_TRUE(backend.ok());
  // The core is new, so the first login with this identity has to create the account.
  EXPECT_TRUE(backend.result->newlyCreated);

  // A log-out ends the token: the backend no longer takes it.
  network.LogOut();
  EXPECT_FALSE(network.IsLoggedIn());
  EXPECT_FALSE(network.CurrentAccessToken());
  EXPECT_FALSE(core->LoginWithFacebook({token, true}).ok());
  // The core issues no token for an identity it doesn't know; the sign of that is an empty string.
  EXPECT_TRUE(core->IssueSocialToken("9999").empty());
}

TEST_F(SocialFixture, CancelErrorAndPickerDecideTheNextLogin) {
  network.CancelNextLogin();
  Result cancelled = Login();
  EXPECT_TRUE(cancelled.cancelled);
  // A cancel isn't an error: it sets the flag and leaves the error empty, so callers have to look
  // at both.
  EXPECT_TRUE(cancelled.error.empty());
  EXPECT_FALSE(network.IsLoggedIn());

  network.FailNextLogin("Dialog failed");
  EXPECT_EQ(Login().error, "Dialog failed");
  EXPECT_FALSE(network.IsLoggedIn());

  network.knobs().SetOffline(true);
  EXPECT_FALSE(Login().error.empty());
  // Back online before the picker part, which needs its logins to get through.
  network.knobs().SetOffline(false);

  // The picker answers a frame later, as a popup would; it sees every
  // identity, and closing it unpicked is a cancel.
  LocalSocialNetwork::Choice pending;
  size_t offered = 0;
  // The picker only stores the choice callback, so the login stays open until the test calls it,
  // as it would while a person is deciding.
  network.SetPicker([&](const std::vector<cloud::SocialIdentity>& identities, LocalSocialNetwork::Choice choose) {
    offered = identities.size();
    pending = std::move(choose);
  });
  std::optional<Result> answer;
  network.LogInWithReadPermissions({"public_profile"}, [&](const Result& r) { answer = r; });
  ASSERT_TRUE(app.StepUntil([&] { return static_cast<bool>(pending); }, 2));
  EXPECT_EQ(offered, 2u);
  pending("1001");
  pending("1002");  // a second answer of the same popup is ignored
  // No step is needed here: with the core in this process, the login is answered inside the call
  // to pending.
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->resultDictionary["user_id"], "1001");
  EXPECT_EQ(network.CurrentAccessToken()->userId, "1001");

  // The used callback has to be cleared, or the wait below would end at once on the old one
  // instead of waiting for the picker to be called again.
  pending = nullptr;
  answer.reset();
  network.LogInWithReadPermissions({"public_profile"}, [&](const Result& r) { answer = r; });
  ASSERT_TRUE(app.StepUntil([&] { return static_cast<bool>(pending); }, 2));
  pending(std::nullopt);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->cancelled);
}

TEST_F(SocialFixture, GraphQueriesAnswerNamesPicturesAndOnlyTheirOwnRequests) {
  EXPECT_FALSE(Get("/me").error.empty()) << "logged out";
  // Logs in at once, without a dialog or a callback, and returns whether it worked.
  ASSERT_TRUE(network.LogInAs("1001"));

  Result me = Get("/me");
  ASSERT_TRUE(me.error.empty()) << me.error;
  EXPECT_EQ(me.resultDictionary["name"], "Ana");
  // The picture comes only when the query's field list names it, as the next query does.
  EXPECT_FALSE(engine::Json::parse(me.rawResult).contains("picture"));
  // The field list may carry size modifiers, and a slash may stand before the question mark;
  // neither hides the plain names "picture" and "name".
  Result picture = Get("/me/?fields=picture.width(100).height(100),name");
  engine::Json json = engine::Json::parse(picture.rawResult);
  EXPECT_EQ(json["name"], "Ana");
  EXPECT_EQ(json["picture"]["data"]["url"], "https://pictures.example/ana.png");
  EXPECT_EQ(Get("/1002").resultDictionary["name"], "Ben");
  EXPECT_FALSE(Get("/nobody").error.empty());
  EXPECT_FALSE(Get("/me/feed").error.empty());

  // Ana invites Ben; only Ben reads and deletes the request.
  Result sent = Wait([&](ResultCallback cb) {
    network.AppRequest("Come to play with me.", {"1002"}, 50, "gift", "", std::move(cb));
  });
  ASSERT_TRUE(sent.error.empty()) << sent.error;
  ASSERT_EQ(network.appRequests().size(), 1u);
  const std::string id = network.appRequests()[0].id;
  // The list holds what was sent to the person logged in, so Ana finds nothing although her own
  // request is stored.
  EXPECT_EQ(engine::Json::parse(Get("/me/apprequests").rawResult)["data"].size(), 0u);
  // Ana sent the request but can't delete it: the call answers with an error and the request
  // stays, as the count below shows.
  EXPECT_FALSE(Get("/" + id, HttpMethod::kDelete).error.empty());
  EXPECT_EQ(network.appRequests().size(), 1u);

  // The switch to Ben changes whom "/me" means; the request survives it because the network keeps
  // it apart from the login.
  ASSERT_TRUE(network.LogInAs("1002"));
  engine::Json mine = engine::Json::parse(Get("/me/apprequests?fields=created_time,data,from").rawResult);
  ASSERT_EQ(mine["data"].size(), 1u);
  EXPECT_EQ(mine["data"][0]["from"]["id"], "1001");
  // The data string given to AppRequest comes back unchanged.
  EXPECT_EQ(mine["data"][0]["data"], "gift");
  EXPECT_TRUE(Get("/" + id, HttpMethod::kDelete).error.empty());
  EXPECT_TRUE(network.appRequests().empty());

  // Three recipients against 2 are refused, while the request that went through above had one
  // against 50.
  EXPECT_FALSE(Wait([&](ResultCallback cb) {
    network.AppRequest("m", {"1", "2", "3"}, 2, "", "", std::move(cb));
  }).error.empty());
  EXPECT_TRUE(Wait([&](ResultCallback cb) { network.ShareLink("https://game.example", "t", "d", "p", std::move(cb)); })
                  .error.empty());
  network.SetAppLink("https://game.example/?request_ids=7");
  EXPECT_EQ(Wait([&](ResultCallback cb) { network.GetAppLink(std::move(cb)); }).resultDictionary["url"],
            "https://game.example/?request_ids=7");
  // The scripted failure replaces the answer of a query that would otherwise succeed, and its
  // message arrives as the error.
  network.knobs().FailNextCall({0, "Server down"});
  EXPECT_EQ(Get("/me").error, "Server down");
}

// The people and tokens of a backend in another process: each answer comes
// on a later frame, as the server's would.
class LaterDirectory final : public SocialDirectory {
 public:
  LaterDirectory(engine::Engine& engine, std::shared_ptr<cloud::BackendCore> core)
      : engine_(engine), core_(SocialDirectory::OfCore(std::move(core))) {}

  void Identities(Answer<std::vector<cloud::SocialIdentity>> done) override {
    core_->Identities(Later(std::move(done)));
  }
  void IssueToken(const std::string& socialId, Answer<std::string> done) override {
    core_->IssueToken(socialId, Later(std::move(done)));
  }
  void IdentityOf(const std::string& accessToken, Answer<cloud::SocialIdentity> done) override {
    core_->IdentityOf(accessToken, Later(std::move(done)));
  }
  // There is no answer to delay, so the token ends at once.
  void Revoke(const std::string& accessToken) override { core_->Revoke(accessToken); }

 private:
  // Wraps a callback so that its answer is posted to the scheduler instead of being given inside
  // the call. The posted task holds its own copies of the callback, value and error, because the
  // error reference ends with the call. It doesn't hold this, so it can run after the directory
  // has gone.
  template <typename T>
  Answer<T> Later(Answer<T> done) {
    return [this, done](std::optional<T> value, const std::string& error) {
      engine_.scheduler().Post([done, value, error] { done(value, error); });
    };
  }
  engine::Engine& engine_;
  std::unique_ptr<SocialDirectory> core_;
};

TEST_F(SocialFixture, APeopleDirectoryThatAnswersLaterServesLoginsQueriesAndRequests) {
  // The directory takes the place of the core set by the fixture, so backend() turns null; the
  // test still reaches the core through its own pointer.
  network.SetDirectory(std::make_unique<LaterDirectory>(app.engine(), core));
  EXPECT_EQ(network.backend(), nullptr);
  EXPECT_FALSE(network.LogInAs("1001")) << "no core in this process to log in at once";

  std::vector<std::string> offered;
  network.SetPicker([&](const std::vector<cloud::SocialIdentity>& identities, LocalSocialNetwork::Choice choose) {
    for (const cloud::SocialIdentity& who : identities) offered.push_back(who.name);
    // Chosen inside the picker's own call, where the earlier test answered later; both ways must
    // work.
    choose(std::string("1001"));
  });
  Result login = Login();
  ASSERT_TRUE(login.error.empty()) << login.error;
  EXPECT_EQ(offered, (std::vector<std::string>{"Ana", "Ben"}));
  ASSERT_TRUE(network.CurrentAccessToken());
  const std::string token = network.CurrentAccessToken()->tokenString;
  EXPECT_EQ(login.resultDictionary["access_token"], token);
  ASSERT_TRUE(core->SocialIdentityOf(token));
  // The token came through the later directory but was issued by the same core, so the core knows
  // its owner.
  EXPECT_EQ(core->SocialIdentityOf(token)->socialId, "1001");

  EXPECT_EQ(Get("/me").resultDictionary["name"], "Ana");
  engine::Json ben = engine::Json::parse(Get("/1002?fields=name,picture").rawResult);
  EXPECT_EQ(ben["name"], "Ben");
  EXPECT_EQ(ben["picture"]["data"]["url"], "https://pictures.example/ben.png");
  EXPECT_EQ(Get("/nobody").error, "Unknown object");
  Result sent = Wait([&](ResultCallback cb) { network.AppRequest("Play?", {"1002"}, 50, "gift", "", std::move(cb)); });
  ASSERT_TRUE(sent.error.empty()) << sent.error;
  ASSERT_EQ(network.appRequests().size(), 1u);
  EXPECT_EQ(network.appRequests()[0].fromName, "Ana");

  // A second login ends the first token; a revoked one answers no query.
  network.SetPicker(nullptr);
  network.ChooseNextLogin("1002");
  ASSERT_TRUE(Login().error.empty());
  EXPECT_FALSE(core->SocialIdentityOf(token)) << "the earlier token still works";
  // Revoked in the core without telling the network, which still holds the token; the query fails
  // because the directory no longer knows it.
  core->RevokeSocialToken(network.CurrentAccessToken()->tokenString);
  EXPECT_EQ(Get("/me").error, "The access token is not valid");
  network.ChooseNextLogin("9999");
  EXPECT_EQ(Login().error, "Unknown identity");
}

TEST(LocalSocialNetworkTest, AServerItMayNotCallFailsTheLoginInsteadOfLoggingIn) {
  engine::HeadlessApp app;
  LocalSocialNetwork& network = LocalSocialNetwork::InstallOn(app.engine());
  // Plain http off this machine would carry tokens in the clear.
  network.SetDirectory(std::make_unique<HttpSocialDirectory>(app.engine(), "http://social.example:8780"));
  network.ChooseNextLogin("1001");
  std::optional<Result> answer;
  network.LogInWithReadPermissions({"public_profile"}, [&](const Result& r) { answer = r; });
  ASSERT_TRUE(app.StepUntil([&] { return answer.has_value(); }, 2));
  // The reason must reach the login's callback as an error and not as a cancel, so that a wrong
  // address doesn't look like a person closing the dialog.
  EXPECT_NE(answer->error.find("No server to call"), std::string::npos) << answer->error;
  EXPECT_FALSE(answer->cancelled);
  EXPECT_FALSE(network.IsLoggedIn());
}

}  // namespace
}  // namespace social
