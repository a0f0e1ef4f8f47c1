/*
 * Drives a Socket.IO client against servers on the local machine and checks connecting,
 * acknowledgements, pushes, reconnecting and timing out. A test builds the client through the
 * fixture, opens it, then pumps the app until the expected callback has run, because network
 * results arrive only while the app is pumped. Waits that belong to the client, such as retry
 * delays and the connect timeout, are passed by advancing the app's time. The fixture records
 * connection events by name in one list, which lets tests check their order as well as their
 * number.
 */
#include "platform/net/socket/socket_io_client.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "support/socket_pump.h"
#include "support/socket_test_server.h"

namespace net {
namespace {

using test_support::PumpUntil;
using test_support::SocketTestServer;

class SocketIoClientTest : public ::testing::Test {
 protected:
  // Handlers are registered before the caller can open the client, so the first connection event
  // is recorded too. They capture the fixture, so a client must not outlive it; the tests keep
  // theirs in locals, which are destroyed first. A refused address passes the null pointer back.
  std::unique_ptr<SocketIoClient> Make(const std::string& address, SocketIoClient::Options options = {}) {
    auto client = SocketIoClient::Create(app.engine(), address, options);
    if (!client) return client;
    for (const char* event : {"connect", "disconnect", "connect_error", "connect_timeout", "reconnecting", "reconnect"}) {
      // Capturing the event pointer by value is enough, because it points to a string literal that
      // lives as long as the program.
      client->On(event, [this, event](const engine::OrderedJson&) { events.push_back(event); });
    }
    return client;
  }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  engine::HeadlessApp app;
  std::vector<std::string> events;
};

TEST_F(SocketIoClientTest, RefusedAddressBuildsNothing) {
  EXPECT_EQ(Make(""), nullptr);
  EXPECT_EQ(Make("not an address"), nullptr);
  // This address is well formed, but it is plain ws to a host other than 127.0.0.1.
  EXPECT_EQ(Make("ws://203.0.113.5:80"), nullptr);
}

TEST_F(SocketIoClientTest, AcknowledgementAndPushReachTheMainThread) {
  SocketTestServer server;
  server.Script("PING_ME", SocketTestServer::Answer::kReply, R"({"Status":1})");
  auto client = Make(server.address());
  ASSERT_NE(client, nullptr);
  std::vector<std::string> pushes;
  client->On("msgAsync", [&](const engine::OrderedJson& args) { pushes.push_back(args.dump()); });
  client->Open();
  ASSERT_TRUE(PumpUntil(app, [&] { return client->connected(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"connect"}));

  std::string answer;
  client->Emit("msg", engine::OrderedJson::array({{{"Name", "PING_ME"}}}),
               [&](const engine::OrderedJson& args) { answer = args.dump(); });
  ASSERT_TRUE(PumpUntil(app, [&] { return !answer.empty(); }));
  // The scripted record comes back inside a list, since handlers receive the whole argument list
  // and not its first element.
  EXPECT_EQ(answer, R"([{"Status":1}])");
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].event, "msg");

  server.Push(R"({"Name":"ON_USER_LOGIN"})");
  ASSERT_TRUE(PumpUntil(app, [&] { return !pushes.empty(); }));
  EXPECT_EQ(pushes[0], R"([{"Name":"ON_USER_LOGIN"}])");
}

// The client is built but never opened, so Emit has to throw instead of keeping the message for a
// later connection.
TEST_F(SocketIoClientTest, EmitWithoutConnectionThrows) {
  SocketTestServer server;
  auto client = Make(server.address());
  ASSERT_NE(client, nullptr);
  EXPECT_THROW(client->Emit("msg", engine::OrderedJson::array()), std::runtime_error);
}

TEST_F(SocketIoClientTest, DroppedConnectionComesBackAfterItsDelay) {
  SocketTestServer server;
  auto client = Make(server.address());
  client->Open();
  ASSERT_TRUE(PumpUntil(app, [&] { return client->connected(); }));
  bool acked = false;
  // The server has no script for NEVER, so this acknowledgement is still outstanding when the
  // connection drops. The final check shows that the new connection does not complete it either.
  client->Emit("msg", engine::OrderedJson::array({{{"Name", "NEVER"}}}),
               [&](const engine::OrderedJson&) { acked = true; });
  // Waiting for the message to arrive makes sure the drop comes after the emit and does not race
  // with it.
  ASSERT_TRUE(server.WaitReceived(1));
  server.DropConnections();
  ASSERT_TRUE(PumpUntil(app, [&] { return Count("disconnect") == 1; }));
  EXPECT_FALSE(client->connected());
  // The retry is announced along with the drop, before its delay has been stepped.
  EXPECT_EQ(Count("reconnecting"), 1);
  app.Advance(1.0);
  ASSERT_TRUE(PumpUntil(app, [&] { return client->connected(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"connect", "disconnect", "reconnecting", "reconnect", "connect"}));
  EXPECT_EQ(server.joins(), 2);
  EXPECT_FALSE(acked);
}

// The payload after 42 must be a list, so an object there counts as a broken frame and costs the
// connection. The client then reconnects as after any drop, with the msgAsync handler still
// registered.
TEST_F(SocketIoClientTest, FrameBreakingTheProtocolEndsTheConnection) {
  SocketTestServer server;
  auto client = Make(server.address());
  std::vector<std::string> pushes;
  client->On("msgAsync", [&](const engine::OrderedJson& args) { pushes.push_back(args.dump()); });
  client->Open();
  ASSERT_TRUE(PumpUntil(app, [&] { return client->connected(); }));
  server.SendRaw("42{\"not\":\"a list\"}");
  ASSERT_TRUE(PumpUntil(app, [&] { return Count("disconnect") == 1; }));
  app.Advance(1.0);
  ASSERT_TRUE(PumpUntil(app, [&] { return client->connected(); }));
  // A push whose argument is no record is still a frame of the protocol.
  server.Push(R"("plain text")");
  ASSERT_TRUE(PumpUntil(app, [&] { return !pushes.empty(); }));
  EXPECT_EQ(pushes[0], R"(["plain text"])");
}

TEST_F(SocketIoClientTest, RetriesBackOffToABound) {
  // A port that was free a moment ago: every attempt is refused.
  std::string address;
  {
    boost::asio::io_context context;
    // Port 0 lets the system pick a free port. The acceptor closes at the end of this block,
    // leaving nobody listening there.
    boost::asio::ip::tcp::acceptor probe(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    address = "ws://127.0.0.1:" + std::to_string(probe.local_endpoint().port());
  }
  SocketIoClient::Options options;
  options.reconnectionDelaySeconds = 1;
  options.reconnectionDelayMaxSeconds = 5;
  auto client = Make(address, options);
  client->Open();
  // Unbounded, the delays 1, 2, 4, 8 and 16 s would keep the sixth failure
  // 31 s away; bounded at 5 s it comes within the 25 s stepped here.
  for (int attempt = 1; attempt <= 6; ++attempt) {
    // Each failure is awaited before time is stepped, so the next delay is already running when
    // the 5 s pass. Six failures need five steps, hence the 25 s.
    ASSERT_TRUE(PumpUntil(app, [&] { return Count("connect_error") >= attempt; })) << attempt;
    if (attempt < 6) app.Advance(5.0);
  }
  EXPECT_EQ(Count("reconnecting"), Count("connect_error"));
  EXPECT_EQ(Count("connect"), 0);
  // A retry is still pending here, so the client counts as opened until Close ends it.
  client->Close();
  EXPECT_FALSE(client->opened());
}

TEST_F(SocketIoClientTest, SilentServerTimesOutAfterAMinute) {
  // A listener that takes the connection and never answers the handshake.
  boost::asio::io_context context;
  // The system completes the TCP connection for a listening socket even though accept is never
  // called, so the client gets past connecting and waits for a handshake.
  boost::asio::ip::tcp::acceptor mute(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
  SocketIoClient::Options options;
  // With retries on, the client would stay opened after the timeout and the last check could not
  // hold.
  options.reconnection = false;
  auto client = Make("ws://127.0.0.1:" + std::to_string(mute.local_endpoint().port()), options);
  client->Open();
  app.Advance(59.0);
  EXPECT_EQ(Count("connect_timeout"), 0);
  // The steps add up to 60.5 s, just past the minute, after 59 s were shown to be too few.
  app.Advance(1.5);
  EXPECT_EQ(Count("connect_timeout"), 1);
  EXPECT_FALSE(client->opened());
}

}  // namespace
}  // namespace net
