#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/net/socket/socket_io_client.h"
#include "support/socket_pump.h"
#include "support/socket_test_server.h"

namespace net {
namespace {

using test_support::PumpUntil;
using test_support::SocketTestServer;

// Everything the I/O thread takes in reaches the main thread, in the order
// the server sent it, while the main thread sends on its own; acknowledgements
// and pushes interleave.
TEST(SocketIoThreadsTest, EveryEventIsHandedToTheMainThreadInOrder) {
  engine::HeadlessApp app;
  SocketTestServer server;
  server.Script("ECHO", SocketTestServer::Answer::kReply, R"({"Status":1})");
  auto client = SocketIoClient::Create(app.engine(), server.address(), {});
  ASSERT_NE(client, nullptr);
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> pushes;
  int acks = 0;
  bool offThread = false;
  client->On("msgAsync", [&](const engine::OrderedJson& args) {
    offThread = offThread || std::this_thread::get_id() != mainThread;
    pushes.push_back(args[0]["n"].get<int>());
  });
  client->Open();
  ASSERT_TRUE(PumpUntil(app, [&] { return client->connected(); }));

  constexpr int kCount = 200;
  for (int i = 0; i < kCount; ++i) {
    server.Push(R"({"n":)" + std::to_string(i) + "}");
    client->Emit("msg", engine::OrderedJson::array({{{"Name", "ECHO"}}}), [&](const engine::OrderedJson&) {
      offThread = offThread || std::this_thread::get_id() != mainThread;
      ++acks;
    });
  }
  ASSERT_TRUE(PumpUntil(app, [&] { return acks == kCount && static_cast<int>(pushes.size()) == kCount; }, 30));
  EXPECT_FALSE(offThread);
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(pushes[i], i);

  // Dropped while both sides are busy, then destroyed: the I/O thread ends
  // with nothing left to post.
  server.DropConnections();
  ASSERT_TRUE(PumpUntil(app, [&] { return !client->connected(); }));
  client.reset();
  app.Step();
}

}  // namespace
}  // namespace net
