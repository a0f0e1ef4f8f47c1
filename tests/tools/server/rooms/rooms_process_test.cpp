// The game's two clients of the real perchline-server executable: the
// backend login over HTTP, then the duel rooms over the same port as the
// player that session proves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/cloud/http_cloud_client.h"
#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "tools/server/support/server_process.h"
#include "support/temp_folder.h"

namespace server {
namespace {

// Turns callbacks into text lines in the order they arrive. The waits in the test compare the last
// line, so they hold only while the expected event is the latest one heard.
struct Heard : realtime::RealtimeListener {
  std::vector<std::string> lines;
  void OnConnectedToMaster() override { lines.push_back("master"); }
  void OnJoinedRoom() override { lines.push_back("joined"); }
  void OnPlayerEnteredRoom(const realtime::RoomPlayer& p) override { lines.push_back("entered " + p.userId); }
  void OnRpc(const realtime::RpcMessage& m) override {
    lines.push_back(m.method + " from " + std::to_string(m.senderActor));
  }
};

TEST(RoomsProcessTest, TwoGamesLogInAndDuelThroughTheServerExecutable) {
  test_support::TempFolder folder{"rooms-process"};
  test_support::ServerProcess process;
  // Start() returns once the server has printed its port, so process.url() is usable only after
  // this.
  ASSERT_TRUE(process.Start(folder.path()));

  engine::HeadlessApp app;
  device::LocalDevice::InstallOn(app.engine());
  auto pump = [&](auto done) { return device::testing::PumpUntil(app, done); };
  struct Side {
    // Declared before rooms and so destroyed after it, because the rooms client keeps a callback
    // holding a raw pointer to this object.
    std::unique_ptr<cloud::HttpCloudClient> backend;
    std::unique_ptr<realtime::WebSocketRealtimeClient> rooms;
    Heard heard;
    std::string playerId;
  };
  Side sides[2];
  for (int i = 0; i < 2; ++i) {
    Side& side = sides[i];
    side.backend = std::make_unique<cloud::HttpCloudClient>(app.engine(), process.url());
    cloud::HttpCloudClient* backend = side.backend.get();
    // The ticket is passed as a callback, not a value, because the login that produces it happens
    // further down.
    side.rooms = std::make_unique<realtime::WebSocketRealtimeClient>(app.engine(), process.url(),
                                                                      [backend] { return backend->sessionTicket(); });
    side.rooms->SetListener(&side.heard);
    bool done = false;
    side.backend->LoginWithCustomId({"device-" + std::to_string(i), true},
                                    [&](const cloud::LoginResult& r) {
                                      side.playerId = r.playerId;
                                      done = true;
                                    },
                                    [&](const cloud::CloudError&) { done = true; });
    ASSERT_TRUE(pump([&] { return done; }));
    ASSERT_FALSE(side.playerId.empty());
    // What the game claims does not count; the session does.
    side.rooms->SetAuthValues({"claimed", ""});
    ASSERT_TRUE(side.rooms->ConnectUsingSettings());
    ASSERT_TRUE(pump([&] { return side.rooms->IsConnectedAndReady(); }));
    // The id must be the one the backend login returned, not the "claimed" set above.
    EXPECT_EQ(side.rooms->localUserId(), side.playerId);
  }
  realtime::RoomOptions options;
  options.customProperties["C0"] = 3;
  options.lobbyProperties = {"C0"};
  sides[0].rooms->CreateRoom("duel", options, {"rankLobby", true});
  // The room has to exist before the other side asks to join it by name.
  ASSERT_TRUE(pump([&] { return sides[0].rooms->InRoom(); }));
  sides[1].rooms->JoinRoom("duel");
  ASSERT_TRUE(pump([&] { return sides[1].rooms->InRoom(); }));
  ASSERT_TRUE(pump([&] { return sides[0].heard.lines.back() == "entered " + sides[1].playerId; }));
  // The call is expected on both sides, the caller's included, and is marked as from 2 because
  // side 1 entered the room second.
  sides[1].rooms->Rpc(2, "StartLoadRPC", realtime::RpcTarget::kAllBufferedViaServer, {});
  ASSERT_TRUE(pump([&] {
    return sides[0].heard.lines.back() == "StartLoadRPC from 2" && sides[1].heard.lines.back() == "StartLoadRPC from 2";
  }));

  // A killed server is a lost connection on both sides.
  process.Kill();
  // Kill() has already reaped the process, so the server is gone here; the app is still pumped
  // until each client notices the loss.
  for (Side& side : sides) {
    ASSERT_TRUE(pump([&] { return !side.rooms->IsConnected(); }));
  }
}

}  // namespace
}  // namespace server
