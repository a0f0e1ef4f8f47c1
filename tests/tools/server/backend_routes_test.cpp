/*
 * Sends requests straight to Route, with no socket between, and checks the status and JSON body
 * that come back from a BackendCore on a database in a temporary folder. The fixture opens the
 * core, and its Call helper posts with whatever session ticket the test has stored. The tests on
 * bad requests first put known data in place, then send a table of malformed calls, and at the end
 * read the data back to see that it stayed as it was. A last test covers the wire format alone:
 * times, answers and errors.
 */
#include "backend_routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cloud/core/wire.h"
#include "support/temp_folder.h"

namespace server {
namespace {

using cloud::wire::Json;

class RoutesTest : public ::testing::Test {
 protected:
  // The rules are loaded first because the core takes them over when it opens. Each step is
  // asserted, since the next one dereferences its result.
  void SetUp() override {
    std::string error;
    std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
    ASSERT_TRUE(rules) << error;
    core = cloud::BackendCore::Open((folder.path() / "cloud.db").string(), std::move(*rules), error);
    ASSERT_TRUE(core) << error;
  }
  // Posts with the ticket held at that moment, so a test changes who is calling by assigning the
  // field. A wrong status is recorded with the answer's body and the test goes on.
  Json Call(std::string_view name, const Json& body, int expectStatus = 200) {
    HttpAnswer answer = Route(*core, "POST", "/Client/" + std::string(name), ticket, body.dump());
    EXPECT_EQ(answer.status, expectStatus) << answer.body;
    return Json::parse(answer.body);
  }
  // Returns the new session's ticket without storing it; the caller decides whether later calls
  // act for that player.
  std::string Login(const std::string& customId) {
    return Call("LoginWithCustomID", {{"CustomId", customId}, {"CreateAccount", true}})["data"]["SessionTicket"];
  }

  // Declared before the core so that it is destroyed after it: members go in reverse order, and
  // the database file lies in this folder.
  test_support::TempFolder folder{"routes"};
  std::unique_ptr<cloud::BackendCore> core;
  // Empty until a test logs in, and an empty ticket is answered with 401 by calls that need a
  // session.
  std::string ticket;
};

TEST_F(RoutesTest, ABadRequestGetsAClearErrorAndChangesNothing) {
  ticket = Login("device-a");
  // Logs in a second player but keeps only the id. The stored ticket is still that of device-a, so
  // the writes below belong to device-a.
  const std::string other = Call("LoginWithCustomID", {{"CustomId", "device-b"}, {"CreateAccount", true}})["data"]["PlayFabId"];
  // This one accepted write brings the data version to 1, the number the end of the test looks
  // for. A bad update that got through would raise it.
  Call("UpdateUserData", {{"Data", {{"DATA_NORMAL_PLAYER", "kept"}}}});
  Call("UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "PvPScore"}, {"Value", 5}}}}});

  struct Case {
    const char* what;
    std::string method;
    std::string target;
    std::string body;
    int status;
    const char* message;  // a part of the error message
  };
  const std::string update = "/Client/UpdateUserData";
  const std::string stats = "/Client/UpdatePlayerStatistics";
  // Each body is wrong in one respect, so that its message is tied to one check. The fifty nested
  // lists are well-formed JSON and fail on depth alone. 4294967296 is 2 to the 32nd, which would
  // turn into 0 if it were cut to 32 bits, while -3 fits in 32 bits and is refused by the bounds
  // of the statistic.
  const std::vector<Case> cases = {
      {"not a POST", "GET", update, "{}", 405, "POST"},
      {"no such call", "POST", "/Client/DeleteEveryone", "{}", 404, "No such call"},
      {"outside the calls", "POST", "/admin", "{}", 404, "No such call"},
      {"not JSON", "POST", update, "Data=kept", 400, "not JSON"},
      {"JSON but not an object", "POST", update, "[1,2]", 400, "not an object"},
      {"nested too deep", "POST", update, std::string(50, '[') + std::string(50, ']'), 400, "too deep"},
      {"a value that is no text", "POST", update, R"({"Data":{"DATA_NORMAL_PLAYER":5}})", 400, "\"Data\""},
      {"removals not a list", "POST", update, R"({"KeysToRemove":"DATA_NORMAL_PLAYER"})", 400, "KeysToRemove"},
      {"an unknown permission", "POST", update, R"({"Data":{"k":"v"},"Permission":"Everyone"})", 400, "Permission"},
      {"a write naming another player", "POST", update,
       Json{{"PlayFabId", other}, {"Data", {{"DATA_NORMAL_PLAYER", "stolen"}}}}.dump(), 400, "own data"},
      {"a score naming another player", "POST", stats,
       Json{{"PlayFabId", other}, {"Statistics", {{{"StatisticName", "PvPScore"}, {"Value", 9}}}}}.dump(), 400,
       "own data"},
      {"a score that is not whole", "POST", stats, R"({"Statistics":[{"StatisticName":"PvPScore","Value":5.5}]})",
       400, "whole"},
      {"a score as text", "POST", stats, R"({"Statistics":[{"StatisticName":"PvPScore","Value":"9"}]})", 400,
       "whole"},
      {"a score past 32 bits", "POST", stats,
       R"({"Statistics":[{"StatisticName":"PvPScore","Value":4294967296}]})", 400, "range"},
      {"a score out of the title's bounds", "POST", stats,
       R"({"Statistics":[{"StatisticName":"PvPScore","Value":-3}]})", 400, "PvPScore"},
      {"a statistic without a name", "POST", stats, R"({"Statistics":[{"Value":9}]})", 400, "StatisticName"},
      {"a login id that is a number", "POST", "/Client/LoginWithCustomID", R"({"CustomId":12})", 400, "CustomId"},
      {"a board without its start", "POST", "/Client/GetLeaderboard", R"({"StatisticName":"PvPScore"})", 400,
       "StartPosition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpAnswer answer = Route(*core, c.method, c.target, ticket, c.body);
    EXPECT_EQ(answer.status, c.status);
    const Json body = Json::parse(answer.body);
    // The envelope repeats the HTTP status, and the 404 and 405 answers use the same error name
    // and number as the 400 ones. That leaves the message as the part that tells the cases apart.
    EXPECT_EQ(body["code"], c.status);
    EXPECT_EQ(body["error"], "InvalidParams");
    EXPECT_EQ(body["errorCode"], 1000);
    EXPECT_NE(body["errorMessage"].get<std::string>().find(c.message), std::string::npos) << body["errorMessage"];
    EXPECT_FALSE(body.contains("data"));
  }
  // Reads back with the same ticket: the version, the text and the score must be those written
  // before the table ran.
  const Json own = Call("GetUserData", Json::object());
  EXPECT_EQ(own["data"]["DataVersion"], 1);
  EXPECT_EQ(own["data"]["Data"]["DATA_NORMAL_PLAYER"]["Value"], "kept");
  const Json board = Call("GetLeaderboard", {{"StatisticName", "PvPScore"}, {"StartPosition", 0}});
  // One row, as the second player never posted a score. The assertion guards the index below.
  ASSERT_EQ(board["data"]["Leaderboard"].size(), 1u);
  EXPECT_EQ(board["data"]["Leaderboard"][0]["StatValue"], 5);
  // Without a ticket even a read that names an existing player is refused, and as a missing login,
  // not as a bad parameter.
  ticket.clear();
  EXPECT_EQ(Call("GetUserData", {{"PlayFabId", other}}, 401)["error"], "NotLoggedIn");
}

TEST_F(RoutesTest, AnEmailAccountIsRegisteredAndLoggedInOverTheWire) {
  const Json made = Call("RegisterPlayFabUser",
                         {{"Email", "qa7@accounts.invalid"}, {"Password", "pass-7"}, {"Username", "qa7"}});
  const std::string player = made["data"]["PlayFabId"];
  EXPECT_FALSE(player.empty());
  EXPECT_EQ(made["data"]["NewlyCreated"], true);
  const Json in = Call("LoginWithEmailAddress", {{"Email", "qa7@accounts.invalid"}, {"Password", "pass-7"}});
  EXPECT_EQ(in["data"]["PlayFabId"], player);
  ticket = in["data"]["SessionTicket"];
  // Version 0 is that of an account whose data was never written.
  EXPECT_EQ(Call("GetUserData", Json::object())["data"]["DataVersion"], 0) << "the session acts for that account";

  const Json wrong = Call("LoginWithEmailAddress", {{"Email", "qa7@accounts.invalid"}, {"Password", "pass-8"}}, 400);
  EXPECT_EQ(wrong["error"], "InvalidEmailOrPassword");
  EXPECT_FALSE(wrong.contains("data"));
  // The address differs from the first one only in case and the user name is new, so the refusal
  // shows that case does not make an address a different one.
  const Json again = Call("RegisterPlayFabUser",
                          {{"Email", "QA7@accounts.invalid"}, {"Password", "pass-9"}, {"Username", "qa8"}}, 400);
  EXPECT_EQ(again["error"], "EmailAddressNotAvailable");
  // A password of the wrong JSON type is a malformed request, not a failed login, so the error
  // names the field.
  const Json mistyped = Call("LoginWithEmailAddress", {{"Email", "qa7@accounts.invalid"}, {"Password", 7}}, 400);
  EXPECT_EQ(mistyped["error"], "InvalidParams");
  EXPECT_NE(mistyped["errorMessage"].get<std::string>().find("Password"), std::string::npos);
}

// Google codes are issued inside the backend only: no call of the wire
// makes one, and a malformed link or login changes nothing.
TEST_F(RoutesTest, GoogleCallsTakeOnlyAnIssuedCodeAndNoCallIssuesOne) {
  ticket = Login("device-g");
  // The caller is logged in, so a 404 here means that the call does not exist, not that a session
  // was lacking.
  for (const char* target : {"/Google/IssueAuthCode", "/Client/IssueGoogleAuthCode", "/Social/IssueGoogleAuthCode"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Route(*core, "POST", target, ticket, R"({"GoogleId":"g-1"})").status, 404);
  }
  struct Case {
    const char* what;
    const char* call;
    Json body;
    const char* error;
  };
  // Two kinds of refusal are kept apart: a body of the wrong shape gives InvalidParams, while a
  // well-formed code that was never issued gives InvalidSocialToken.
  const std::vector<Case> cases = {
      {"link without a code", "LinkGoogleAccount", Json::object(), "InvalidParams"},
      {"link with a number", "LinkGoogleAccount", {{"ServerAuthCode", 7}}, "InvalidParams"},
      {"link with a made-up code", "LinkGoogleAccount", {{"ServerAuthCode", "guess"}}, "InvalidSocialToken"},
      {"login without a code", "LoginWithGoogleAccount", {{"TitleId", "T"}}, "InvalidParams"},
      {"login with a title as a list", "LoginWithGoogleAccount", {{"TitleId", {"T"}}, {"ServerAuthCode", "x"}},
       "InvalidParams"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Call(c.call, c.body, 400)["error"], c.error);
  }
  // The code comes from the core directly, the one way the test has to get one.
  const std::string code = core->IssueGoogleAuthCode("g-1");
  EXPECT_EQ(Call("LinkGoogleAccount", {{"ServerAuthCode", code}})["code"], 200);
  // The player is looked up only if the ticket still reads data after the link; otherwise the
  // empty id makes the comparison below fail.
  const std::string player = Call("GetUserData", Json::object())["data"].is_object() ? core->PlayerOf(ticket) : "";
  // Needs a second code for the same Google id, because the link has used up the first. The last
  // check of the test sends that first code again and sees it refused.
  const Json in = Call("LoginWithGoogleAccount", {{"TitleId", "T"}, {"ServerAuthCode", core->IssueGoogleAuthCode("g-1")}});
  EXPECT_EQ(in["data"]["PlayFabId"], player);
  EXPECT_EQ(Call("LoginWithGoogleAccount", {{"ServerAuthCode", code}}, 400)["error"], "InvalidSocialToken");
}

// The social network's side: a token issued over the wire is the one the
// backend's social login takes, and only its holder can look it up or end it.
TEST_F(RoutesTest, TheSocialStandInsTokensWorkOverTheWireAndBadCallsChangeNothing) {
  ASSERT_TRUE(core->AddSocialIdentity({"3001", "Shared Sam", "https://pictures.example/sam.png"}));
  // Social calls are sent with an empty ticket: they depend on the identity or token in the body,
  // not on a player's session.
  auto social = [&](std::string_view call, const std::string& body, int expectStatus = 200) {
    HttpAnswer answer = Route(*core, "POST", "/Social/" + std::string(call), "", body);
    EXPECT_EQ(answer.status, expectStatus) << call << " " << answer.body;
    return Json::parse(answer.body);
  };
  const Json people = social("Identities", "{}");
  ASSERT_EQ(people["data"]["Identities"].size(), 1u);
  EXPECT_EQ(people["data"]["Identities"][0]["Name"], "Shared Sam");
  EXPECT_EQ(people["data"]["Identities"][0]["PictureUrl"], "https://pictures.example/sam.png");

  const std::string token = social("IssueToken", R"({"SocialId":"3001"})")["data"]["AccessToken"];
  ASSERT_FALSE(token.empty());
  const Json who = social("IdentityOf", Json{{"AccessToken", token}}.dump());
  EXPECT_EQ(who["data"]["SocialId"], "3001");
  // The first login with this identity creates an account, so the refusal at the end of the test
  // cannot come from an unknown player.
  EXPECT_EQ(Call("LoginWithFacebook", {{"AccessToken", token}, {"CreateAccount", true}})["data"]["NewlyCreated"], true);

  struct Case {
    const char* what;
    std::string method;
    std::string call;
    std::string body;
    int status;
    const char* error;
    const char* message;
  };
  // The identity 3001 sent as a number is refused although its digits match an existing one: ids
  // are text on the wire. Unlike in the client calls above, the error name varies here, since a
  // well-formed but unknown token has an error of its own.
  const std::vector<Case> cases = {
      {"not a POST", "GET", "IssueToken", R"({"SocialId":"3001"})", 405, "InvalidParams", "POST"},
      {"no such call", "POST", "DropEveryone", "{}", 404, "InvalidParams", "No such call"},
      {"not JSON", "POST", "IssueToken", "SocialId=3001", 400, "InvalidParams", "not JSON"},
      {"no identity named", "POST", "IssueToken", "{}", 400, "InvalidParams", "SocialId"},
      {"an identity as a number", "POST", "IssueToken", R"({"SocialId":3001})", 400, "InvalidParams", "SocialId"},
      {"an unknown identity", "POST", "IssueToken", R"({"SocialId":"9999"})", 400, "InvalidParams", "Unknown"},
      {"a made-up token", "POST", "IdentityOf", R"({"AccessToken":"guess"})", 400, "InvalidSocialToken", "token"},
      {"a token as a list", "POST", "RevokeToken", R"({"AccessToken":["x"]})", 400, "InvalidParams", "AccessToken"},
      {"no token to revoke", "POST", "RevokeToken", "{}", 400, "InvalidParams", "AccessToken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpAnswer answer = Route(*core, c.method, "/Social/" + c.call, "", c.body);
    EXPECT_EQ(answer.status, c.status);
    const Json body = Json::parse(answer.body);
    EXPECT_EQ(body["error"], c.error);
    EXPECT_NE(body["errorMessage"].get<std::string>().find(c.message), std::string::npos) << body["errorMessage"];
    EXPECT_FALSE(body.contains("data"));
  }
  EXPECT_EQ(core->SocialIdentities().size(), 1u) << "no bad call made anyone";
  EXPECT_EQ(social("IdentityOf", Json{{"AccessToken", token}}.dump())["data"]["SocialId"], "3001")
      << "no bad call ended the token";
  // Once revoked, the token fails both for the lookup and for the login that had accepted it
  // before.
  social("RevokeToken", Json{{"AccessToken", token}}.dump());
  EXPECT_EQ(social("IdentityOf", Json{{"AccessToken", token}}.dump(), 400)["error"], "InvalidSocialToken");
  EXPECT_EQ(Call("LoginWithFacebook", {{"AccessToken", token}}, 400)["error"], "InvalidSocialToken");
}

TEST(WireTest, TimesAndAnswersReadBackAsWritten) {
  // The moment has a part below the second, 123 ms, so the round trip also shows that milliseconds
  // are kept.
  const auto moment = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'742'000'000'123));
  const std::string text = cloud::wire::FormatTime(moment);
  EXPECT_EQ(text, "2025-03-15T00:53:20.123Z");
  EXPECT_EQ(cloud::wire::ParseTime(text), moment);
  // In turn: a space in place of the T, a day that February does not have, a fraction of two
  // digits instead of three, and an empty text.
  for (const char* bad : {"2025-03-15 00:53:20Z", "2025-02-30T00:00:00Z", "2025-03-15T00:53:20.12Z", ""}) {
    EXPECT_FALSE(cloud::wire::ParseTime(bad)) << bad;
  }
  // What is not the backend's envelope reads as an error, never as a result.
  for (const char* body : {"", "<html>", "[]", R"({"code":200})", R"({"code":200,"data":{"PlayFabId":7}})"}) {
    // The bodies range from no JSON at all to a success code without data and a player id of the
    // wrong type. The last two show that code 200 alone does not make a result.
    cloud::Reply<cloud::LoginResult> reply = cloud::wire::ReadAnswer<cloud::LoginResult>(body);
    EXPECT_FALSE(reply.ok()) << body;
    EXPECT_EQ(reply.error.code, cloud::ErrorCode::kUnknown) << body;
  }
  // Writes an error as the server does and reads it as the client does: both the code and the
  // message must survive.
  cloud::Reply<cloud::Empty> claimed = cloud::wire::ReadAnswer<cloud::Empty>(
      cloud::wire::ErrorBody(400, {cloud::ErrorCode::kLinkedAccountAlreadyClaimed, "taken"}));
  EXPECT_EQ(claimed.error.code, cloud::ErrorCode::kLinkedAccountAlreadyClaimed);
  EXPECT_EQ(claimed.error.message, "taken");
}

}  // namespace
}  // namespace server
