#include "platform/realtime/websocket_realtime_client.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/support/pump.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/realtime/support/room_services.h"

namespace realtime {
namespace {

using testing::Recorder;

// A rooms server that says what it is scripted to, whatever it is asked:
// one connection, then it hangs up (once asked one more thing, if told to).
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<std::string> script, bool hangUpOnNextMessage = false)
      : script_(std::move(script)), hangUpOnNextMessage_(hangUpOnNextMessage) {
    acceptor_.open(boost::asio::ip::tcp::v4());
    acceptor_.bind({boost::asio::ip::make_address_v4("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() { thread_.join(); }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // What the client sent first; read once the connection is over.
  const std::string& hello() const { return hello_; }

 private:
  void Serve() {
    namespace beast = boost::beast;
    beast::websocket::stream<beast::tcp_stream> ws(acceptor_.accept());
    beast::error_code ec;
    ws.accept(ec);
    if (ec) return;
    beast::flat_buffer buffer;
    ws.read(buffer, ec);
    if (ec) return;
    hello_ = beast::buffers_to_string(buffer.data());
    ws.text(true);
    for (const std::string& line : script_) {
      ws.write(boost::asio::buffer(line), ec);
      if (ec) return;
    }
    if (hangUpOnNextMessage_) {
      buffer.consume(buffer.size());
      ws.read(buffer, ec);
      if (ec) return;
    }
    ws.close(beast::websocket::close_code::normal, ec);
  }

  boost::asio::io_context context_;
  boost::asio::ip::tcp::acceptor acceptor_{context_};
  std::vector<std::string> script_;
  bool hangUpOnNextMessage_ = false;
  std::string hello_;
  int port_ = 0;
  std::thread thread_;
};

TEST(WebSocketRealtimeClientTest, WhatABrokenServerSaysIsDroppedAndTheRestStillArrives) {
  engine::HeadlessApp app;
  Recorder heard;
  {
    ScriptedServer server({
        "not JSON at all",
        R"({"ev":"welcome"})",  // no user id
        R"({"ev":"welcome","userId":"P1"})",
        R"({"ev":"event","event":{"kind":"refused","code":"-3","message":"m"}})",
        R"({"ev":"event","event":{"kind":"teleported"}})",
        R"({"ev":"event","event":{"kind":"refused","code":-3,"message":"m"}})",
    });
    WebSocketRealtimeClient client(app.engine(), server.url(), [] { return std::string("ticket-1"); });
    client.SetListener(&heard);
    client.SetAuthValues({"claimed", "ignored"});
    ASSERT_TRUE(client.ConnectUsingSettings());
    ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return !client.IsConnected(); }));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"master", "refused -3", "disconnected ServerTimeout"}));
    EXPECT_EQ(client.localUserId(), "P1") << "the server says who this is";
    EXPECT_NE(server.hello().find("\"ticket-1\""), std::string::npos) << "the backend session's ticket, not the game's";
  }
}

// The game may ask for more in the moment between the connection ending on
// the I/O thread and the main thread hearing of it; those asks never get an
// answer, so they must not hold the engine's idle signal up.
TEST(WebSocketRealtimeClientTest, WhatIsAskedAfterTheServerHungUpLeavesTheEngineIdle) {
  engine::HeadlessApp app;
  Recorder heard;
  ScriptedServer server({R"({"ev":"welcome","userId":"P1"})"}, /*hangUpOnNextMessage=*/true);
  WebSocketRealtimeClient client(app.engine(), server.url(), [] { return std::string("ticket-1"); });
  client.SetListener(&heard);
  ASSERT_TRUE(client.ConnectUsingSettings());
  ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return client.IsConnectedAndReady(); }));
  const TypedLobby lobby{"rankLobby", true};
  client.GetCustomRoomList(lobby, "C0 BETWEEN 0 AND 10");
  // Without stepping a frame: the hang-up reaches the I/O thread and waits
  // for the main thread, which still takes the connection for up.
  engine::Scheduler& scheduler = app.engine().scheduler();
  const auto deadline = std::chrono::steady_clock::now() + device::testing::kWorkerTimeout;
  for (;;) {
    const uint64_t seen = scheduler.activity();
    if (scheduler.hasPosted()) break;
    ASSERT_TRUE(scheduler.AwaitActivity(seen, deadline)) << "the hang-up never reached the client";
  }
  ASSERT_TRUE(client.IsConnectedAndReady());
  client.GetCustomRoomList(lobby, "C0 BETWEEN 0 AND 10");
  EXPECT_TRUE(scheduler.AwaitIdle(deadline)) << "an ask on the ended connection still counts as under way";
  ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return !client.IsConnected(); }));
  EXPECT_EQ(heard.lines.back(), "disconnected ServerTimeout");
}

TEST(WebSocketRealtimeClientTest, AnAddressOffThisMachineOrNoServerIsUnreachable) {
  engine::HeadlessApp app;
  for (const char* url : {"https://example.com", "http://10.0.0.1:8780", "ftp://127.0.0.1:1", "http://127.0.0.1:1"}) {
    SCOPED_TRACE(url);
    Recorder heard;
    WebSocketRealtimeClient client(app.engine(), url);
    client.SetListener(&heard);
    ASSERT_TRUE(client.ConnectUsingSettings());
    ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return !heard.lines.empty(); }));
    EXPECT_EQ(heard.lines, std::vector<std::string>{"disconnected ServerUnreachable"});
  }
  EXPECT_TRUE(WebSocketRealtimeClient::RoomsEndpoint("http://localhost:8780/").has_value());
  EXPECT_TRUE(WebSocketRealtimeClient::RoomsEndpoint("http://[::1]:8780").has_value());
  EXPECT_FALSE(WebSocketRealtimeClient::RoomsEndpoint("http://127.0.0.1.evil.com:8780").has_value());
  EXPECT_FALSE(WebSocketRealtimeClient::RoomsEndpoint("http://127.0.0.1:80a").has_value());
}

}  // namespace
}  // namespace realtime
