/*
 * Runs the backend behind a real HTTP server and talks to it through HttpCloudClient, or through
 * raw posts where a test needs a request or an answer that the client would not give it. Most
 * tests start the server inside the test process; the last ones run it as a process of its own, to
 * kill it or to let it pick a port. Client calls answer through callbacks, so a test starts a
 * call, then pumps the game's app until the callback has set a variable. The stores are databases
 * in temporary folders, which lets a test stop a server and open the same data again.
 */
#include "backend_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/core/wire.h"
#include "platform/cloud/http_cloud_client.h"
#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/net/http_client.h"
#include "support/cloud_access_table.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

namespace server {
namespace {

using cloud::ErrorCode;
using cloud::HttpCloudClient;
using cloud::wire::Json;

// An ASSERT macro cannot be used in a function that returns a value, so a failed load is recorded
// with EXPECT and default rules are returned in place of an empty optional.
cloud::BackendRules TitleRules() {
  std::string error;
  std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  EXPECT_TRUE(rules) << error;
  return rules.value_or(cloud::BackendRules{});
}

// A game engine with its device, to drive clients of a server.
struct Game {
  // The device is installed on the engine before a test creates clients on it.
  Game() { device::LocalDevice::InstallOn(app.engine()); }
  // Runs the app until the condition holds. The result has to be checked, because a wait that
  // fails leaves the awaited variable unset.
  bool Pump(std::function<bool()> done) { return device::testing::PumpUntil(app, std::move(done)); }

  // A raw call, as a modified client could send it.
  net::HttpResponse Raw(const std::string& url, std::string_view call, std::string body, std::string ticket) {
    std::optional<net::HttpResponse> answer;
    std::vector<std::string> headers = {"Content-Type: application/json"};
    // An empty ticket sends no header at all, which differs from sending a header with a wrong
    // ticket.
    if (!ticket.empty()) headers.push_back("X-Authorization: " + ticket);
    net::HttpClient::Of(app.engine())
        .Post(url + "/Client/" + std::string(call), std::move(body), headers,
              [&](const net::HttpResponse& response) { answer = response; });
    EXPECT_TRUE(Pump([&] { return answer.has_value(); }));
    // If no answer came, the failure is already recorded and a default response lets the caller's
    // own checks run without reading an empty optional.
    return answer.value_or(net::HttpResponse{});
  }

  engine::HeadlessApp app;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    core = cloud::BackendCore::Open((folder.path() / "cloud.db").string(), TitleRules(), error);
    ASSERT_TRUE(core) << error;
    // The core is shared with the server, so a test can hold both and replace them one after the
    // other.
    server = BackendServer::Start(core, ServerOptions{}, error);
    ASSERT_TRUE(server) << error;
  }

  // Members are destroyed from the last to the first: the game, the server, the core, and then the
  // folder with the database file.
  test_support::TempFolder folder{"server"};
  std::shared_ptr<cloud::BackendCore> core;
  std::unique_ptr<BackendServer> server;
  Game game;
};

// Both clients run on one engine but hold separate sessions. The checks themselves are in the
// shared helper, which waits through the pump function given here.
TEST_F(ServerTest, TwoPlayersOnTheServerKeepToTheirOwnData) {
  HttpCloudClient a(game.app.engine(), server->url());
  HttpCloudClient b(game.app.engine(), server->url());
  test_support::TwoPlayers players{a, b, [&](std::function<bool()> done) { return game.Pump(std::move(done)); }};
  test_support::CheckWhatBMayDoToA(players);
}

TEST_F(ServerTest, AForgedOrMissingTicketIsRefusedAndChangesNothing) {
  HttpCloudClient victim(game.app.engine(), server->url());
  // The helper takes two clients, and this test needs one, so the same client fills both places.
  test_support::TwoPlayers players{victim, victim, [&](std::function<bool()> done) { return game.Pump(done); }};
  ASSERT_TRUE(players.Login(victim, "victim").ok());
  ASSERT_TRUE(players.Write(victim, {{{"DATA_NORMAL_PLAYER", "mine"}}, {}}).ok());
  const std::string write = Json{{"Data", {{"DATA_NORMAL_PLAYER", "forged"}}}}.dump();
  const std::string post = Json{{"Statistics", {{{"StatisticName", "PvPScore"}, {"Value", 999}}}}}.dump();
  // No ticket, a made-up one of 64 characters, and a text shaped like a path. Each is tried on
  // both calls, which makes six requests with the same expected answer.
  for (const std::string& ticket : {std::string(), std::string(64, 'f'), std::string("../../etc")}) {
    for (const auto& [call, body] : {std::pair{"UpdateUserData", write}, std::pair{"UpdatePlayerStatistics", post}}) {
      SCOPED_TRACE(std::string(call) + " with '" + ticket + "'");
      net::HttpResponse answer = game.Raw(server->url(), call, body, ticket);
      EXPECT_EQ(answer.statusCode, 401);
      EXPECT_EQ(Json::parse(answer.body)["error"], "NotLoggedIn");
    }
  }
  auto own = players.Read(victim, {});
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own.result->data.at("DATA_NORMAL_PLAYER").value, "mine");
  // Version 1 is the victim's own single write. The board is empty because the victim posted no
  // score, so a row there would come from a forged call.
  EXPECT_EQ(own.result->dataVersion, 1u);
  EXPECT_TRUE(players.Top(victim, "PvPScore").result->leaderboard.empty());
}

// A server on a database of its own that keeps every line it logs.
struct LoggedServer {
  // A constructor cannot use ASSERT macros, so a failure leaves the core or the server null and
  // the reason in error. Tests assert both pointers before they use them.
  explicit LoggedServer(const char* folderName) : folder{folderName} {
    core = std::shared_ptr<cloud::BackendCore>(
        cloud::BackendCore::Open((folder.path() / "cloud.db").string(), TitleRules(), error));
    if (!core) return;
    ServerOptions options;
    options.log = [this](const std::string& line) {
      // The server may log while the test's thread reads the lines, so writer and reader take the
      // same mutex.
      std::lock_guard lock(mutex);
      lines.push_back(line);
    };
    server = BackendServer::Start(core, std::move(options), error);
  }

  test_support::TempFolder folder;
  std::string error;
  std::shared_ptr<cloud::BackendCore> core;
  std::mutex mutex;
  std::vector<std::string> lines;
  // Last, so that it stops before what its log writes to goes.
  std::unique_ptr<BackendServer> server;
};

// An e-mail account through the game's HTTP client, on a server that logs
// every call: the log names the calls, never a password or a session ticket.
TEST(ServerLogTest, AnEmailAccountWorksOverTheClientAndTheLogHoldsNoSecret) {
  LoggedServer logged{"server-log"};
  ASSERT_TRUE(logged.core) << logged.error;
  ASSERT_TRUE(logged.server) << logged.error;
  Game game;
  // An unusual text, so that finding it in a log line can only mean that the password was logged.
  const std::string password = "pw-5512093";

  HttpCloudClient client(game.app.engine(), logged.server->url());
  std::optional<cloud::LoginResult> made;
  // With no error callback, a refused registration shows up as a wait that fails.
  client.RegisterPlayFabUser({"log.test@accounts.invalid", password, "logtest"},
                             [&](const cloud::LoginResult& r) { made = r; }, nullptr);
  ASSERT_TRUE(game.Pump([&] { return made.has_value(); }));
  EXPECT_TRUE(made->sessionTicket.empty()) << "the client keeps the ticket to itself";
  EXPECT_EQ(client.playerId(), made->playerId);
  std::optional<cloud::CloudError> refused;
  client.LoginWithEmailAddress({"log.test@accounts.invalid", "pw-wrong"}, nullptr,
                               [&](const cloud::CloudError& e) { refused = e; });
  ASSERT_TRUE(game.Pump([&] { return refused.has_value(); }));
  EXPECT_EQ(refused->code, ErrorCode::kInvalidEmailOrPassword);

  // Logs in with a raw call because the client does not hand out its ticket, and the test needs
  // the ticket's text to search the log for it.
  const net::HttpResponse in = game.Raw(logged.server->url(), "LoginWithEmailAddress",
                                        Json{{"Email", "log.test@accounts.invalid"}, {"Password", password}}.dump(), "");
  ASSERT_EQ(in.statusCode, 200) << in.body;
  const std::string ticket = Json::parse(in.body)["data"]["SessionTicket"];
  // Uses the ticket once, so that it has also travelled in a request header before the log is
  // searched.
  ASSERT_EQ(game.Raw(logged.server->url(), "GetUserData", "{}", ticket).statusCode, 200);

  // The server is still running, so the lines are read under its lock.
  std::lock_guard lock(logged.mutex);
  // Registration, the refused login, the raw login and the read make four calls. Without this
  // check an empty log would pass the loop below.
  ASSERT_GE(logged.lines.size(), 4u);
  for (const std::string& line : logged.lines) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find(ticket), std::string::npos) << line;
  }
}

// The Google link through the game's HTTP client: each answer as the
// embedded backend gives it, and a server log without a sign-in code.
TEST(ServerLogTest, AGoogleIdentityLinksAndLogsInOverTheClientAndTheLogHoldsNoCode) {
  LoggedServer logged{"server-google"};
  ASSERT_TRUE(logged.core) << logged.error;
  ASSERT_TRUE(logged.server) << logged.error;
  Game game;
  HttpCloudClient a(game.app.engine(), logged.server->url());
  HttpCloudClient b(game.app.engine(), logged.server->url());
  bool in = false;
  a.LoginWithCustomId({"google-a", true}, [&](const cloud::LoginResult&) { in = true; }, nullptr);
  ASSERT_TRUE(game.Pump([&] { return in; }));
  in = false;
  b.LoginWithCustomId({"google-b", true}, [&](const cloud::LoginResult&) { in = true; }, nullptr);
  ASSERT_TRUE(game.Pump([&] { return in; }));

  // What a call answers: nothing for success, else its code.
  using Outcome = std::optional<ErrorCode>;
  // Two optionals are nested: the outer one tells whether an answer came, the inner one holds the
  // error code or, for success, nothing. An unanswered call returns kUnknown, which no expectation
  // below accepts.
  auto link = [&](HttpCloudClient& client, const std::string& code) {
    std::optional<Outcome> outcome;
    client.LinkGoogleAccount({code}, [&] { outcome = Outcome(); }, [&](const cloud::CloudError& e) { outcome = e.code; });
    EXPECT_TRUE(game.Pump([&] { return outcome.has_value(); }));
    return outcome.value_or(ErrorCode::kUnknown);
  };
  std::string loggedInto;
  // Works like link, and also notes the player that the code led to.
  auto login = [&](HttpCloudClient& client, const std::string& code) {
    std::optional<Outcome> outcome;
    client.LoginWithGoogleAccount(
        {"title", code},
        [&](const cloud::LoginResult& r) {
          loggedInto = r.playerId;
          EXPECT_TRUE(r.sessionTicket.empty());
          outcome = Outcome();
        },
        [&](const cloud::CloudError& e) { outcome = e.code; });
    EXPECT_TRUE(game.Pump([&] { return outcome.has_value(); }));
    return outcome.value_or(ErrorCode::kUnknown);
  };
  std::vector<std::string> codes;
  // Keeps a copy of each issued code, so that the search of the log at the end covers them all,
  // used or not.
  auto fresh = [&](const char* googleId) { return codes.emplace_back(logged.core->IssueGoogleAuthCode(googleId)); };
  // Two codes for the same Google identity and one for an identity that no account is linked to. A
  // code is spent by a successful link, so the second one is needed for the other client.
  const std::string linked = fresh("g-wire");
  const std::string claimed = fresh("g-wire");
  const std::string free = fresh("g-free");

  EXPECT_EQ(link(a, std::string(64, 'f')), ErrorCode::kInvalidSocialToken);
  EXPECT_EQ(link(a, linked), Outcome());
  EXPECT_EQ(link(a, linked), ErrorCode::kInvalidSocialToken) << "a code is used once";
  EXPECT_EQ(link(a, fresh("g-wire")), Outcome()) << "relinking the same account";
  // The identity already belongs to the first account, so the second cannot take it. The refusal
  // does not use up the code: the same one logs in two lines further down.
  EXPECT_EQ(link(b, claimed), ErrorCode::kLinkedAccountAlreadyClaimed);
  // Nobody linked this identity, and logging in with it does not create an account.
  EXPECT_EQ(login(b, free), ErrorCode::kAccountNotFound);
  EXPECT_EQ(login(b, claimed), Outcome());
  // The second client began as its own player, and the login has moved it to the account of the
  // first.
  EXPECT_EQ(loggedInto, a.playerId());
  EXPECT_EQ(b.playerId(), a.playerId()) << "the client is logged in to the Google account";

  std::lock_guard lock(logged.mutex);
  ASSERT_FALSE(logged.lines.empty());
  for (const std::string& line : logged.lines) {
    for (const std::string& code : codes) EXPECT_EQ(line.find(code), std::string::npos) << line;
  }
}

TEST_F(ServerTest, AnOversizedRequestIsRefusedUnreadAndTheServerGoesOn) {
  HttpCloudClient client(game.app.engine(), server->url());
  test_support::TwoPlayers players{client, client, [&](std::function<bool()> done) { return game.Pump(done); }};
  ASSERT_TRUE(players.Login(client, "device-a").ok());
  // The largest update there is goes through.
  std::map<std::string, std::string> largest;
  // Values of quotation marks are the costly case: JSON escapes each one with a backslash, so a
  // value takes twice its size in the body. The request limit must leave room for that.
  for (int i = 0; i < 10; ++i) largest["big" + std::to_string(i)] = std::string(cloud::Limits::kMaxValueBytes, '"');
  ASSERT_TRUE(players.Write(client, {largest, {}}).ok());
  ASSERT_TRUE(players.Write(client, {{{"k", "kept"}}, {}}).ok());
  // The value alone is as long as the whole request may be, so the JSON around it takes the body
  // past the limit.
  const std::string huge = R"({"Data":{"k":")" + std::string(cloud::wire::kMaxRequestBytes, 'x') + R"("}})";
  // The ticket is made up, yet the answer is 413 and not 401: the size is judged before the
  // session.
  net::HttpResponse answer = game.Raw(server->url(), "UpdateUserData", huge, std::string(64, '0'));
  EXPECT_EQ(answer.statusCode, 413);
  EXPECT_EQ(Json::parse(answer.body)["error"], "DataTooLarge");
  auto own = players.Read(client, {});
  ASSERT_TRUE(own.ok()) << "the server still serves";
  EXPECT_EQ(own.result->data.at("k").value, "kept");
}

TEST_F(ServerTest, ARestartedServerForgetsEverySessionAndTheClientLogsInAgain) {
  HttpCloudClient client(game.app.engine(), server->url());
  test_support::TwoPlayers players{client, client, [&](std::function<bool()> done) { return game.Pump(done); }};
  auto first = players.Login(client, "device-a");
  ASSERT_TRUE(first.ok());
  // The same store, a new process on the same port: no session survives it.
  const uint16_t port = server->port();
  // The server stops before the core is released, and both go before the database is opened again.
  server.reset();
  core.reset();
  std::string error;
  core = cloud::BackendCore::Open((folder.path() / "cloud.db").string(), TitleRules(), error);
  ASSERT_TRUE(core) << error;
  ServerOptions options;
  options.port = port;
  server = BackendServer::Start(core, options, error);
  ASSERT_TRUE(server) << error;

  auto refused = players.Write(client, {{{"k", "v"}}, {}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error.code, ErrorCode::kNotLoggedIn);
  // The client drops its own session when the server answers that it is not logged in.
  EXPECT_FALSE(client.isLoggedIn());
  auto again = players.Login(client, "device-a");
  ASSERT_TRUE(again.ok());
  // Accounts are in the store while sessions are not, so the same device id leads back to the same
  // player without a new account.
  EXPECT_EQ(again.result->playerId, first.result->playerId);
  EXPECT_FALSE(again.result->newlyCreated);
  EXPECT_TRUE(players.Write(client, {{{"k", "v"}}, {}}).ok());
}

TEST(ServerAddressTest, PlainHttpOnlyReachesThisMachine) {
  // Pairs of an address and the base that the check returns for it: a trailing slash is dropped,
  // and https may name another machine.
  const std::vector<std::pair<const char*, const char*>> taken = {
      {"http://127.0.0.1:8780", "http://127.0.0.1:8780"},
      {"http://localhost:8780/", "http://localhost:8780"},
      {"http://[::1]:8780", "http://[::1]:8780"},
      {"https://backend.example", "https://backend.example"},
  };
  for (const auto& [url, base] : taken) EXPECT_EQ(HttpCloudClient::CheckServerUrl(url).value_or("refused"), base) << url;
  // In turn: another machine over plain http, a host name that merely begins with the loopback
  // digits, another scheme, a path, a user part, no scheme, and a port that is no number.
  for (const char* url : {"http://192.168.1.5:8780", "http://127.0.0.1.evil.example", "ftp://127.0.0.1:21",
                          "http://127.0.0.1:8780/Client", "http://user@127.0.0.1", "127.0.0.1:8780",
                          "http://127.0.0.1:port"}) {
    std::string why;
    EXPECT_FALSE(HttpCloudClient::CheckServerUrl(url, &why)) << url;
    EXPECT_FALSE(why.empty());
  }
  Game game;
  // Creating a client with a refused address does not fail by itself; the login reports it through
  // the error callback.
  HttpCloudClient refused(game.app.engine(), "http://10.0.0.1:8780");
  std::optional<cloud::CloudError> error;
  refused.LoginWithCustomId({"device-a", true}, nullptr, [&](const cloud::CloudError& e) { error = e; });
  ASSERT_TRUE(game.Pump([&] { return error.has_value(); }));
  EXPECT_EQ(error->code, ErrorCode::kConnectionError);
}

TEST(ServerProcessTest, AKilledServerKeepsEveryWriteItAcknowledged) {
  test_support::TempFolder folder{"server-kill"};
  test_support::ServerProcess process;
  ASSERT_TRUE(process.Start(folder.path()));
  Game game;
  HttpCloudClient client(game.app.engine(), process.url());
  test_support::TwoPlayers players{client, client, [&](std::function<bool()> done) { return game.Pump(done); }};
  auto login = players.Login(client, "device-a");
  ASSERT_TRUE(login.ok());
  constexpr int kAcknowledged = 30;
  // Each write is waited for before the next goes out, so after the loop all thirty values and
  // scores have been acknowledged.
  for (int i = 1; i <= kAcknowledged; ++i) {
    ASSERT_TRUE(players.Write(client, {{{"DATA_NORMAL_PLAYER", "v" + std::to_string(i)}}, {}}).ok());
    ASSERT_TRUE(players.Post(client, "HappyScore", i).ok());
  }
  // One more goes out, and the server dies before the client waits for it.
  bool answered = false;
  // Either callback ends the wait below, since the kill may come before or after the server has
  // answered.
  client.UpdateUserData({{{"DATA_NORMAL_PLAYER", "v31"}}, {}}, [&](const auto&) { answered = true; },
                        [&](const cloud::CloudError&) { answered = true; });
  process.Kill();
  ASSERT_TRUE(game.Pump([&] { return answered; }));

  ASSERT_TRUE(process.Start(folder.path()));
  // A new client without a session, at the address of the restarted process.
  HttpCloudClient after(game.app.engine(), process.url());
  auto again = players.Login(after, "device-a");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.result->playerId, login.result->playerId);
  EXPECT_FALSE(again.result->newlyCreated);
  auto own = players.Read(after, {});
  ASSERT_TRUE(own.ok());
  const std::string value = own.result->data.at("DATA_NORMAL_PLAYER").value;
  // Only acknowledged writes are promised. The last one went out unawaited, so it may have been
  // stored or lost, but nothing older than v30 may appear.
  EXPECT_TRUE(value == "v30" || value == "v31") << value;
  // Thirty stored updates give at least version 30, and the unawaited one may add to it.
  EXPECT_GE(own.result->dataVersion, static_cast<uint32_t>(kAcknowledged));
  auto board = players.Top(after, "HappyScore");
  // The helper gives null when the player has no row, hence the assertion before the score is
  // read.
  const cloud::PlayerLeaderboardEntry* row = test_support::RowOf(board, login.result->playerId);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->statValue, kAcknowledged);
  process.Stop();
}

TEST(ServerProcessTest, TwoClientsOfTheServerProcessOnAFreePortKeepToTheirOwnData) {
  test_support::TempFolder folder{"server-two"};
  test_support::ServerProcess process;
  ASSERT_TRUE(process.Start(folder.path(), 0)) << "--port 0 takes a free port and prints it";
  // The port actually taken has to be reported back, as 0 is no address a client could use.
  EXPECT_GT(process.port(), 0);
  Game game;
  HttpCloudClient a(game.app.engine(), process.url());
  HttpCloudClient b(game.app.engine(), process.url());
  test_support::TwoPlayers players{a, b, [&](std::function<bool()> done) { return game.Pump(std::move(done)); }};
  test_support::CheckWhatBMayDoToA(players);
  // A made-up ticket writes nothing of anyone's.
  net::HttpResponse forged = game.Raw(process.url(), "UpdateUserData",
                                      Json{{"Data", {{"DATA_NORMAL_PLAYER", "forged"}}}}.dump(), std::string(64, 'e'));
  EXPECT_EQ(forged.statusCode, 401);
  process.Stop();
}

}  // namespace
}  // namespace server
