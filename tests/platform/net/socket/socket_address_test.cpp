/*
 * Checks how a server address is broken into the parts of a WebSocket connection, and how text
 * frames are decoded into packets and encoded from them. The tests call static functions on
 * literal input and open no connection, so they share no state and need no order. Input that
 * cannot be used is expected to give an empty result instead of an exception.
 */
#include "platform/net/socket/socket_address.h"

#include <gtest/gtest.h>

#include "platform/net/socket/socket_io_packet.h"

namespace net {
namespace {

TEST(SocketAddressTest, TakesCheckedOrLoopbackAddressesOnly) {
  struct Case {
    const char* address;
    bool taken;
    bool secure;
    const char* host;
    const char* port;
    const char* target;
  };
  const Case cases[] = {
      {"", false, false, "", "", ""},
      {"127.0.0.1:80", false, false, "", "", ""},
      {"http://127.0.0.1:80", false, false, "", "", ""},
      {"ws://game.example.com", false, false, "", "", ""},
      {"ws://localhost:3000", false, false, "", "", ""},
      {"ws://127.0.0.1:3000", true, false, "127.0.0.1", "3000", "/socket.io/?EIO=4&transport=websocket"},
      {"ws://127.0.0.1", true, false, "127.0.0.1", "80", "/socket.io/?EIO=4&transport=websocket"},
      {"wss://game.example.com", true, true, "game.example.com", "443", "/socket.io/?EIO=4&transport=websocket"},
      {"wss://game.example.com:8443/io", true, true, "game.example.com", "8443", "/io/?EIO=4&transport=websocket"},
      {"wss://game.example.com:0", false, false, "", "", ""},
      {"wss://game.example.com:70000", false, false, "", "", ""},
      {"wss://game.example.com:", false, false, "", "", ""},
      {"wss://:443", false, false, "", "", ""},
      {"wss://user@game.example.com", false, false, "", "", ""},
      {"wss://game.example.com/a?b", false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    const auto parsed = SocketAddress::Parse(c.address);
    ASSERT_EQ(parsed.has_value(), c.taken) << c.address;
    // Refused rows stop here, so their empty host, port and target are placeholders that are not
    // compared.
    if (!parsed) continue;
    EXPECT_EQ(parsed->secure, c.secure) << c.address;
    EXPECT_EQ(parsed->host, c.host) << c.address;
    EXPECT_EQ(parsed->port, c.port) << c.address;
    EXPECT_EQ(parsed->Target(), c.target) << c.address;
  }
}

TEST(SocketIoPacketTest, ReadsTheFramesOfTheProtocol) {
  using Kind = SocketIoPacket::Kind;
  auto open = SocketIoPacket::Decode(R"(0{"sid":"a","pingInterval":25000})");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->kind, Kind::kOpen);
  EXPECT_EQ(SocketIoPacket::Decode("2")->kind, Kind::kPing);
  EXPECT_EQ(SocketIoPacket::Decode(R"(40{"sid":"b"})")->kind, Kind::kConnect);
  EXPECT_EQ(SocketIoPacket::Decode("41")->kind, Kind::kDisconnect);
  auto push = SocketIoPacket::Decode(R"(42["msgAsync",{"Name":"X"}])");
  ASSERT_TRUE(push);
  EXPECT_EQ(push->kind, Kind::kEvent);
  EXPECT_EQ(push->event, "msgAsync");
  // The event name is taken off the front of the list, so data holds just the arguments after it.
  EXPECT_EQ(push->data.dump(), R"([{"Name":"X"}])");
  EXPECT_FALSE(push->ackId);
  // The digits between 43 and the list are the id: 4312[null] reads as 43, id 12, list [null].
  // That is why 43[1], with no id, and 437, with no list, are among the broken frames below.
  auto ack = SocketIoPacket::Decode(R"(4312[null])");
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->kind, Kind::kAck);
  EXPECT_EQ(ack->ackId, 12);
  EXPECT_EQ(ack->data.dump(), "[null]");
  for (const char* broken : {"", "9", "4", "42", "42{}", "42[1]", "42[\"a\"", "43[1]", "437", "42/chat,[\"a\"]",
                             "0nojson", "4x"}) {
    EXPECT_FALSE(SocketIoPacket::Decode(broken)) << broken;
  }
}

// The id goes between the type digits and the list, so id 3 gives 423[...] and no id gives
// 42[...]. The arguments follow the name in the same list instead of being nested in a second one.
TEST(SocketIoPacketTest, WritesEventsAndAcknowledgements) {
  const engine::OrderedJson args = engine::OrderedJson::array({engine::OrderedJson{{"Name", "A"}}});
  EXPECT_EQ(SocketIoPacket::EncodeEvent("msg", args, 3), R"(423["msg",{"Name":"A"}])");
  EXPECT_EQ(SocketIoPacket::EncodeEvent("msgAsync", args), R"(42["msgAsync",{"Name":"A"}])");
  EXPECT_EQ(SocketIoPacket::EncodeAck(5, engine::OrderedJson::array({nullptr})), "435[null]");
}

}  // namespace
}  // namespace net
