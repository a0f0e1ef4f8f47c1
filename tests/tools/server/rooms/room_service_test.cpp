/*
 * Drives the rooms of an in-process server with raw WebSocket peers, checking both what each
 * connection receives and what the server logs. The fixture opens a core on a database in a
 * temporary folder and starts the server on it; tickets come from logging in on that core
 * directly, and a peer presents one in its hello. Peers read with blocking calls that drop
 * whatever does not match, so the order of the waits matters: an event skipped by one wait cannot
 * be found by a later one. Log lines arrive through a callback and are shared with the test under
 * a mutex.
 */
#include "rooms/room_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend_server.h"
#include "platform/engine/data/json.h"
#include "platform/realtime/core/room_hub.h"
#include "tools/server/support/raw_room_peer.h"
#include "support/temp_folder.h"

namespace server {
namespace {

using engine::Json;
using test_support::RawRoomPeer;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. If loading fails, the
// failure is recorded and default rules are returned.
cloud::BackendRules TitleRules() {
  std::string error;
  std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  EXPECT_TRUE(rules) << error;
  return rules.value_or(cloud::BackendRules{});
}

class RoomServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    core = cloud::BackendCore::Open((folder.path() / "cloud.db").string(), TitleRules(), error);
    ASSERT_TRUE(core) << error;
    StartServer(ServerOptions{});
  }

  // Also called by a test that needs other options. The running server is destroyed before the
  // next one starts, while the core stays, so both work on the same accounts. Peers must connect
  // after this call, since they read the port from the current server. Any log callback in the
  // options passed in is replaced.
  void StartServer(ServerOptions options) {
    server.reset();
    std::string error;
    options.log = [this](const std::string& line) {
      std::lock_guard lock(mutex);
      // Only lines with this prefix are kept, so the counts tests take from Logged() are not
      // disturbed by the server's other output.
      if (line.starts_with("rooms:")) lines.push_back(line);
    };
    server = BackendServer::Start(core, options, error);
    ASSERT_TRUE(server) << error;
  }

  // Logs in on the core without going through HTTP. The server accepts the ticket because it runs
  // on the same core.
  std::string Ticket(const std::string& customId, std::string* playerId = nullptr) {
    auto reply = core->LoginWithCustomId({customId, true});
    EXPECT_TRUE(reply.ok());
    if (playerId) *playerId = reply.result->playerId;
    return reply.result->sessionTicket;
  }

  // Returns a copy taken under the lock, so a test can walk it while the server goes on logging.
  std::vector<std::string> Logged() {
    std::lock_guard lock(mutex);
    return lines;
  }

  static std::string Hello(const std::string& ticket) {
    return Json{{"op", "hello"}, {"ticket", ticket}, {"nick", "n"}}.dump();
  }

  // A greeted peer, in the duel room (created by the first, joined by the
  // second).
  std::unique_ptr<RawRoomPeer> InRoom(const std::string& customId, bool create, int receiveBuffer = 0) {
    auto peer = std::make_unique<RawRoomPeer>(server->port(), receiveBuffer);
    peer->Send(Hello(Ticket(customId)));
    EXPECT_NE(peer->NextWith("welcome"), "");
    // The nested braces become JSON by shape: a list of key and value pairs is an object, so
    // properties is {"C0":5}, while a list holding one string is an array, so lobbyProperties is
    // ["C0"].
    const Json create_room{{"op", "create"},
                           {"seq", 1},
                           {"name", "duel"},
                           {"lobby", "rankLobby"},
                           {"options",
                            {{"open", true},
                             {"visible", true},
                             {"ttl", 3000},
                             {"maxPlayers", 2},
                             {"publishUserId", true},
                             {"properties", {{"C0", 5}}},
                             {"lobbyProperties", {"C0"}}}}};
    peer->Send(create ? create_room.dump() : Json{{"op", "join"}, {"seq", 1}, {"name", "duel"}}.dump());
    EXPECT_NE(peer->NextWith(create ? "createdRoom" : "joinedRoom"), "");
    // Reads the answer to the create or join here, so that a later wait for "done" cannot be
    // satisfied by it.
    EXPECT_NE(peer->NextWith("\"done\""), "");
    return peer;
  }

  test_support::TempFolder folder{"rooms-server"};
  std::shared_ptr<cloud::BackendCore> core;
  std::unique_ptr<BackendServer> server;
  // Guards lines, which the log callback appends to and the tests read.
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST_F(RoomServiceTest, AMessageTheRoomsCannotTakeIsAnsweredAndLoggedOnceAndTheMatchGoesOn) {
  std::unique_ptr<RawRoomPeer> master = InRoom("A", true);
  std::unique_ptr<RawRoomPeer> joiner = InRoom("B", false);
  EXPECT_NE(master->NextWith("playerEntered"), "");

  // Each row is refused for its own reason. The number in the close row is 2^32 + 1, which would
  // turn into actor 1 if it were cut to 32 bits. The teleport row carries a readable seq of 3 and
  // still expects 0, so an unknown operation is answered without its number.
  struct Case {
    const char* what;
    std::string message;
    int seq;  // the error names it when it could be read
  } cases[] = {
      {"not JSON", "{\"op\":\"rpc\",", 0},
      {"not an object", "[1,2,3]", 0},
      {"unknown operation", R"({"op":"teleport","seq":3})", 0},
      {"no operation", R"({"seq":3})", 0},
      {"seq of the wrong type", R"({"op":"leave","seq":"4"})", 0},
      {"view of the wrong type", R"({"op":"rpc","seq":5,"view":"2","method":"M","target":0,"args":[]})", 5},
      {"a fractional argument", R"({"op":"rpc","seq":6,"view":2,"method":"M","target":0,"args":[1.5]})", 6},
      {"an object argument", R"({"op":"rpc","seq":7,"view":2,"method":"M","target":0,"args":[{}]})", 7},
      {"an unknown target", R"({"op":"rpc","seq":8,"view":2,"method":"M","target":9,"args":[]})", 8},
      {"an int past 32 bits", R"({"op":"close","seq":9,"actor":4294967297})", 9},
      {"a missing field", R"({"op":"join","seq":10})", 10},
      {"a second hello", Hello("whatever"), 0},
  };
  size_t logged = Logged().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    joiner->Send(c.message);
    // Matches any event, so the first thing the joiner hears after its message has to be the
    // error.
    const std::string reply = joiner->NextWith("\"ev\"");
    ASSERT_FALSE(reply.empty()) << "the connection stays";
    const Json answer = Json::parse(reply);
    EXPECT_EQ(answer["ev"], "error");
    EXPECT_EQ(answer["seq"], c.seq);
    EXPECT_FALSE(answer["message"].get<std::string>().empty());
    // The log is read as soon as the answer arrives, so the server has to write its line before it
    // sends the error.
    EXPECT_EQ(Logged().size(), logged + 1) << "one line each";
    logged = Logged().size();
  }
  joiner->SendBinary(std::string("\x01\x02", 2));
  EXPECT_EQ(Json::parse(joiner->NextWith("\"ev\""))["ev"], "error");

  // The match goes on: a call after all that arrives, stamped by the room
  // with its sender's number whatever the sender wrote.
  joiner->Send(R"({"op":"rpc","seq":20,"view":2,"method":"ScoreRPC","target":2,"args":[12],"sender":1})");
  EXPECT_NE(joiner->NextWith("\"done\""), "");
  const Json call = Json::parse(master->NextWith("ScoreRPC"));
  // The message claims sender 1, but the joiner was second into the room and is actor 2.
  EXPECT_EQ(call["event"]["rpc"]["sender"], 2);
  EXPECT_EQ(call["event"]["rpc"]["args"], Json::array({12}));
}

// A ping changes nothing; its done comes after what the connection was sent
// before it, so whoever waits on another player's call can wait on it.
TEST_F(RoomServiceTest, APingIsAnsweredAfterEverythingTheConnectionWasSentBefore) {
  std::unique_ptr<RawRoomPeer> master = InRoom("A", true);
  std::unique_ptr<RawRoomPeer> joiner = InRoom("B", false);
  joiner->Send(R"({"op":"rpc","seq":2,"view":2,"method":"ScoreRPC","target":2,"args":[3]})");
  // Waiting for the caller's own answer makes sure the room has taken the call before the other
  // connection sends its ping. Without it the two connections would race and the order checked
  // below would mean nothing.
  EXPECT_NE(joiner->NextWith("\"done\""), "");
  master->Send(R"({"op":"ping","seq":9})");
  std::vector<std::string> heard;
  for (;;) {
    std::string message = master->Next();
    ASSERT_FALSE(message.empty()) << "the connection ended";
    if (message.find("\"seq\":9") != std::string::npos) {
      EXPECT_EQ(Json::parse(message), (Json{{"ev", "done"}, {"seq", 9}}));
      break;
    }
    // Everything before the ping's answer is kept, including the playerEntered event that this
    // test never waited for.
    heard.push_back(std::move(message));
  }
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(),
                          [](const std::string& m) { return m.find("ScoreRPC") != std::string::npos; }))
      << "the call came after the ping's answer";
  EXPECT_TRUE(Logged().empty()) << "a ping is no refused message";
}

TEST_F(RoomServiceTest, OnlyAHelloWithALiveSessionTicketConnectsAndNoTicketIsEverLogged) {
  std::string playerId;
  const std::string ticket = Ticket("A", &playerId);
  {
    RawRoomPeer early(server->port());
    early.Send(R"({"op":"list","seq":1,"lobby":"rankLobby","filter":"C0 BETWEEN 0 AND 9"})");
    EXPECT_EQ(Json::parse(early.Next())["ev"], "error");
    // Next() returns an empty string when the read fails; closed() then confirms that the
    // connection ended and that this was not an empty message.
    EXPECT_EQ(early.Next(), "");
    EXPECT_TRUE(early.closed()) << "nothing but a hello opens the rooms";
  }
  // The last entry is the real ticket without its final character, so a prefix of a live ticket
  // must be denied as well.
  for (const std::string& forged : {std::string("forged"), std::string(), ticket.substr(0, ticket.size() - 1)}) {
    RawRoomPeer peer(server->port());
    peer.Send(Hello(forged));
    EXPECT_EQ(Json::parse(peer.Next())["ev"], "denied");
    EXPECT_EQ(peer.Next(), "");
    EXPECT_TRUE(peer.closed());
  }
  RawRoomPeer peer(server->port());
  peer.Send(Hello(ticket));
  const Json welcome = Json::parse(peer.Next());
  EXPECT_EQ(welcome["ev"], "welcome");
  EXPECT_EQ(welcome["userId"], playerId);
  // Outside a room a call is refused by the room, not sent anywhere.
  peer.Send(R"({"op":"rpc","seq":2,"view":2,"method":"M","target":0,"args":[]})");
  const Json refused = Json::parse(peer.NextWith("refused"));
  EXPECT_EQ(refused["event"]["code"], -3);

  const std::vector<std::string> logged = Logged();
  // At least one line for the early list request and one for each of the three denied hellos.
  EXPECT_GE(logged.size(), 4u);
  // Searching for the first 12 characters also finds a shortened ticket, such as the cut one sent
  // above.
  for (const std::string& line : logged) EXPECT_EQ(line.find(ticket.substr(0, 12)), std::string::npos) << line;
}

TEST_F(RoomServiceTest, AClosedConnectionLeavesItsRoomAndTheServerForgetsIt) {
  std::unique_ptr<RawRoomPeer> master = InRoom("A", true);
  {
    // Leaving this scope destroys the peer, which drops its socket without a leave message or a
    // WebSocket close.
    std::unique_ptr<RawRoomPeer> joiner = InRoom("B", false);
    EXPECT_NE(master->NextWith("playerEntered"), "");
  }
  const Json left = Json::parse(master->NextWith("playerLeft"));
  EXPECT_EQ(left["event"]["player"]["actor"], 2);
  // The room was created with open true, so the flag has changed by the time the master hears of
  // the departure.
  EXPECT_EQ(left["event"]["room"]["open"], false);
  EXPECT_EQ(server->rooms().roomCount(), 1u);
}

// A peer that stops reading while the other keeps calling is cut once its
// waiting messages pass the limit; the room hears it leave, and the caller,
// who reads, stays.
TEST_F(RoomServiceTest, APeerThatStopsReadingIsCutAndTheRoomHearsItLeave) {
  ServerOptions options;
  // With calls of a little over 60000 bytes, about 17 of them waiting for the silent peer reach
  // this limit.
  options.roomsOutboxLimit = 1024 * 1024;
  StartServer(options);
  std::unique_ptr<RawRoomPeer> master = InRoom("A", true);
  std::unique_ptr<RawRoomPeer> joiner = InRoom("B", false, 4096);
  EXPECT_NE(master->NextWith("playerEntered"), "");

  // Calls as large as the room takes, as many as it keeps: far more than
  // the limit and the server's socket buffer together.
  const std::string call = Json{{"op", "rpc"},
                                {"seq", 2},
                                {"view", 2},
                                {"method", "M"},
                                {"target", 2},
                                {"args", {std::string(60000, 'x')}}}
                               .dump();
  bool left = false;
  for (size_t sent = 0; sent < realtime::RoomHub::kMaxBufferedBytes / call.size() && !left; ++sent) {
    master->Send(call);
    // The caller reads up to its own "done" after each call, so its messages do not pile up as the
    // silent peer's do. The playerLeft event may come among them, so it is noted and reading goes
    // on to the "done".
    for (;;) {
      const std::string message = master->Next();
      ASSERT_FALSE(message.empty()) << "the caller who reads stays connected";
      if (message.find("playerLeft") != std::string::npos) left = true;
      ASSERT_EQ(message.find("error"), std::string::npos) << message.substr(0, 200);
      if (message.find("\"done\"") != std::string::npos) break;
    }
  }
  ASSERT_TRUE(left) << "the silent peer was never cut";
  const std::vector<std::string> logged = Logged();
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const std::string& line) { return line.find("stopped reading") != std::string::npos; }),
            1);
  // What reached the silent peer before the cut is still readable; then
  // the connection ends.
  for (int read = 0; read < 100000 && !joiner->closed(); ++read) joiner->Next();
  EXPECT_TRUE(joiner->closed());
}

}  // namespace
}  // namespace server
