// perchline-server's duel rooms on the loopback. A call from one game to
// the other through the server, with the game's own client and its main
// thread (should be under 1 ms, median); and with 1,000 two-player rooms
// on one server, a lobby list and a call round trip (each under 5 ms).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "rooms/room_service.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "support/bench_server.h"

namespace {

using engine::Json;
namespace beast = boost::beast;

// Server and client ends share this process: `bench` starts the server over its own backend
// folder, and Ticket logs in by a direct call on the core, so a login costs no network trip.
struct Server {
  Server() : bench("rooms", Options()) {}
  static server::ServerOptions Options() {
    server::ServerOptions options;
    options.threads = 2;
    return options;
  }
  std::string Ticket(const std::string& id) {
    return bench.core->LoginWithCustomId({id, true}).result->sessionTicket;
  }
  server::BackendServer& server() { return *bench.server; }

  bench_support::BenchServer bench;
};

// Frames until `done`, waiting on the client's I/O thread between them.
template <typename Pred>
void Pump(engine::HeadlessApp& app, Pred done) {
  // Set once per call, so the ten seconds bound the whole wait rather than each frame.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  engine::Scheduler& scheduler = app.engine().scheduler();
  while (!done()) {
    // Read before the queue is checked: work posted between the check and the wait has then
    // already moved the counter past `seen`, so the wait does not sleep through it.
    const uint64_t seen = scheduler.activity();
    if (!scheduler.hasPosted() && !scheduler.AwaitActivity(seen, deadline)) throw std::runtime_error("no answer");
    app.Step();
  }
}

struct Calls : realtime::RealtimeListener {
  int heard = 0;
  void OnRpc(const realtime::RpcMessage&) override { ++heard; }
};

realtime::RoomOptions DuelRoom() {
  realtime::RoomOptions options;
  options.emptyRoomTtlMs = 3000;
  options.customProperties["C0"] = 7;
  options.lobbyProperties = {"C0"};
  return options;
}

// Both clients live in one app, so each Step in Pump serves sender and receiver alike. The order
// of the set-up matters: both must be connected before `a` creates the room, and `a` must be in it
// before `b` can join by name.
void BM_CallBetweenTwoGames(benchmark::State& state) {
  Server server;
  engine::HeadlessApp app;
  realtime::WebSocketRealtimeClient a(app.engine(), server.server().url());
  realtime::WebSocketRealtimeClient b(app.engine(), server.server().url());
  Calls heardA, heardB;
  a.SetListener(&heardA);
  b.SetListener(&heardB);
  a.SetAuthValues({"", server.Ticket("a")});
  b.SetAuthValues({"", server.Ticket("b")});
  a.ConnectUsingSettings();
  b.ConnectUsingSettings();
  Pump(app, [&] { return a.IsConnectedAndReady() && b.IsConnectedAndReady(); });
  a.CreateRoom("duel", DuelRoom(), {"rankLobby", true});
  Pump(app, [&] { return a.InRoom(); });
  b.JoinRoom("duel");
  Pump(app, [&] { return b.InRoom(); });
  int sent = 0;
  for (auto _ : state) {
    // Taken before the send, so the wait ends on this call's arrival and not on an earlier one.
    // The timed span is one way: from `a` through the server to `b`'s listener.
    const int before = heardB.heard;
    a.Rpc(2, "ScoreRPC", realtime::RpcTarget::kOthersBuffered, {++sent, 3});
    Pump(app, [&] { return heardB.heard > before; });
    if (sent % 200 == 0) {
      // The room keeps a bounded number of calls; the master clears them.
      state.PauseTiming();
      a.DestroyAll();
      // Waits with the clock stopped, so the traffic of the clearing does not fall into the next
      // timed call.
      app.engine().scheduler().AwaitIdle(std::chrono::steady_clock::now() + std::chrono::seconds(10));
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CallBetweenTwoGames)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A bare peer of the rooms: blocking, so a thousand rooms need no thousand
// threads.
class Peer {
 public:
  // Connects and upgrades to a WebSocket before returning; the calls take no error code, so a
  // failure throws. The caller still has to send "hello" and read "welcome" itself.
  Peer(boost::asio::io_context& context, int port) : ws_(context) {
    boost::asio::ip::tcp::resolver resolver(context);
    beast::get_lowest_layer(ws_).connect(*resolver.resolve("127.0.0.1", std::to_string(port)).begin());
    // Without this, Nagle's algorithm could hold back a small message until an earlier one is
    // acknowledged, and the delay would show up in the timings.
    beast::get_lowest_layer(ws_).socket().set_option(boost::asio::ip::tcp::no_delay(true));
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/rooms");
  }
  void Send(const Json& message) { ws_.write(boost::asio::buffer(message.dump())); }
  // Blocks until a message whose raw text contains `part` arrives, and drops each one read before
  // it. Callers must therefore wait for messages in the order they come. The quotes in "\"done\""
  // make it match the whole JSON string, not a longer word containing it.
  Json NextWith(const std::string& part) {
    for (;;) {
      // A new buffer for each message, because read appends to what the buffer already holds.
      beast::flat_buffer buffer;
      ws_.read(buffer);
      std::string text = beast::buffers_to_string(buffer.data());
      if (text.find(part) != std::string::npos) return Json::parse(text);
    }
  }

 private:
  beast::websocket::stream<beast::tcp_stream> ws_;
};

struct ThousandRooms {
  static constexpr int kRooms = 1000;

  ThousandRooms() {
    // Two sockets a player on each side of the loopback.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit to the hard one. The 2,000 players, the waiter and the seeker make
    // 2,002 connections, and with both ends in this process that takes 4,004 descriptors.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const int port = server.server().port();
    for (int r = 0; r < kRooms; ++r) {
      // Side 0 creates the room and waits for "done" before side 1 joins, so the room exists by
      // then. Room r's master ends up at peers[2r] and its joiner at peers[2r + 1]: room 3 has 6
      // and 7.
      for (int side = 0; side < 2; ++side) {
        auto peer = std::make_unique<Peer>(context, port);
        peer->Send({{"op", "hello"}, {"ticket", server.Ticket("p" + std::to_string(2 * r + side))}, {"nick", "n"}});
        peer->NextWith("welcome");
        const std::string name = "room-" + std::to_string(r);
        if (side == 0) {
          peer->Send({{"op", "create"},
                      {"seq", 1},
                      {"name", name},
                      {"lobby", "rankLobby"},
                      {"options",
                       {{"open", true},
                        {"visible", true},
                        {"ttl", 3000},
                        {"maxPlayers", 2},
                        {"publishUserId", true},
                        {"properties", {{"C0", r % 200}}},
                        {"lobbyProperties", {"C0"}}}}});
        } else {
          peer->Send({{"op", "join"}, {"seq", 1}, {"name", name}});
        }
        peer->NextWith("\"done\"");
        peers.push_back(std::move(peer));
      }
    }
    // One player waiting in an open room among the full ones, so the list
    // finds something; and a searching player, in no room.
    waiter = std::make_unique<Peer>(context, port);
    waiter->Send({{"op", "hello"}, {"ticket", server.Ticket("waiter")}, {"nick", "n"}});
    waiter->NextWith("welcome");
    waiter->Send({{"op", "create"},
                  {"seq", 1},
                  {"name", "waiting"},
                  {"lobby", "rankLobby"},
                  {"options",
                   {{"open", true},
                    {"visible", true},
                    {"ttl", 3000},
                    {"maxPlayers", 2},
                    {"publishUserId", true},
                    {"properties", {{"C0", 100}}},
                    {"lobbyProperties", {"C0"}}}}});
    waiter->NextWith("\"done\"");
    seeker = std::make_unique<Peer>(context, port);
    seeker->Send({{"op", "hello"}, {"ticket", server.Ticket("seeker")}, {"nick", "n"}});
    seeker->NextWith("welcome");
    if (server.server().rooms().roomCount() != kRooms + 1) {
      throw std::runtime_error("rooms missing: " + std::to_string(server.server().rooms().roomCount()));
    }
  }

  // Members are destroyed in reverse order: the peers close first, then the context their sockets
  // use, and the server last.
  Server server;
  boost::asio::io_context context;
  std::vector<std::unique_ptr<Peer>> peers;
  std::unique_ptr<Peer> waiter;
  std::unique_ptr<Peer> seeker;
};

// Built on the first call and kept until exit, so both benchmarks and their repetitions share one
// set of rooms. They call it ahead of the timed loop, which keeps the set-up out of the figures.
ThousandRooms& Rooms() {
  static ThousandRooms rooms;
  return rooms;
}

void BM_ListAmongThousandRooms(benchmark::State& state) {
  ThousandRooms& rooms = Rooms();
  uint64_t seq = 10;
  size_t found = 0;
  for (auto _ : state) {
    // C0 is r % 200, so each value occurs in five rooms; 90 to 110 is 21 values, which makes 105
    // full rooms that pass the filter. Only the waiting room, with C0 at 100, has a free place and
    // should be listed.
    rooms.seeker->Send({{"op", "list"}, {"seq", ++seq}, {"lobby", "rankLobby"}, {"filter", "C0 BETWEEN 90 AND 110"}});
    // The list is read before "done"; the other way round, NextWith would throw the list away
    // while looking for "done".
    found = rooms.seeker->NextWith("roomList")["event"]["rooms"].size();
    rooms.seeker->NextWith("\"done\"");
  }
  if (found != 1) state.SkipWithError("the open room was not listed");
}
BENCHMARK(BM_ListAmongThousandRooms)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CallRoundTripAmongThousandRooms(benchmark::State& state) {
  ThousandRooms& rooms = Rooms();
  uint64_t seq = 10;
  int round = 0;
  for (auto _ : state) {
    // A different room each time, the joiner calling the master.
    const size_t room = static_cast<size_t>(round++ % ThousandRooms::kRooms);
    Peer& master = *rooms.peers[2 * room];
    Peer& joiner = *rooms.peers[2 * room + 1];
    joiner.Send({{"op", "rpc"}, {"seq", ++seq}, {"view", 2}, {"method", "ScoreRPC"}, {"target", 2}, {"args", {5}}});
    // The iteration ends when the master has the call and the joiner its "done". Reading both also
    // leaves neither socket with a backlog for the next visit to this room.
    master.NextWith("ScoreRPC");
    joiner.NextWith("\"done\"");
    // 200,000 rounds are 200 laps of the 1,000 rooms, so each room has taken 200 calls in this
    // run.
    if (round % (ThousandRooms::kRooms * 200) == 0) {
      // Each room keeps a bounded number of calls; the masters clear them.
      state.PauseTiming();
      for (size_t r = 0; r < ThousandRooms::kRooms; ++r) {
        rooms.peers[2 * r]->Send({{"op", "destroyAll"}, {"seq", ++seq}});
        rooms.peers[2 * r]->NextWith("\"done\"");
      }
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CallRoundTripAmongThousandRooms)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
