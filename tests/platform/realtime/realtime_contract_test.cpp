// What the duel relies on of the realtime service, held on the in-process
// hub and on perchline-server's WebSocket rooms alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/realtime/support/room_services.h"

namespace realtime {
namespace {

using testing::Recorder;
using testing::RoomServices;
using testing::Service;

// C0 is both given a value and listed among the lobby properties, since the lobby filters in these
// tests pick rooms by it.
RoomOptions DuelRoom(int c0) {
  RoomOptions o;
  o.emptyRoomTtlMs = 3000;
  o.customProperties["C0"] = c0;
  o.lobbyProperties = {"C0"};
  return o;
}

class RealtimeContractTest : public ::testing::TestWithParam<Service> {
 protected:
  // One side of a match. The arrow reaches the client and the dot reaches the rest, so p->InRoom()
  // asks the client while p.heard holds what its listener was told.
  struct Player {
    std::unique_ptr<RealtimeClient> client;
    Recorder heard;
    RoomServices::Account account;
    RealtimeClient* operator->() { return client.get(); }
  };

  // Must stay declared above the players: their initializers call MakePlayer, which already uses
  // the services, and in teardown the clients go before the app and server they run on.
  RoomServices services{GetParam()};
  const TypedLobby lobby{"rankLobby", true};
  Player a = MakePlayer("A");
  Player b = MakePlayer("B");

  // Sets no listener yet, because the Player is returned by value and its Recorder may end up at
  // another address. InLobby does it once the Player sits in its final place.
  Player MakePlayer(const std::string& id) {
    Player p;
    p.client = services.MakeClient();
    p.account = services.Login(id);
    return p;
  }

  void InLobby(Player& p) {
    p->SetListener(&p.heard);
    p->SetAuthValues({p.account.playerId, p.account.ticket});
    ASSERT_TRUE(p->ConnectUsingSettings());
    // The wait also ends when the connection is refused, so the next assertion can fail right away
    // and print the last line heard instead of running into the timeout.
    ASSERT_TRUE(services.Until([&] { return p->IsConnectedAndReady() || !p->IsConnected(); }));
    ASSERT_TRUE(p->IsConnectedAndReady()) << p.heard.lines.back();
    p->JoinLobby(lobby);
    ASSERT_TRUE(services.Until([&] { return p->InLobby(); }));
  }

  void Matched(int c0 = 50) {
    InLobby(a);
    InLobby(b);
    a->CreateRoom("duel", DuelRoom(c0), lobby);
    ASSERT_TRUE(services.Until([&] { return a->InRoom(); }));
    b->JoinRoom("duel");
    ASSERT_TRUE(services.Until([&] { return b->InRoom() && a->currentRoom()->players.size() == 2; }));
  }

  // Lets the test bodies wait without naming the services. It steps the app while waiting, which
  // both kinds of client need to deliver their callbacks.
  template <typename Pred>
  bool Until(Pred done) {
    return services.Until(done);
  }
};

TEST_P(RealtimeContractTest, TheLobbyListsOpenVisibleRoomsWithRoomInsideTheWindowOnly) {
  InLobby(a);
  InLobby(b);
  a->CreateRoom("duel", DuelRoom(50), lobby);
  ASSERT_TRUE(Until([&] { return a->InRoom(); }));
  // The room's C0 is 50. The window 50 to 50 finds it, so both ends count as inside, while 0 to 49
  // misses it by one and gives a bare "list" with no room name.
  struct Case {
    const char* filter;
    const char* heard;
  } cases[] = {
      {"C0 BETWEEN 40 AND 60", "list duel"},
      {"C0 BETWEEN 50 AND 50", "list duel"},
      {"C0 BETWEEN 0 AND 49", "list"},
      // Never run as a query: anything but the one form lists nothing.
      {"C0 BETWEEN 0 AND 100; DROP TABLE rooms", "refused -2"},
      {"C0 > 1 OR 1=1", "refused -2"},
  };
  for (const Case& c : cases) {
    // Cleared each time so that the next line to arrive is the answer to this filter and not a
    // leftover of the one before.
    b.heard.lines.clear();
    b->GetCustomRoomList(lobby, c.filter);
    ASSERT_TRUE(Until([&] { return !b.heard.lines.empty(); })) << c.filter;
    EXPECT_EQ(b.heard.lines.back(), c.heard) << c.filter;
  }
  // Hidden rooms are not listed, and only the master may hide one.
  b->JoinRoom("nowhere");
  ASSERT_TRUE(Until([&] { return b.heard.Heard("join failed " + std::to_string(ReturnCode::kGameDoesNotExist)); }));
  a->SetRoomVisible(false);
  // Wait until the change has come back into a's own view of the room; asking for the list sooner
  // could race with it.
  ASSERT_TRUE(Until([&] { return a->currentRoom() && !a->currentRoom()->isVisible; }));
  b.heard.lines.clear();
  // This window covers the room's C0 of 50, so only its being hidden can keep it off the list.
  b->GetCustomRoomList(lobby, "C0 BETWEEN 0 AND 100");
  ASSERT_TRUE(Until([&] { return !b.heard.lines.empty(); }));
  EXPECT_EQ(b.heard.lines.back(), "list");
}

TEST_P(RealtimeContractTest, CallsCarryTheRoomsStampAndTheSendersCopyComesBackFromTheRoom) {
  Matched();
  EXPECT_TRUE(a->IsMasterClient());
  EXPECT_FALSE(b->IsMasterClient());
  EXPECT_EQ(b->localActor(), 2);
  EXPECT_TRUE(a.heard.Heard("created"));
  EXPECT_TRUE(Until([&] { return a.heard.Heard("entered 2"); }));
  // Looked up in a's view by actor number, and only after "entered 2" was heard, since the joiner
  // is known there by then.
  const RoomPlayer* joiner = a->currentRoom()->Find(2);
  ASSERT_NE(joiner, nullptr);
  EXPECT_EQ(joiner->userId, b.account.playerId);  // published, and the session's own

  a.heard.lines.clear();
  b.heard.lines.clear();
  // Sends an int, a bool and a string, the three kinds of argument the Recorder writes out. In the
  // expected line the 2 after "from" is the sending actor, and 7 true 'x' are the arguments.
  b->Rpc(2, "StartLoadRPC", RpcTarget::kAllBufferedViaServer, {7, true, std::string("x")});
  EXPECT_TRUE(b.heard.lines.empty());  // not at once: the room's copy
  ASSERT_TRUE(Until([&] { return a.heard.lines.size() == 1 && b.heard.lines.size() == 1; }));
  EXPECT_EQ(a.heard.lines[0], "rpc StartLoadRPC from 2 7 true 'x'");
  EXPECT_EQ(b.heard.lines[0], "rpc StartLoadRPC from 2 7 true 'x'");

  b->Rpc(2, "SurrenderRPC", RpcTarget::kAllBuffered, {2});
  EXPECT_EQ(b.heard.lines.back(), "rpc SurrenderRPC from 2 2");  // runs at once here
  a->Rpc(2, "NoteRPC", RpcTarget::kOthersBuffered, {});
  // a has StartLoadRPC and SurrenderRPC, which makes 2. b has those same two, the second from its
  // own at-once copy, and NoteRPC, which makes 3.
  ASSERT_TRUE(Until([&] { return a.heard.lines.size() == 2 && b.heard.lines.size() == 3; }));
  EXPECT_EQ(a.heard.lines[1], "rpc SurrenderRPC from 2 2");
  EXPECT_EQ(b.heard.lines[2], "rpc NoteRPC from 1");
  // The counts above are met as soon as the expected lines are in. Settling gives a stray extra
  // copy the time to arrive before the counts are checked again.
  ASSERT_TRUE(services.Settle());
  EXPECT_EQ(a.heard.lines.size(), 2u) << "neither copy comes back to its sender";
  EXPECT_EQ(b.heard.lines.size(), 3u);

  // Only the master changes the room.
  b->SetRoomOpen(false);
  b->CloseConnection(1);
  // One refusal for opening or closing the room and one for trying to remove the master, who stays
  // in the room.
  ASSERT_TRUE(Until([&] { return b.heard.Count("refused -3") == 2; }));
  EXPECT_TRUE(a->InRoom());
}

// The surrendering side leaves from its own copy of the call.
struct LeavesOnSurrender : Recorder {
  // Must be set before this becomes a listener, as OnRpc uses it without a check. The call is
  // recorded first and the room left after, from inside the callback.
  RealtimeClient* client = nullptr;
  void OnRpc(const RpcMessage& m) override {
    Recorder::OnRpc(m);
    if (m.method == "SurrenderRPC") client->LeaveRoom(false);
  }
};

TEST_P(RealtimeContractTest, ACallTheSenderRunsAtOnceReachesTheRoomBeforeWhatThatCopyDoes) {
  Matched();
  LeavesOnSurrender leaver;
  leaver.client = b.client.get();
  b->SetListener(&leaver);
  a.heard.lines.clear();
  // b's copy runs inside this call, so LeaveRoom is called before Rpc returns. If the leave went
  // out ahead of the call, a would hear "other left 2" without the surrender before it.
  b->Rpc(2, "SurrenderRPC", RpcTarget::kAllBuffered, {2});
  ASSERT_TRUE(Until([&] { return a.heard.Heard("other left 2"); }));
  EXPECT_EQ(a.heard.lines, (std::vector<std::string>{"rpc SurrenderRPC from 2 2", "other left 2"}));
  EXPECT_EQ(leaver.lines.front(), "rpc SurrenderRPC from 2 2");
  // leaver is a local and ends with this test body, while b's client lives on in the fixture, so
  // the client must be pointed back at a listener that outlives it.
  b->SetListener(&b.heard);
}

TEST_P(RealtimeContractTest, ALaterJoinerHearsTheBufferedCallsInTheOrderTheRoomTookThem) {
  InLobby(a);
  InLobby(b);
  a->CreateRoom("duel", DuelRoom(5), lobby);
  ASSERT_TRUE(Until([&] { return a->InRoom(); }));
  // a is alone in the room here, so b can hear these calls only because the room kept them.
  for (int i = 0; i < 5; ++i) a->Rpc(2, "Step", RpcTarget::kOthersBuffered, {i});
  b->JoinRoom("duel");
  // Three lines come before the calls, "master", "lobby" and "joined", followed by the five calls.
  // Comparing the last five checks their order too.
  ASSERT_TRUE(Until([&] { return b.heard.lines.size() >= 3 + 5; }));
  const std::vector<std::string> tail(b.heard.lines.end() - 5, b.heard.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"rpc Step from 1 0", "rpc Step from 1 1", "rpc Step from 1 2",
                                            "rpc Step from 1 3", "rpc Step from 1 4"}));
  // The master forgets them: a third player would hear none.
  a->DestroyAll();
  ASSERT_TRUE(services.Settle());
}

TEST_P(RealtimeContractTest, ADroppedSideClosesTheRoomAndTheOtherIsTold) {
  Matched();
  b->Drop();
  ASSERT_TRUE(Until([&] { return b.heard.Heard("disconnected ServerTimeout") && a.heard.Heard("other left 2"); }));
  EXPECT_FALSE(b->InRoom());
  EXPECT_EQ(a->currentRoom()->players.size(), 1u);
  EXPECT_FALSE(a->currentRoom()->isOpen) << "nobody new comes into a match whose side vanished";

  Player c = MakePlayer("C");
  InLobby(c);
  c->GetCustomRoomList(lobby, "C0 BETWEEN 0 AND 100");
  // c has already heard "master" and "lobby", so waiting for just any line would end at once; the
  // wait has to look for the list itself.
  ASSERT_TRUE(Until([&] { return !c.heard.lines.empty() && c.heard.lines.back().starts_with("list"); }));
  // The room's C0 of 50 lies in the window and nobody hid the room, so it is missing because it is
  // closed.
  EXPECT_EQ(c.heard.lines.back(), "list");
  c->JoinRoom("duel");
  ASSERT_TRUE(Until([&] { return c.heard.lines.back().starts_with("join failed"); }));
  // The code says closed and not missing: the room lives on with a still in it.
  EXPECT_EQ(c.heard.lines.back(), "join failed " + std::to_string(ReturnCode::kGameClosed));

  a->Disconnect();
  ASSERT_TRUE(Until([&] { return a.heard.Heard("disconnected DisconnectByClientLogic"); }));
}

TEST_P(RealtimeContractTest, LeavingComesBackToTheMasterServerAndTheOtherBecomesMaster) {
  Matched();
  a.heard.lines.clear();
  a->LeaveRoom(false);
  ASSERT_TRUE(Until([&] { return a.heard.lines.size() == 2 && b.heard.Heard("other left 1"); }));
  EXPECT_EQ(a.heard.lines, (std::vector<std::string>{"left", "master"}));
  EXPECT_FALSE(a->InRoom());
  EXPECT_TRUE(b->IsMasterClient());
}

TEST_P(RealtimeContractTest, TheMasterClosingAConnectionDisconnectsThatPlayer) {
  Matched();
  a->CloseConnection(2);
  ASSERT_TRUE(Until([&] { return b.heard.Heard("disconnected DisconnectByServerLogic") && a.heard.Heard("other left 2"); }));
  // The removed player loses the whole connection, unlike one that leaves by LeaveRoom and lands
  // back on the master server.
  EXPECT_FALSE(b->IsConnected());
}

TEST_P(RealtimeContractTest, TheSessionSaysWhoConnectsNotTheIdTheGameClaims) {
  a->SetListener(&a.heard);
  a->SetAuthValues({"somebody else", a.account.ticket});
  ASSERT_TRUE(a->ConnectUsingSettings());
  EXPECT_FALSE(a->ConnectUsingSettings());  // one connection at a time
  ASSERT_TRUE(Until([&] { return a->IsConnectedAndReady(); }));
  EXPECT_EQ(a->localUserId(), a.account.playerId);
  a->Disconnect();
  // The old connection must be over before the loop connects again, or ConnectUsingSettings would
  // return false.
  ASSERT_TRUE(Until([&] { return !a.heard.lines.empty() && a.heard.lines.back().starts_with("disconnected"); }));

  // The claimed id is the right one in every round, so the ticket alone is at fault. The last is
  // b's real ticket with one character added, which shows that a near match is not enough.
  for (const std::string& forged : {std::string("forged"), std::string(), b.account.ticket + "x"}) {
    a.heard.lines.clear();
    a->SetAuthValues({a.account.playerId, forged});
    ASSERT_TRUE(a->ConnectUsingSettings());
    ASSERT_TRUE(Until([&] { return !a.heard.lines.empty(); }));
    EXPECT_EQ(a.heard.lines.back(), "disconnected InvalidAuthentication");
    EXPECT_FALSE(a->IsConnected());
  }
}

// Runs every test above once for each service, with ServiceName giving the readable ending of the
// test's name. A new test therefore has to hold on both.
INSTANTIATE_TEST_SUITE_P(BothServices, RealtimeContractTest, ::testing::Values(Service::kHub, Service::kServer),
                         testing::ServiceName);

}  // namespace
}  // namespace realtime
