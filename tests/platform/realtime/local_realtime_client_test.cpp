/*
 * Drives up to three clients against one in-process room hub and checks what their listeners hear,
 * and when. The hub and the clients run on the engine of one headless app, and answers arrive as a
 * test steps its frames, so a request is followed by Step, Advance or StepUntil before its outcome
 * is checked. Recorders turn the callbacks into text lines that are compared by content and order.
 * The usual path is connect, join the lobby, then create or join a room; Matched walks it for both
 * fixture clients.
 */
#include "platform/realtime/local_realtime_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/realtime/support/recorder.h"

namespace realtime {
namespace {

using testing::Recorder;


RoomOptions DuelRoom(int c0) {
  RoomOptions o;
  o.emptyRoomTtlMs = 3000;
  o.customProperties["C0"] = c0;
  o.lobbyProperties = {"C0"};
  return o;
}

class LocalRealtimeClientTest : public ::testing::Test {
 protected:
  engine::HeadlessApp app;
  // Both clients are given this one hub, which is how they meet in the same room. Members are
  // built in the order written, so app must stay above the hub, and the hub above the clients.
  std::shared_ptr<RoomHub> hub = LocalRealtimeClient::MakeHub(app.engine());
  LocalRealtimeClient a{app.engine(), hub};
  LocalRealtimeClient b{app.engine(), hub};
  Recorder ra, rb;
  const TypedLobby lobby{"rankLobby", true};

  void SetUp() override {
    a.SetListener(&ra);
    b.SetListener(&rb);
    a.SetAuthValues({"A", ""});
    b.SetAuthValues({"B", ""});
  }

  // A failed ASSERT_ returns from this helper alone; the calling test carries on after it.
  void InLobby(LocalRealtimeClient& c) {
    ASSERT_TRUE(c.ConnectUsingSettings());
    ASSERT_TRUE(app.StepUntil([&] { return c.IsConnectedAndReady(); }, 2));
    c.JoinLobby(lobby);
    ASSERT_TRUE(app.StepUntil([&] { return c.InLobby(); }, 2));
  }

  // a creates the room and so is actor 1 and its master; b joins as actor 2. The last wait also
  // checks a's own view of the room, so both sides know of each other before a test goes on.
  void Matched() {
    InLobby(a);
    InLobby(b);
    a.CreateRoom("duel", DuelRoom(50), lobby);
    ASSERT_TRUE(app.StepUntil([&] { return a.InRoom(); }, 2));
    b.JoinRoom("duel");
    ASSERT_TRUE(app.StepUntil([&] { return b.InRoom() && a.currentRoom()->players.size() == 2; }, 2));
  }
};

TEST_F(LocalRealtimeClientTest, AnswersComeThroughFramesAfterTheLatencyNeverInTheCall) {
  a.knobs().SetLatency(0.25);
  ASSERT_TRUE(a.ConnectUsingSettings());
  EXPECT_FALSE(a.ConnectUsingSettings());  // one connection at a time
  EXPECT_TRUE(ra.lines.empty());
  // These 14 frames still fall short of the 0.25 latency, so nothing may be heard yet; the further
  // 0.1 below carries the clock past it.
  app.Step(14);
  EXPECT_TRUE(ra.lines.empty());
  app.Advance(0.1);
  EXPECT_EQ(ra.lines, std::vector<std::string>{"master"});
  a.JoinLobby(lobby);
  a.GetCustomRoomList(lobby, "C0 BETWEEN 0 AND 100");
  app.Advance(0.6);
  EXPECT_EQ(ra.lines, (std::vector<std::string>{"master", "lobby", "list"}));
}

TEST_F(LocalRealtimeClientTest, TwoPlayersMatchAndTheirCallsCarryTheRoomsStamp) {
  Matched();
  EXPECT_TRUE(a.IsMasterClient());
  EXPECT_FALSE(b.IsMasterClient());
  EXPECT_EQ(b.localActor(), 2);
  EXPECT_TRUE(ra.Heard("created"));
  EXPECT_TRUE(ra.Heard("entered 2"));
  ra.lines.clear();
  rb.lines.clear();
  b.Rpc(2, "StartLoadRPC", RpcTarget::kAllBufferedViaServer, {});
  EXPECT_TRUE(rb.lines.empty());  // the sender's copy comes back from the room
  app.Step(3);
  EXPECT_EQ(ra.lines, std::vector<std::string>{"rpc StartLoadRPC from 2"});
  EXPECT_EQ(rb.lines, std::vector<std::string>{"rpc StartLoadRPC from 2"});
  b.Rpc(2, "SurrenderRPC", RpcTarget::kAllBuffered, {2});
  EXPECT_EQ(rb.lines.back(), "rpc SurrenderRPC from 2 2");  // runs at once here
  app.Step(3);
  EXPECT_EQ(ra.lines.back(), "rpc SurrenderRPC from 2 2");
  // One line for each call: the room's copy of StartLoadRPC and the copy of SurrenderRPC that ran
  // inside Rpc. A third would mean the room had sent SurrenderRPC back to its sender as well.
  EXPECT_EQ(rb.lines.size(), 2u);
  // Only the master changes the room.
  b.SetRoomVisible(false);
  app.Step(3);
  EXPECT_EQ(rb.lines.back(), "refused " + std::to_string(ReturnCode::kOperationNotAllowed));
}

TEST_F(LocalRealtimeClientTest, KnobsFailTheNextCreateOrJoinAndOfflineNeverConnects) {
  InLobby(a);
  a.FailNextCreate();
  a.CreateRoom("r", DuelRoom(1), lobby);
  app.Step(3);
  EXPECT_EQ(ra.lines.back(), "create failed " + std::to_string(ReturnCode::kGameIdAlreadyExists));
  a.CreateRoom("r", DuelRoom(1), lobby);  // only the next one fails
  // The room has to exist before b's turn, so that b's first failure can only come from the knob
  // and not from a missing room.
  ASSERT_TRUE(app.StepUntil([&] { return a.InRoom(); }, 1));

  InLobby(b);
  b.FailNextJoin();
  b.JoinRoom("r");
  app.Step(3);
  EXPECT_EQ(rb.lines.back(), "join failed " + std::to_string(ReturnCode::kGameFull));
  // The knob was used up by the join before, so this answer comes from the hub looking for the
  // room.
  b.JoinRoom("missing");
  app.Step(3);
  EXPECT_EQ(rb.lines.back(), "join failed " + std::to_string(ReturnCode::kGameDoesNotExist));

  LocalRealtimeClient c{app.engine(), hub};
  Recorder rc;
  c.SetListener(&rc);
  c.knobs().SetOffline(true);
  // Being offline does not make the call itself fail: it still returns true, and the failure is
  // heard later as a disconnect.
  ASSERT_TRUE(c.ConnectUsingSettings());
  app.Step(2);
  EXPECT_EQ(rc.lines, std::vector<std::string>{"disconnected ServerUnreachable"});
  EXPECT_FALSE(c.IsConnected());
}

TEST_F(LocalRealtimeClientTest, ADroppedClientIsToldItLostTheServiceAndTheOtherThatItLeft) {
  Matched();
  b.Drop();
  app.Step(3);
  EXPECT_EQ(rb.lines.back(), "disconnected ServerTimeout");
  EXPECT_EQ(ra.lines.back(), "other left 2");
  EXPECT_FALSE(b.InRoom());
  // The game's own disconnect says so.
  a.Disconnect();
  app.Step(2);
  EXPECT_EQ(ra.lines.back(), "disconnected DisconnectByClientLogic");
}

TEST_F(LocalRealtimeClientTest, LeavingARoomComesBackToTheMasterServer) {
  Matched();
  ra.lines.clear();
  a.LeaveRoom(false);
  app.Step(3);
  EXPECT_EQ(ra.lines, (std::vector<std::string>{"left", "master"}));
  EXPECT_FALSE(a.InRoom());
  EXPECT_EQ(rb.lines.back(), "other left 1");
  EXPECT_TRUE(b.IsMasterClient());
}

TEST_F(LocalRealtimeClientTest, AnAuthenticatorDecidesWhoConnects) {
  // Returning a user id lets the client in under that id, and nullopt refuses it. Only the token
  // is looked at here.
  a.SetAuthenticator([](const AuthValues& auth) -> std::optional<std::string> {
    if (auth.token != "ticket-of-A") return std::nullopt;
    return std::string("A");
  });
  a.SetAuthValues({"somebody else", "ticket-of-A"});
  ASSERT_TRUE(a.ConnectUsingSettings());
  app.Step(2);
  EXPECT_EQ(a.localUserId(), "A");  // the claimed id does not count
  a.Disconnect();
  // The disconnect has to go through first, because a second ConnectUsingSettings returns false
  // while a connection is up.
  app.Step(2);
  a.SetAuthValues({"A", "forged"});
  ASSERT_TRUE(a.ConnectUsingSettings());
  app.Step(2);
  EXPECT_EQ(ra.lines.back(), "disconnected InvalidAuthentication");
}

}  // namespace
}  // namespace realtime
