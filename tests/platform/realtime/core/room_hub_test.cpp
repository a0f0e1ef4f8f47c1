/*
 * Exercises the room hub in memory: listing, joining, expiry, buffered calls, master rights and
 * dropped players. Clients attach with a callback that appends each event to a Heard, and the
 * tests read those records right after a hub call, with no pumping, since events are delivered
 * within the call. Time comes from a variable of the fixture, so lifetimes are tested by assigning
 * to it.
 */
#include "platform/realtime/core/room_hub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace realtime {
namespace {

using Kind = Event::Kind;

// C0 is set as a property and also named in lobbyProperties, which the lobby filter in these tests
// relies on. An empty room lives for 3000 ms, and the second player fills it.
RoomOptions DuelRoom(int c0) {
  RoomOptions o;
  o.emptyRoomTtlMs = 3000;
  o.maxPlayers = 2;
  o.customProperties["C0"] = c0;
  o.lobbyProperties = {"C0"};
  return o;
}

class RoomHubTest : public ::testing::Test {
 protected:
  int64_t now = 0;
  // The hub reads its clock through this lambda, so changing now moves the hub's time. Keeping now
  // declared above the hub means it is initialized first.
  RoomHub hub{[this] { return now; }};

  struct Heard {
    std::vector<Event> events;
    std::vector<Kind> Kinds() const {
      std::vector<Kind> kinds;
      for (const Event& e : events) kinds.push_back(e.kind);
      return kinds;
    }
    // At least one event must have been heard, as back() on an empty vector is undefined.
    const Event& Last() const { return events.back(); }
  };

  RoomHub::ClientId Attach(const std::string& user, Heard& heard) {
    // The callback keeps a reference, so the Heard has to stay alive for as long as the hub may
    // send events to this client.
    return hub.Attach(user, [&heard](const Event& e) { heard.events.push_back(e); });
  }

  // Returns each room as name:players. A refused request gives the single entry <failed>, which
  // keeps it apart from a successful but empty list.
  std::vector<std::string> Listed(RoomHub::ClientId client, Heard& heard, const std::string& filter,
                                  const std::string& lobby = "rankLobby") {
    hub.ListRooms(client, lobby, filter);
    std::vector<std::string> names;
    if (heard.Last().kind != Kind::kRoomList) return {"<failed>"};
    for (const RoomInfo& r : heard.Last().rooms) names.push_back(r.name + ":" + std::to_string(r.playerCount));
    return names;
  }
};

// Each room but the first misses one condition: 900 lies above 500, one is hidden, one is in
// another lobby and one has both seats taken. Only the first may remain.
TEST_F(RoomHubTest, TheLobbyListsOpenVisibleRoomsWithSpaceWhoseC0PassesTheFilter) {
  Heard a, b, c, d, e, seeker;
  RoomHub::ClientId ia = Attach("A", a), ib = Attach("B", b), ic = Attach("C", c), id = Attach("D", d),
                    ie = Attach("E", e), is = Attach("S", seeker);
  hub.CreateRoom(ia, "in range", DuelRoom(100), "rankLobby");
  hub.CreateRoom(ib, "too high", DuelRoom(900), "rankLobby");
  hub.CreateRoom(ic, "hidden", DuelRoom(100), "rankLobby");
  // Just the second flag is passed; the empty optionals give no value for the others.
  hub.SetRoomFlags(ic, std::nullopt, false, std::nullopt);
  hub.CreateRoom(id, "other lobby", DuelRoom(100), "elsewhere");
  hub.CreateRoom(ie, "full", DuelRoom(100), "rankLobby");
  Heard f;
  hub.JoinRoom(Attach("F", f), "full");
  EXPECT_EQ(Listed(is, seeker, "C0 BETWEEN 0 AND 500"), std::vector<std::string>{"in range:1"});
  // Anything but the one filter form is refused, never run.
  EXPECT_EQ(Listed(is, seeker, "C0 BETWEEN 0 AND 500 OR 1=1"), std::vector<std::string>{"<failed>"});
  EXPECT_EQ(seeker.Last().kind, Kind::kRoomListFailed);
}

TEST_F(RoomHubTest, AnEmptyRoomStaysListedForItsLifetimeThenGoes) {
  Heard a, seeker;
  RoomHub::ClientId ia = Attach("A", a), is = Attach("S", seeker);
  hub.CreateRoom(ia, "r", DuelRoom(10), "rankLobby");
  hub.LeaveRoom(ia);
  // The room was left at time 0 with a lifetime of 3000 ms, so 2999 is the last moment it is
  // listed and at 3000 it is gone.
  now = 2999;
  EXPECT_EQ(Listed(is, seeker, "C0 BETWEEN 0 AND 20"), std::vector<std::string>{"r:0"});
  now = 3000;
  EXPECT_TRUE(Listed(is, seeker, "C0 BETWEEN 0 AND 20").empty());
  hub.JoinRoom(is, "r");
  EXPECT_EQ(seeker.Last().kind, Kind::kJoinRoomFailed);
  EXPECT_EQ(seeker.Last().code, ReturnCode::kGameDoesNotExist);

  // A deleted room: its master sets a lifetime of 1 ms before leaving.
  hub.CreateRoom(ia, "deleted", DuelRoom(10), "rankLobby");
  hub.SetRoomFlags(ia, false, false, 1);
  hub.LeaveRoom(ia);
  now += 1;
  // No other hub call follows the clock step, so the count itself must already leave out the
  // expired room.
  EXPECT_EQ(hub.roomCount(), 0u);
}

// The target decides who hears a call at once: kAllBufferedViaServer includes the sender,
// kAllBuffered and kOthersBuffered do not. All three are used with buffering, so a player who
// joins later gets them replayed.
TEST_F(RoomHubTest, CallsAreStampedWithTheSenderAndBufferedForLaterPlayersInOrder) {
  Heard a, b;
  RoomHub::ClientId ia = Attach("A", a), ib = Attach("B", b);
  hub.CreateRoom(ia, "r", DuelRoom(10), "rankLobby");
  hub.Rpc(ia, 2, "First", RpcTarget::kAllBufferedViaServer, {1});
  ASSERT_EQ(a.Last().kind, Kind::kRpc);  // the via-server echo comes back to the sender
  EXPECT_EQ(a.Last().rpc.senderActor, 1);
  const size_t heardByA = a.events.size();
  hub.Rpc(ia, 2, "Second", RpcTarget::kAllBuffered, {std::string("x"), true});
  EXPECT_EQ(a.events.size(), heardByA);  // run at once on the sender's device instead
  hub.JoinRoom(ib, "r");
  std::vector<std::string> replayed;
  for (const Event& e : b.events) {
    if (e.kind == Kind::kRpc) replayed.push_back(e.rpc.method + "@" + std::to_string(e.rpc.senderActor));
  }
  EXPECT_EQ(replayed, (std::vector<std::string>{"First@1", "Second@1"}));
  // The joiner learns of its own entry before any replayed call, so it knows its room and actor
  // number by then.
  EXPECT_EQ(b.events.front().kind, Kind::kJoinedRoom);
  EXPECT_EQ(b.events.front().player.actorNumber, 2);
  EXPECT_EQ(a.Last().kind, Kind::kPlayerEntered);

  const size_t heardByB = b.events.size();
  hub.Rpc(ib, 2, "Third", RpcTarget::kOthersBuffered, {7});
  EXPECT_EQ(a.Last().rpc.senderActor, 2);
  EXPECT_EQ(b.events.size(), heardByB);

  // Once the master destroys the room's objects nothing more is replayed.
  hub.DestroyAll(ia);
  // B has to leave and join again, because replay happens on joining. Its record is cleared so
  // that calls from the first visit are not mistaken for replayed ones.
  hub.LeaveRoom(ib);
  b.events.clear();
  hub.JoinRoom(ib, "r");
  for (const Event& e : b.events) EXPECT_NE(e.kind, Kind::kRpc);
}

// The longest duel: 190 s, each side scoring up to four steps a second,
// every step kept for a later player; a room stops keeping calls only far
// past that, by count or by weight, and takes them again once cleared.
TEST_F(RoomHubTest, ARoomKeepsAWholeDuelsCallsAndRefusesPastItsBounds) {
  Heard a, b;
  RoomHub::ClientId ia = Attach("A", a), ib = Attach("B", b);
  hub.CreateRoom(ia, "r", DuelRoom(10), "rankLobby");
  hub.JoinRoom(ib, "r");
  hub.Rpc(ia, 2, "MatchData", RpcTarget::kOthersBuffered, {std::string(20000, '{')});
  // This makes 760 steps with one call from each side, 1520 buffered calls on top of the match
  // data.
  for (int step = 0; step < 190 * 4; ++step) {
    hub.Rpc(ia, 2, "ScoreRPC", RpcTarget::kOthersBuffered, {step});
    hub.Rpc(ib, 2, "ScoreRPC", RpcTarget::kOthersBuffered, {step});
    ASSERT_EQ(a.Last().kind, Kind::kRpc) << step;
    ASSERT_EQ(b.Last().kind, Kind::kRpc) << step;
  }
  // How many calls the room took before it refused one (0: never refused).
  auto takenBeforeRefusal = [&](auto call) -> size_t {
    a.events.clear();
    // Call number i, counted from zero, is the refused one, so i calls were taken before it. The
    // inclusive bound allows one call more than the limit, enough to see a refusal even from an
    // empty buffer.
    for (size_t i = 0; i <= RoomHub::kMaxBufferedCalls; ++i) {
      call();
      if (!a.events.empty() && a.Last().kind == Kind::kRefused) return i;
    }
    return 0;
  };
  // The room already holds 1 match data call and 2 * 760 score calls, so 1521 places of the limit
  // are used up.
  EXPECT_EQ(takenBeforeRefusal([&] { hub.Rpc(ia, 2, "ScoreRPC", RpcTarget::kOthersBuffered, {1}); }),
            RoomHub::kMaxBufferedCalls - 1 - 2 * 190 * 4)
      << "by count";
  hub.DestroyAll(ia);
  hub.Rpc(ia, 2, "ScoreRPC", RpcTarget::kOthersBuffered, {1});
  EXPECT_EQ(b.Last().kind, Kind::kRpc) << "a cleared room keeps calls again";
  // Each call carries four texts of the largest size, so the byte limit should be reached long
  // before the count limit. The division below gives the most calls whose text alone could fit.
  const std::string big(RoomHub::kMaxTextBytes, 'x');
  const size_t taken =
      takenBeforeRefusal([&] { hub.Rpc(ia, 2, "Big", RpcTarget::kOthersBuffered, {big, big, big, big}); });
  EXPECT_GT(taken, 0u);
  EXPECT_LE(taken, RoomHub::kMaxBufferedBytes / (4 * big.size())) << "by weight";
}

TEST_F(RoomHubTest, OutsidersAndNonMastersAreRefused) {
  Heard a, b, outsider;
  RoomHub::ClientId ia = Attach("A", a), ib = Attach("B", b), io = Attach("O", outsider);
  hub.CreateRoom(ia, "r", DuelRoom(10), "rankLobby");
  hub.JoinRoom(ib, "r");
  hub.Rpc(io, 2, "SurrenderRPC", RpcTarget::kAllBuffered, {1});
  EXPECT_EQ(outsider.Last().kind, Kind::kRefused);
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types and the braced list could not be deduced.
  for (auto step : {+[](RoomHub& h, RoomHub::ClientId c) { h.SetRoomFlags(c, false, false, 1); },
                    +[](RoomHub& h, RoomHub::ClientId c) { h.CloseConnection(c, 1); },
                    +[](RoomHub& h, RoomHub::ClientId c) { h.DestroyAll(c); }}) {
    step(hub, ib);
    EXPECT_EQ(b.Last().kind, Kind::kRefused);
  }
  // The last thing A heard is still B's entry, so the refused attempts were reported to the caller
  // alone.
  EXPECT_TRUE(a.Last().kind == Kind::kPlayerEntered);
  // The master may close the joiner's connection.
  hub.CloseConnection(ia, 2);
  // The player to close is named by actor number, 2 for the second to enter, and not by client id.
  EXPECT_EQ(b.Last().kind, Kind::kClosedByMaster);
  EXPECT_EQ(a.Last().kind, Kind::kPlayerLeft);
}

TEST_F(RoomHubTest, ADroppedSideClosesTheRoomAndTheOtherIsTold) {
  Heard a, b, seeker;
  RoomHub::ClientId ia = Attach("A", a), ib = Attach("B", b), is = Attach("S", seeker);
  RoomOptions three = DuelRoom(10);
  // With three seats there is space even if the dropped player still counted, so a room missing
  // from the list must be closed and not merely full.
  three.maxPlayers = 3;
  hub.CreateRoom(ia, "r", three, "rankLobby");
  hub.JoinRoom(ib, "r");
  hub.Detach(ia);
  ASSERT_EQ(b.Last().kind, Kind::kPlayerLeft);
  EXPECT_EQ(b.Last().player.actorNumber, 1);
  EXPECT_EQ(b.Last().room.masterActor, 2);  // the one left becomes the master
  EXPECT_TRUE(Listed(is, seeker, "C0 BETWEEN 0 AND 20").empty());
  hub.JoinRoom(is, "r");
  // Joining by name gets past the lobby list, so the hub has to refuse a closed room here as well.
  EXPECT_EQ(seeker.Last().code, ReturnCode::kGameClosed);
}

}  // namespace
}  // namespace realtime
