// The WebSocket client's hand-off: its I/O thread, the server's serving
// threads and the main thread, with calls flowing both ways at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/realtime/support/room_services.h"

namespace realtime {
namespace {

using testing::RoomServices;
using testing::Service;

// Counts the calls it hears, in order, and on which thread.
struct Counter : RealtimeListener {
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> values;
  int offThread = 0;
  bool joined = false;
  void OnJoinedRoom() override {
    joined = true;
    if (std::this_thread::get_id() != mainThread) ++offThread;
  }
  void OnRpc(const RpcMessage& m) override {
    if (std::this_thread::get_id() != mainThread) ++offThread;
    if (m.method == "Tick" && !m.args.empty()) values.push_back(std::get<int>(m.args[0]));
  }
};

TEST(WebSocketRealtimeClientThreadsTest, BurstsBothWaysArriveWholeInOrderOnTheMainThread) {
  RoomServices services(Service::kServer);
  auto a = services.MakeClient();
  auto b = services.MakeClient();
  Counter ha, hb;
  a->SetListener(&ha);
  b->SetListener(&hb);
  a->SetAuthValues({"", services.Login("A").ticket});
  b->SetAuthValues({"", services.Login("B").ticket});
  ASSERT_TRUE(a->ConnectUsingSettings());
  ASSERT_TRUE(b->ConnectUsingSettings());
  ASSERT_TRUE(services.Until([&] { return a->IsConnectedAndReady() && b->IsConnectedAndReady(); }));
  RoomOptions options;
  options.customProperties["C0"] = 1;
  options.lobbyProperties = {"C0"};
  a->CreateRoom("burst", options, {"rankLobby", true});
  ASSERT_TRUE(services.Until([&] { return a->InRoom(); }));
  b->JoinRoom("burst");
  ASSERT_TRUE(services.Until([&] { return b->InRoom(); }));

  // The room keeps at most its buffer of calls: stay under it.
  constexpr int kEach = 100;
  for (int i = 0; i < kEach; ++i) {
    a->Rpc(2, "Tick", RpcTarget::kOthersBuffered, {i});
    b->Rpc(2, "Tick", RpcTarget::kOthersBuffered, {i});
  }
  ASSERT_TRUE(services.Until([&] { return ha.values.size() == kEach && hb.values.size() == kEach; }));
  ASSERT_TRUE(services.Settle());
  std::vector<int> expected;
  for (int i = 0; i < kEach; ++i) expected.push_back(i);
  EXPECT_EQ(ha.values, expected);
  EXPECT_EQ(hb.values, expected);
  EXPECT_EQ(ha.offThread + hb.offThread, 0) << "every callback runs on the main thread";

  // A client that goes while its calls are in flight takes its thread with
  // it; the other side hears it leave.
  for (int i = 0; i < 20; ++i) b->Rpc(2, "Late", RpcTarget::kOthersBuffered, {i});
  b.reset();
  ASSERT_TRUE(services.Until([&] { return a->currentRoom() && a->currentRoom()->players.size() == 1; }));
  ASSERT_TRUE(services.Settle());
}

}  // namespace
}  // namespace realtime
