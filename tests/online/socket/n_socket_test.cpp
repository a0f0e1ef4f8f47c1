/*
 * Runs the socket client inside a headless app against a scripted local server, covering login,
 * the ways to send, pushes, reconnects and failures. A test scripts the server's answers, starts
 * the client and then pumps the app until the outcome shows, since traffic is only handled while
 * the app steps. Connecting makes the client send a login by itself, so that message is part of
 * the counts of received messages. Answers that must not arrive too early are held and released by
 * hand, and Flush comes before checks that nothing more happened.
 */
#include "online/n_socket.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/socket/n_observable.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/storage/prefs.h"
#include "platform/net/socket/socket_io_client.h"
#include "platform/ui/text.h"
#include "shell/core/game_utils.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/shell_templates.h"
#include "shell/popups/waiting_box.h"
#include "shell/remote_config/n_remote_config.h"
#include "support/log_capture.h"
#include "support/socket_pump.h"
#include "support/socket_test_server.h"

namespace online {
namespace {

using Answer = test_support::SocketTestServer::Answer;
using test_support::PumpUntil;

constexpr const char* kLogin = "MOBILE_LOGIN_REQUEST";
// Status 1 is what makes this a success; the NId is read back from the user profile after login.
constexpr const char* kLoggedIn = R"({"Status":1,"Body":{"NId":"n-1","GoogleId":"g-1","DisplayName":"Robin"}})";

// A box that exists but is inactive counts as not shown, so both conditions are needed.
bool WaitingShown() {
  shell::WaitingBox* waiting = shell::WaitingBox::instance();
  return waiting && waiting->object().activeSelf();
}
// The text of the warning popup on show, or nothing.
std::optional<std::string> Warning() {
  shell::ConfirmBox* box = shell::ConfirmBox::instance();
  // An inactive box may still hold its last text, so it reports nothing instead of an old warning.
  if (!box || !box->object().activeSelf()) return std::nullopt;
  return box->messegerText->text;
}

// A game on "Home" (and a level scene "GamePlay") whose socket client talks
// to the scripted server.
class NSocketTest : public ::testing::Test {
 protected:
  // The device, the popup templates and both scenes are set up before Boot, which needs "Home" to
  // be registered already.
  NSocketTest() {
    device = &device::LocalDevice::InstallOn(app.engine());
    shell::RegisterShellTemplates(app.engine());
    for (const char* scene : {"Home", "GamePlay"}) {
      app.engine().scenes().Register(scene, [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    }
    app.Boot("Home");
  }

  NSocket& Socket() { return NSocket::Instance(); }
  // Starts the client on the scripted server and waits for it to connect.
  void Start() {
    // The address goes into the table before Init, which connects to the entry of the current
    // server. That is Publish unless a test changes it.
    Socket().ServerList[NSocket::Server::Publish] = server.address();
    Socket().Init();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(PumpUntil(app, [&] { return Socket().connectState == NSocket::ConnectState::ACTION_CONNECTED; }));
  }
  void StartLoggedIn() {
    // Scripted before Start, because the login goes out as soon as the connection is up.
    server.Script(kLogin, Answer::kReply, kLoggedIn);
    Start();
    ASSERT_TRUE(PumpUntil(app, [] { return NSocket::IsLogined(); }));
  }
  // Everything the server sent before this reaches the client: a push is
  // sent after it, on the same connection, and waited for.
  void Flush() {
    int seen = 0;
    // Subscribing comes before the push so that the marker cannot be missed. A test with its own
    // OnUserLogin subscriber sees the marker too. The client must be connected, or the wait below
    // fails.
    engine::Subscription s =
        NObservable::Of(app.engine()).OnUserLogin.Subscribe([&](const OnUserLogin&) { ++seen; });
    server.Push(R"({"Name":"ON_USER_LOGIN","Body":{"FirstLoginToDay":false}})");
    ASSERT_TRUE(PumpUntil(app, [&] { return seen > 0; }));
  }

  // Members are destroyed in reverse order, so the server goes before the app. The device pointer
  // is what InstallOn returned for the app's engine and is not deleted here.
  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
  test_support::SocketTestServer server;
};

TEST_F(NSocketTest, TwoLoginsShareOneMessageAndItsOutcome) {
  // Holding the answer keeps the connect's login in flight, so both calls below find it running
  // and join it.
  server.Script(kLogin, Answer::kHold);
  Start();
  ASSERT_TRUE(server.WaitReceived(1));  // the connect's own login
  int done = 0;
  Socket().SendLoginRequest(true).Run([&](const engine::Unit&) { ++done; });
  Socket().SendLoginRequest(false).Run([&](const engine::Unit&) { ++done; });
  EXPECT_TRUE(WaitingShown());
  EXPECT_TRUE(Socket().Logining);
  // One answer ends both waiting calls: done reaches 2 while the server has counted a single
  // login.
  server.ReleaseHeld(kLoggedIn);
  ASSERT_TRUE(PumpUntil(app, [&] { return done == 2; }));
  EXPECT_EQ(server.CountNamed(kLogin), 1u);
  EXPECT_TRUE(NSocket::IsLogined());
  EXPECT_FALSE(Socket().Logining);
  EXPECT_EQ(NSocket::CurrentUserPlayfabProfile().NId, "n-1");
  // The login in flight was the connect's, without an overlay: the joiner's
  // overlay ends by its own time-out.
  EXPECT_TRUE(WaitingShown());
  app.Advance(shell::WaitingBox::kDefaultTimeout + 0.5);
  EXPECT_FALSE(WaitingShown());

  // Logged in already: at once, nothing sent, no overlay.
  bool again = false;
  // The callback has run by the time Run returns, which is why the flag is checked without
  // pumping.
  Socket().SendLoginRequest(true).Run([&](const engine::Unit&) { again = true; });
  EXPECT_TRUE(again);
  Flush();
  EXPECT_EQ(server.CountNamed(kLogin), 1u);
}

TEST_F(NSocketTest, LoginMessageDescribesTheDevice) {
  server.Script(kLogin, Answer::kReply, kLoggedIn);
  Start();
  ASSERT_TRUE(server.WaitReceived(1));
  // The first message is the connect's login. Its event is the route, and its first argument is
  // the envelope with the record under Body.
  const auto first = server.received()[0];
  EXPECT_EQ(first.event, "msg");
  const engine::OrderedJson& envelope = first.args[0];
  EXPECT_EQ(envelope["Log"], false);
  EXPECT_EQ(envelope["Body"]["Log"], true);
  EXPECT_EQ(envelope["Body"]["PackageName"], "com.perchline.game");
  EXPECT_TRUE(envelope["Body"]["DeviceId"].is_null());
  EXPECT_TRUE(envelope["Body"]["OS"].is_string());
}

TEST_F(NSocketTest, BanKeepsOrWipesTheStoreAsTheServerSays) {
  // This key stands for everything in the store. Reading it back with the default "gone" shows
  // whether the store was wiped.
  app.engine().prefs().SetString("kept_key", "v");
  server.Script(kLogin, Answer::kReply,
                R"({"Status":0,"Error":{"Error":1002,"ErrorMessage":"<b>Banned</b>","ClearData":true}})");
  Start();
  ASSERT_TRUE(PumpUntil(app, [] { return NSocket::LoginState() == NSocket::ELoginState::BANNED; }));
  EXPECT_EQ(app.engine().prefs().GetString("kept_key", "gone"), "gone");
  EXPECT_FALSE(Warning());  // the connect's login shows nothing

  // Banned: the next login fails at once with the stored error, sends nothing,
  // and shows the server's text as written.
  std::optional<NErrorCode> failed;
  Socket().SendLoginRequest(true).Run({}, [&](const NException& e) { failed = e.ErrorCode(); });
  EXPECT_EQ(failed, NErrorCode::AccountBanned);
  EXPECT_EQ(Warning(), "<b>Banned</b>");
  // With rich text off, the tags in the server's message appear as plain characters and are not
  // applied as formatting.
  EXPECT_FALSE(shell::ConfirmBox::instance()->messegerText->richText);
  EXPECT_FALSE(WaitingShown());
  Flush();
  EXPECT_EQ(server.CountNamed(kLogin), 1u);
}

TEST_F(NSocketTest, BanWithoutClearDataKeepsTheStore) {
  app.engine().prefs().SetString("kept_key", "v");
  server.Script(kLogin, Answer::kReply, R"({"Status":0,"Error":{"Error":1002,"ErrorMessage":"no","ClearData":false}})");
  Start();
  // The state is BANNED here as well, so ClearData decides only what happens to the store, not
  // whether the account counts as banned.
  ASSERT_TRUE(PumpUntil(app, [] { return NSocket::LoginState() == NSocket::ELoginState::BANNED; }));
  EXPECT_EQ(app.engine().prefs().GetString("kept_key", "gone"), "v");
  ASSERT_TRUE(Socket().last_kestleException);
  EXPECT_EQ(Socket().last_kestleException->ErrorMessage, "no");
}

TEST_F(NSocketTest, OtherDeviceDuringALevelWaitsForTheNextScene) {
  // The level scene has to be running before the login is answered, since IsPlaying is what holds
  // the popup back.
  app.engine().scenes().LoadScene("GamePlay");
  app.Step(2);
  ASSERT_TRUE(NSocket::IsPlaying());
  server.Script(kLogin, Answer::kReply, R"({"Status":0,"Error":{"Error":1003}})");
  Start();
  // Code 1003 only sets the flag while a level runs. Neither the popup nor the escape lock may
  // appear until play has ended.
  ASSERT_TRUE(PumpUntil(app, [&] { return Socket().multi_device; }));
  EXPECT_FALSE(Warning());
  EXPECT_FALSE(shell::BoxController::Instance().isLockEscape);

  // Leaving the level brings out the stored notice: the popup opens and escape is locked with it.
  app.engine().scenes().LoadScene("Home");
  ASSERT_TRUE(PumpUntil(app, [] { return Warning().has_value(); }, 2));
  EXPECT_EQ(Warning(), shell::LocalizedText("lb_cant_play_multiple_device"));
  EXPECT_TRUE(shell::BoxController::Instance().isLockEscape);
}

TEST_F(NSocketTest, NullFailedAndLostAcknowledgements) {
  StartLoggedIn();
  server.Script("NULL_ONE", Answer::kReply, "null");
  server.Script("FAILS", Answer::kReply, R"({"Status":0,"Body":{"NId":"x"},"Error":{"Error":1006}})");
  server.Script("LOST", Answer::kSilent);
  server.Script("NOT_JSON", Answer::kReply, R"("<html>busy</html>")");
  // A record without members of its own, so one type can be sent under each of the names scripted
  // above.
  struct Named : MessageRequest {
    explicit Named(std::string_view name) : MessageRequest(MessageAttribute{name, "msg", false}) {}
  };
  std::vector<std::string> outcomes;
  auto record = [&](std::string what) {
    // Writes each failure as label and code, so "fails:1006" shows that the server's own code got
    // through.
    return [&outcomes, what](const NError& e) { outcomes.push_back(what + ":" + std::to_string(int(e.Error))); };
  };
  auto success = [&](const MessageResponse&) { outcomes.push_back("success"); };
  Socket().SendMessage(Named("NULL_ONE"), success, record("null"));
  Socket().SendMessage(Named("FAILS"), success, record("fails"));
  Socket().SendMessage(Named("LOST"), success, record("lost"));
  Socket().SendMessage(Named("NOT_JSON"), success, record("not json"));
  // Five messages are the login and the four sends.
  ASSERT_TRUE(server.WaitReceived(5));
  Flush();
  // A null answer and one that is not JSON both fail with code 0, as they carry no error to
  // report. The lost one is absent: this form has no time-out, so without an acknowledgement
  // neither callback runs.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"null:0", "fails:1006", "not json:0"}));
  EXPECT_TRUE(NSocket::IsLogined());
}

TEST_F(NSocketTest, SendingNeedsALoginAndANetwork) {
  // With the answer held, the client is connected but not logged in, which is the state the sends
  // below must refuse.
  server.Script(kLogin, Answer::kHold);
  Start();
  ASSERT_TRUE(server.WaitReceived(1));
  MobileLoginRequest request;
  std::vector<int> codes;
  Socket().SendMessage(request, {}, [&](const NError& e) { codes.push_back(int(e.Error)); });
  Socket().SendMessageT(request, {}, [&](const NError& e) { codes.push_back(int(e.Error)); }, 5, {});
  // This form takes no callback, so its refusal shows only in the server's count at the end.
  Socket().SendMessageAsync(request);
  device->SetOnline(false);
  // The login is still unfinished here, yet the code is 1005 and not 1007: being offline is
  // reported first.
  Socket().SendMessageP(request, {}, [&](const NError& e) { codes.push_back(int(e.Error)); });
  // Checked without pumping, so each refusal has to reach its callback during the send call
  // itself.
  EXPECT_EQ(codes, (std::vector<int>{1007, 1007, 1005}));
  device->SetOnline(true);
  Flush();
  // The one message is the connect's login; none of the four sends got through.
  EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(NSocketTest, TimedSendTimesOutYetALateAnswerStillArrives) {
  StartLoggedIn();
  server.Script("SLOW", Answer::kHold);
  struct Slow : MessageRequest {
    Slow() : MessageRequest(MessageAttribute{"SLOW", "msg", true}) {}
  };
  bool timedOut = false;
  bool answered = false;
  // The limit is 2 seconds. The clock below stops at 1.9, where nothing may have happened, and
  // then at 2.1, where the time-out must have run.
  Socket().SendMessageT(Slow(), [&](const MessageResponse&) { answered = true; }, {}, 2, [&] { timedOut = true; });
  ASSERT_TRUE(server.WaitReceived(2));
  app.Advance(1.9);
  EXPECT_FALSE(timedOut);
  app.Advance(0.2);
  EXPECT_TRUE(timedOut);
  // The time-out tells the caller but does not cancel the request, so the success callback still
  // runs afterwards. Code using this form must cope with both callbacks for one send.
  server.ReleaseHeld(R"({"Status":1})");
  ASSERT_TRUE(PumpUntil(app, [&] { return answered; }));
}

TEST_F(NSocketTest, StreamSendsOncePerSubscriptionAndFailsOnItsTimeOut) {
  StartLoggedIn();
  server.Script("SLOW", Answer::kHold);
  struct Slow : MessageRequest {
    Slow() : MessageRequest(MessageAttribute{"SLOW", "msg", true}) {}
  };
  // The stream is only a description of the send, with a limit of 3 seconds and the waiting
  // overlay on.
  NStream<MessageResponse> stream = Socket().SendMessageP<MessageResponse>(std::make_shared<Slow>(), 3, true);
  EXPECT_EQ(server.CountNamed("SLOW"), 0u);  // nothing until subscribed
  std::vector<std::string> ends;
  stream.Run([&](const MessageResponse&) { ends.push_back("value"); },
             [&](const NException& e) { ends.push_back(IsTimeout(e.Error) ? "timeout" : "error"); });
  EXPECT_TRUE(WaitingShown());
  stream.Run([&](const MessageResponse&) { ends.push_back("value"); },
             [&](const NException& e) { ends.push_back(IsTimeout(e.Error) ? "timeout" : "error"); });
  // Three messages are the login and one SLOW for each subscription. Waiting for them first makes
  // sure both sends are out before the clock moves.
  ASSERT_TRUE(server.WaitReceived(3));
  EXPECT_EQ(server.CountNamed("SLOW"), 2u);
  app.Advance(3.1);
  EXPECT_EQ(ends, (std::vector<std::string>{"timeout", "timeout"}));
  // A late answer does not end a stream twice.
  server.ReleaseHeld(R"({"Status":1})");
  Flush();
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(NSocketTest, ChatFormLogsInFirstThenSendsTheBareRecord) {
  server.Script(kLogin, Answer::kHold);
  Start();
  ASSERT_TRUE(server.WaitReceived(1));
  server.Script("SET_NAME", Answer::kReply, R"({"Status":1,"Msg":"ok"})");
  auto rename = std::make_shared<SetNameRequest>();
  rename->DisplayName = "Robin";
  // Optional, so that an answer without Msg, stored as an empty string, differs from no answer
  // yet.
  std::optional<std::string> answer;
  Socket()
      .SendMessageChat<MessageResponse>(rename, 5, false)
      .Run([&](const MessageResponse& response) { answer = response.Msg.value_or(""); });
  Flush();
  EXPECT_EQ(server.CountNamed("SET_NAME"), 0u);  // waits for the login
  server.ReleaseHeld(kLoggedIn);
  ASSERT_TRUE(PumpUntil(app, [&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, "ok");
  // The rename is the last message because it had to wait for the login. Its first argument is the
  // record itself, with DisplayName at the top level and no Body around it.
  const auto sent = server.received().back();
  EXPECT_EQ(sent.args[0].dump(), R"({"DisplayName":"Robin","Name":"SET_NAME","Log":true,"Route":"msg"})");
}

TEST_F(NSocketTest, StreamFormFailsWithTheLoginAndSendsNothing) {
  server.Script(kLogin, Answer::kReply, R"({"Status":0,"Error":{"Error":1008}})");
  Start();
  // Logining is also false before the connect's login starts, so the count is needed to know that
  // this login was sent and has ended.
  ASSERT_TRUE(PumpUntil(app, [&] { return server.CountNamed(kLogin) == 1 && !Socket().Logining; }));
  std::optional<NErrorCode> failed;
  Socket()
      .SendMessage<MessageResponse>(std::make_shared<SetNameRequest>(), 5, true)
      .Run({}, [&](const NException& e) { failed = e.ErrorCode(); });
  ASSERT_TRUE(PumpUntil(app, [&] { return failed.has_value(); }));
  // Code 1008 from the login answer reaches the caller of the rename, so a failed login ends the
  // stream that was waiting on it.
  EXPECT_EQ(*failed, NErrorCode::UpdateRequire);
  EXPECT_EQ(Warning(), shell::LocalizedText("errorNeedUpdateNewerVersion"));
  Flush();
  EXPECT_EQ(server.CountNamed("SET_NAME"), 0u);
}

TEST_F(NSocketTest, PushesAreHandledByName) {
  StartLoggedIn();
  std::vector<bool> logins;
  engine::Subscription s = NObservable::Of(app.engine()).OnUserLogin.Subscribe(
      [&](const OnUserLogin& login) { logins.push_back(login.FirstLoginToDay); });
  server.Push(R"({"Name":"ON_USER_LOGIN","Body":{"FirstLoginToDay":true}})");
  server.Push(R"({"Name":"DATA_CHANGED_RESPONSE","Body":{"DataVersion":3,"Message":"m","ListKey":["a"]}})");
  server.Push(R"({"Name":"REMOTECONFIG_RESPONSE","Body":{"Data":{"a":"1"}}})");
  server.Push(R"({"Name":"SOMETHING_ELSE","Body":{}})");
  // The text is a JSON string, not an object, so it has no name to dispatch on. The real push
  // after it must still arrive, which shows that bad input neither stops the handling nor closes
  // the connection.
  server.Push(R"("not json at all")");
  server.Push(R"({"Name":"ON_USER_LOGIN","Body":{"FirstLoginToDay":false}})");
  ASSERT_TRUE(PumpUntil(app, [&] { return logins.size() == 2; }));
  EXPECT_EQ(logins, (std::vector<bool>{true, false}));
  EXPECT_TRUE(NSocket::IsLogined());
  EXPECT_TRUE(Socket().socketManager()->connected());
}

TEST_F(NSocketTest, EachUnknownPushNameIsLoggedOnceAsOneLine) {
  // Created before the client starts, so lines from connecting and logging in are counted too.
  test_support::LogCapture log;
  StartLoggedIn();
  server.Push(R"({"Name":"SOMETHING_ELSE","Body":{}})");
  server.Push(R"({"Name":"SOMETHING_ELSE","Body":{"again":1}})");
  // In this raw string the \n is a JSON escape, so the name holds a real line break once parsed.
  // It is logged as a question mark, which keeps the entry on one line.
  server.Push(R"({"Name":"TWO\nLINES","Body":{}})");
  server.Push(R"({"Body":{"secret":"server data"}})");
  server.Push(R"("not json at all")");
  Flush();
  EXPECT_EQ(log.Count("NSocket: no handler for push \"SOMETHING_ELSE\""), 1);
  EXPECT_EQ(log.Count("NSocket: no handler for push \"TWO?LINES\""), 1);
  EXPECT_EQ(log.Count("NSocket: no handler for push \"\""), 1) << "no name and no JSON are one name";
  // Five pushes give three lines: the repeated name adds none, and the push without a name shares
  // its entry with the one that is not JSON.
  EXPECT_EQ(log.Count("no handler for push"), 3);
  EXPECT_EQ(log.Count("server data"), 0);
  EXPECT_EQ(log.Count("ON_USER_LOGIN"), 0) << "a known name is not logged";

  // A server that makes up names fills the log only so far.
  for (size_t i = 0; i < NSocket::kUnknownPushNamesLogged + 5; ++i) {
    server.Push(R"({"Name":"MADE_UP_)" + std::to_string(i) + R"("})");
  }
  Flush();
  EXPECT_EQ(log.Count("no handler for push"), static_cast<int>(NSocket::kUnknownPushNamesLogged));
  EXPECT_EQ(log.Count("no more are logged"), 1);
  EXPECT_TRUE(NSocket::IsLogined());
}

TEST_F(NSocketTest, AConfigReloadReconnectsOnlyWithTheSwitchOnAndSavedData) {
  StartLoggedIn();
  struct Case {
    const char* what;
    const char* value;
    const char* saved;
    bool reconnects;
  };
  // A reload reconnects only if the switch reads as 1 and the saved data is present and not empty.
  // Each of the first four rows breaks one of these conditions.
  const std::vector<Case> cases = {
      {"switch off", "0", "saved", false},
      {"switch not a number", "yes", "saved", false},
      {"no saved data", "1", nullptr, false},
      {"empty saved data", "1", "", false},
      {"switch on and saved data", "1", "saved", true},
  };
  int joins = server.joins();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell::NRemoteConfig::Of(app.engine()).Set(std::string(NSocket::kReloadDataSavedKeyConfig), c.value);
    if (c.saved) {
      // A null entry in the table deletes the key, which is a different case from storing an empty
      // string.
      app.engine().prefs().SetString(Socket().savedDataKey, c.saved);
    } else {
      app.engine().prefs().DeleteKey(Socket().savedDataKey);
    }
    // Raised after a scene change, which drops the router's handlers.
    app.engine().Extension<shell::MessageRouter>().Clear();
    app.engine().scenes().LoadScene("GamePlay");
    app.Step();
    app.engine().scenes().LoadScene("Home");
    app.Step();
    shell::GameUtils::RaiseMessage(shell::ReloadPlayfabConfig{});
    if (c.reconnects) {
      // The login is dropped during RaiseMessage itself, so this is checked before any pumping
      // lets the new login finish.
      EXPECT_FALSE(NSocket::IsLogined());
      ASSERT_TRUE(PumpUntil(app, [] { return NSocket::IsLogined(); }));
      EXPECT_EQ(server.joins(), joins + 1);
    } else {
      EXPECT_TRUE(NSocket::IsLogined());
      Flush();
      EXPECT_EQ(server.joins(), joins);
    }
    // The next row compares against the count as it stands now, so an earlier reconnect does not
    // disturb it.
    joins = server.joins();
  }
}

TEST_F(NSocketTest, DisconnectMidLoginFailsItAndTheNextConnectLogsIn) {
  // The server closes the connection when the login arrives, so the login ends without an answer.
  server.Script(kLogin, Answer::kDrop);
  Socket().ServerList[NSocket::Server::Publish] = server.address();
  Socket().Init();
  std::optional<NError> failure;
  int disconnects = 0;
  engine::Subscription s = NObservable::Of(app.engine()).Disconnect.Subscribe([&](const engine::Unit&) { ++disconnects; });
  // Requested straight after Init, without waiting for the connection, so the caller is already
  // waiting when the login is cut off.
  Socket().SendLoginRequest(false).Run({}, [&](const NException& e) { failure = e.Error; });
  ASSERT_TRUE(PumpUntil(app, [&] { return failure.has_value(); }));
  EXPECT_EQ(failure->Error, NErrorCode::CheckInternet);
  // The suffix is site 61, kind 2, online 1 and ping 0. The device still has a network; only the
  // connection was lost.
  EXPECT_EQ(failure->ErrorMessage, shell::LocalizedText("lb_check_internet_v2") + " 61&2&1&0");
  EXPECT_EQ(disconnects, 1);
  EXPECT_FALSE(Socket().Logining);
  EXPECT_EQ(Socket().connectState, NSocket::ConnectState::ACTION_RESCONNECTING);

  // The new script must be in place before the clock moves, or the reconnect would have its login
  // dropped again.
  server.Script(kLogin, Answer::kReply, kLoggedIn);
  app.Advance(1.0);
  ASSERT_TRUE(PumpUntil(app, [] { return NSocket::IsLogined(); }));
  // Two joins are the dropped connection and the one that replaced it.
  EXPECT_EQ(server.joins(), 2);
}

// The client is never started: the network check comes before any connection, so the failure and
// its popup are there as soon as Run returns.
TEST_F(NSocketTest, OfflineLoginFailsAtOnceWithItsPopup) {
  device->SetOnline(false);
  std::optional<NError> failure;
  Socket().SendLoginRequest(true).Run({}, [&](const NException& e) { failure = e.Error; });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Error, NErrorCode::CheckInternet);
  EXPECT_EQ(Warning(), shell::LocalizedText("lb_check_internet_v2") + " 22&2&0&0");
  EXPECT_EQ(shell::ConfirmBox::instance()->titleText->text, shell::LocalizedText("tit_warning"));
  EXPECT_FALSE(WaitingShown());
  EXPECT_FALSE(Socket().Logining);
}

TEST_F(NSocketTest, NoConnectionWithinTenSecondsIsServerDown) {
  std::string refused;
  {
    boost::asio::io_context context;
    // Port 0 lets the system pick a free port. The acceptor closes at the end of this block, so
    // connecting to that port afterwards is refused.
    boost::asio::ip::tcp::acceptor probe(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    refused = "ws://127.0.0.1:" + std::to_string(probe.local_endpoint().port());
  }
  Socket().Connect(refused);
  std::optional<NError> failure;
  Socket().SendLoginRequest(true).Run({}, [&](const NException& e) { failure = e.Error; });
  // The wait is 10 seconds: at 9.9 the login is still pending, at 10.1 it has failed.
  app.Advance(9.9);
  EXPECT_FALSE(failure);
  app.Advance(0.2);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Error, NErrorCode::ServerDown);
  EXPECT_EQ(failure->ErrorMessage, "ServerDown");
  // The player sees the maintenance text, while the error itself carries the plain "ServerDown".
  EXPECT_EQ(Warning(), shell::LocalizedText("lb_feature_maintenance"));
}

TEST_F(NSocketTest, RefusedAddressLeavesNoManager) {
  // An empty address, a malformed one, and one that is well formed but uses plain ws to an outside
  // host. The loopback address used over ws by the other tests is accepted.
  for (const char* address : {"", "ws//broken", "ws://example.com:80"}) {
    Socket().Connect(address);
    EXPECT_EQ(Socket().socketManager(), nullptr) << address;
  }
  Socket().Init();  // the shipped table is empty
  EXPECT_EQ(Socket().socketManager(), nullptr);
}

TEST_F(NSocketTest, ServerChoiceIsStoredAndChangeTakesTheOther) {
  EXPECT_EQ(NSocket::CurrentServer(), NSocket::Server::Publish);
  // The argument names the server to leave, not the one to go to: passing Publish selects Test.
  Socket().ChangeServer(NSocket::Server::Publish);
  EXPECT_EQ(NSocket::CurrentServer(), NSocket::Server::Test);
  // Test is stored as 1. The default of -1 would show that nothing had been written.
  EXPECT_EQ(app.engine().prefs().GetInt("SERVER_INDEX", -1), 1);
  Socket().ChangeServer(NSocket::Server::Test);
  EXPECT_EQ(NSocket::CurrentServer(), NSocket::Server::Publish);
}

}  // namespace
}  // namespace online
