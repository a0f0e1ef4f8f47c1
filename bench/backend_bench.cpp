// perchline-server on the loopback with 100,000 players on a board: a
// top-100 page with profiles, the board around a player near the bottom,
// and a push of a main record of the game's size. Each should answer in
// under 10 ms (median of the repetitions).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>
#include <random>
#include <string>

#include "platform/cloud/core/wire.h"
#include "support/bench_server.h"

namespace {

using cloud::wire::Json;

// Each benchmark times one HTTP request to a local server, from writing the JSON body to parsing
// the answer. They share a single Backend, which seeds the board, logs in one extra player and
// keeps the ticket that later calls send. It is built on first use, before a timed loop starts, so
// the seeding is not measured. State on the server carries over from one benchmark to the next.
constexpr int kPlayers = 100'000;

struct Backend {
  Backend() : bench("backend") {
    // The fixed seed gives the same scores on each run with the same standard library, so timings
    // can be compared.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> score(0, 5'000'000);
    std::vector<cloud::BackendCore::SeedPlayer> seeds;
    for (int i = 0; i < kPlayers; ++i) {
      seeds.push_back({"bench-" + std::to_string(i), "Bird#" + std::to_string(i), {{"IQ_Ranking", score(random)}}});
    }
    if (bench.core->AddPlayers(seeds).size() != seeds.size()) throw std::runtime_error("cannot seed the board");
    client = std::make_unique<httplib::Client>("127.0.0.1", bench.server->port());
    // Without this, small writes could wait in the socket for an acknowledgement, and that wait
    // would be measured. Keep-alive likewise saves opening a connection per call.
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    // The login must come first: the ticket is still empty here, so Call sends no X-Authorization
    // header, while the statistics update below needs the player's ticket.
    const Json login = Call("LoginWithCustomID", {{"CustomId", "bench-me"}, {"CreateAccount", true}});
    ticket = login["data"]["SessionTicket"];
    // Near the bottom of the board.
    Call("UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "IQ_Ranking"}, {"Value", 40'000}}}}});
  }

  Json Call(const std::string& name, const Json& body) {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
    auto answer = client->Post(("/Client/" + name).c_str(), headers, body.dump(), "application/json");
    // The answer is tested before its status is read, because a failed connection gives no
    // response at all. Throwing keeps failed requests out of the timings.
    if (!answer || answer->status != 200) throw std::runtime_error(name + " failed");
    return Json::parse(answer->body);
  }

  // Declared before the client, so it is destroyed after it and the server outlives the
  // connection.
  bench_support::BenchServer bench;
  std::unique_ptr<httplib::Client> client;
  std::string ticket;
};

Backend& Shared() {
  static Backend backend;
  return backend;
}

// A main record as the game writes it: every field, a few skins and packs.
std::string MainRecord(int version) {
  engine::OrderedJson record = {{"isLogin", false}, {"version", version}, {"versionPvP", 1}, {"currentLevel", 812},
                                {"currentLevelPlay", 812}, {"namePlayer", "Bird#C2B1A"},
                                {"linkAvatar", "https://pictures.example/a.png"}, {"scorePVP", 1540},
                                {"lastTimeOnline", "12/18/2026 08:40:46"}, {"linkedId", std::string(33, 'a')}};
  engine::OrderedJson skins = engine::OrderedJson::array();
  for (int i = 0; i < 40; ++i) skins.push_back({{"idBird", i}, {"idSkin", i % 7}});
  record["lsOwnedBirdSkin"] = skins;
  record["lsPackInApp"] = std::vector<bool>(60, false);
  record["lsGiftConnectBirdMNGame"] = std::vector<int>(30, 3);
  return record.dump();
}

void BM_TopPageOf100WithProfiles(benchmark::State& state) {
  Backend& backend = Shared();
  const Json body = {{"StatisticName", "IQ_Ranking"},
                     {"StartPosition", 0},
                     {"MaxResultsCount", 100},
                     {"ProfileConstraints", {{"ShowAvatarUrl", true}, {"ShowDisplayName", true}, {"ShowLocations", true}}}};
  for (auto _ : state) benchmark::DoNotOptimize(backend.Call("GetLeaderboard", body));
}
BENCHMARK(BM_TopPageOf100WithProfiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The player's 40,000 lies low in scores spread evenly over 0 to 5,000,000: about 0.8%, or some
// 800 of the 100,000, fall below it.
void BM_AroundAPlayerNearTheBottom(benchmark::State& state) {
  Backend& backend = Shared();
  const Json body = {{"StatisticName", "IQ_Ranking"}, {"MaxResultsCount", 10}};
  for (auto _ : state) benchmark::DoNotOptimize(backend.Call("GetLeaderboardAroundPlayer", body));
}
BENCHMARK(BM_AroundAPlayerNearTheBottom)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MainRecordPush(benchmark::State& state) {
  Backend& backend = Shared();
  // Restarts at 1 whenever the library calls this function again, so versions rise only within one
  // run. The record is built inside the loop and its cost is included.
  int version = 0;
  for (auto _ : state) {
    const Json body = {{"Data", {{"DATA_NORMAL_PLAYER", MainRecord(++version)}}}, {"Permission", "Public"}};
    benchmark::DoNotOptimize(backend.Call("UpdateUserData", body));
  }
}
BENCHMARK(BM_MainRecordPush)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
