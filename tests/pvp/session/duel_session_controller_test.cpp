/*
 * Takes the game's duel session from matchmaking to the end of a match while a scripted peer acts
 * as the opponent by sending calls into the room. The fixture logs the game in and connects the
 * peer; a test then goes through room, load start, match data, duel scene and both starts, in that
 * order, because each stage needs what the one before it left. Outcomes are read from the shared
 * session and match states and from the calls the peer received. After set-up, time passes through
 * Wait() and Pass(), which also keep the connections to a server in step.
 */
#include "pvp/session/duel_session_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/data/json.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/realtime/local_realtime_client.h"
#include "platform/realtime/support/room_services.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "progression/support/feature_run.h"
#include "pvp/match/duel_scene.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/match/pvp1_gameplay_scene.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/support/scripted_peer.h"
#include "shell/localization/localization.h"
#include "shell/popups/confirm_box.h"
#include "shell/profile/versioned_prefs.h"
#include "shell/startup/scene_name.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;
using realtime::RpcTarget;
using realtime::Value;
using realtime::testing::Service;
using testing::ScriptedPeer;

// The game's session against a scripted peer, on either realtime service:
// the in-process hub, or perchline-server (in-process, at port 0) that the
// game plays on as `perchline --server` does. Both identities are backend
// sessions of one backend core; the rooms admit a connection only under the
// player its ticket names.
class DuelSessionFixture : public ::testing::Test {
 protected:
  explicit DuelSessionFixture(Service service) : service_(service) {}

  void SetUp() override {
    engine::Engine& e = game.engine();
    game.AddScene(shell::SceneName::HOME_SCENE_PVP);
    // A bare duel scene with the controller and the score bar but no board, so scores and results
    // come only from what a test sends, calls or lets time do.
    e.scenes().Register(std::string(shell::SceneName::GAME_PLAY_PVP1), [](engine::Engine& en) {
      en.CreateObject("Main Camera");
      engine::Object* root = en.CreateObject("PvP1Controller");
      root->AddComponent<ScoreMatchUI>();
      root->AddComponent<PvP1Controller>();
    });
    if (service_ == Service::kServer) {
      std::string error;
      // The fixture keeps the core it hands to the server, so peers' accounts can be made in it
      // directly. The game must be pointed at the server before Start(), where it logs in.
      serverCore = cloud::BackendCore::Open((serverFolder.path() / "server.db").string(),
                                            realtime::testing::TitleRules(), error);
      ASSERT_TRUE(serverCore) << error;
      server = server::BackendServer::Start(serverCore, {}, error);
      ASSERT_TRUE(server) << error;
      game.run().UseServer(server->url());
    } else {
      // The game's client and the peers' clients must share this one hub, or they would not see
      // each other's rooms.
      hub = realtime::LocalRealtimeClient::MakeHub(e);
      auto own = std::make_unique<realtime::LocalRealtimeClient>(e, hub);
      own->SetAuthenticator(Verifier());
      realtime::RealtimeClient::Install(e, std::move(own));
    }
    gameClient = &realtime::RealtimeClient::Of(e);
    if (service_ == Service::kServer) {
      // Without this check, a game that had fallen back to the in-process rooms would pass the
      // server runs without touching the server.
      ASSERT_NE(dynamic_cast<realtime::WebSocketRealtimeClient*>(gameClient), nullptr) << "not the server's rooms";
    }
    game.Start(12);
    // The rooms accept a connection only with a session ticket, so nothing below can work before
    // the login is through.
    ASSERT_TRUE(game.WaitFor([&] { return backend().isLoggedIn(); }, 10)) << "the game never logged in";

    peer = MakePeer("scripted-peer", &peerId);
    ASSERT_TRUE(game.WaitFor([&] { return peer->connected; }, 2));
  }

  // The peers' clients are built on the game's engine, so they are destroyed while it still
  // exists. The member order gives the same, as the peers are declared after the game.
  void TearDown() override {
    peer.reset();
    others_.clear();
  }

  // The game's backend: the embedded one or the server's.
  cloud::CloudClient& backend() { return cloud::CloudClient::Of(game.engine()); }
  // The core behind either, where the peers' accounts are made.
  cloud::BackendCore& core() { return serverCore ? *serverCore : *game.run().cloud->core(); }

  // A client of the same rooms as the game's, not yet connected.
  std::unique_ptr<realtime::RealtimeClient> MakeClient() {
    if (service_ == Service::kServer) {
      return std::make_unique<realtime::WebSocketRealtimeClient>(game.engine(), server->url());
    }
    auto client = std::make_unique<realtime::LocalRealtimeClient>(game.engine(), hub);
    // Each in-process client carries its own check of identities, so one made without this line
    // would not be held to the ticket rule.
    client->SetAuthenticator(Verifier());
    return client;
  }
  // A peer logged in to its own backend account and connecting to the rooms.
  std::unique_ptr<ScriptedPeer> MakePeer(const std::string& customId, std::string* playerId = nullptr) {
    // Returns before the connection is up, so a caller waits for `connected` first. If the login
    // fails, the peer comes back unconnected and that wait fails, with no null pointer for the
    // caller to run into.
    cloud::LoginWithCustomIdRequest login;
    login.customId = customId;
    cloud::Reply<cloud::LoginResult> reply = core().LoginWithCustomId(login);
    EXPECT_TRUE(reply.ok());
    auto made = std::make_unique<ScriptedPeer>(MakeClient());
    if (!reply.ok()) return made;
    if (playerId) *playerId = reply.result->playerId;
    made->Connect(reply.result->playerId, reply.result->sessionTicket);
    return made;
  }

  // The rooms' check of an identity: the ticket must name the player.
  realtime::LocalRealtimeClient::Authenticator Verifier() {
    // The pointer is read once, here, so the embedded client must already exist when Verifier() is
    // called. Its core is looked up anew at each check.
    cloud::LocalCloudClient* embedded = game.run().cloud;
    return [embedded](const realtime::AuthValues& auth) -> std::optional<std::string> {
      const std::string who = embedded->core()->PlayerOf(auth.token);
      // The empty answer is refused on its own, since an empty claimed id would otherwise equal it
      // and pass.
      if (who.empty() || who != auth.userId) return std::nullopt;
      return who;
    };
  }

  DuelSessionController& session() { return *DuelSessionController::Singleton(); }
  SessionState& flags() { return DuelSessionController::State(); }
  MatchState& match() { return PvP1Controller::State(); }

  // Connecting and searching are requested back to back with no wait between them; the session has
  // to carry the search over until it is connected. `min` and `max` bound the ladder score of the
  // rooms it may join.
  void Search(int min, int max) {
    session().ConnectToServer(true);
    session().StartMatchmaking(min, max);
  }
  bool GameInRoom() { return gameClient->InRoom(); }
  // Frames until `done` holds, at most `seconds` of game time. On the server
  // each frame first asks every connection for a round trip: a call between
  // the players has then arrived within a few frames, however fast this
  // machine steps them, and game time never runs ahead of the wire.
  bool Wait(const std::function<bool()>& done, double seconds = 5) {
    // The condition is tested before the fence, so one that already holds returns without a round
    // trip. Returning false after the fence lets the game step another frame.
    return game.WaitFor([&] {
      if (done()) return true;
      Fence();
      return false;
    }, seconds);
  }
  // Game time passing, with everything sent meanwhile arrived.
  void Pass(double seconds) { (void)Wait([] { return false; }, seconds); }
  void Fence() {
    // The hub has no wire to wait for, so there is nothing to do.
    if (!server) return;
    std::vector<realtime::RealtimeClient*> clients{gameClient};
    // A connection may be missing or closed, because some tests drop or leave on purpose; only
    // those that are ready are pinged.
    if (peer) clients.push_back(&peer->client());
    for (const std::unique_ptr<ScriptedPeer>& other : others_) clients.push_back(&other->client());
    for (realtime::RealtimeClient* client : clients) {
      auto* remote = dynamic_cast<realtime::WebSocketRealtimeClient*>(client);
      if (remote && remote->IsConnectedAndReady()) remote->Ping();
    }
  }

  // Built by the game's own code for the rank of ladder score 0, so it passes the checks that
  // refuse altered data in a later test.
  std::string ValidMatchData() {
    RankController& ranks = *RankController::Instance();
    return BuildMatchData(ranks, *ranks.GetRankData(0)).ToWireJson();
  }

  // The game opens the room (player 1), the peer joins and starts the load.
  void GameCreatesPeerJoins() {
    // The window 0 to 200 finds no room, as the peer has opened none, so the game creates one and
    // becomes its master. The peer then joins by name instead of searching.
    Search(0, 200);
    ASSERT_TRUE(Wait([&] { return GameInRoom() && gameClient->IsMasterClient(); })) << "no room was made";
    peer->JoinRoom(gameClient->currentRoom()->name);
    ASSERT_TRUE(Wait([&] { return peer->inRoom; }));
    // The joiner announces the load, and the creator sets IsConnectedToMatch when that call
    // arrives.
    peer->Call("StartLoadRPC", {});
    ASSERT_TRUE(Wait([&] { return flags().IsConnectedToMatch; }));
  }

  // From there to a running match: the data, the duel scene, both starts.
  void PlayToRunning() {
    GameCreatesPeerJoins();
    // The match data also goes from the joiner to the creator. The scene is loaded only once it
    // has arrived, since the duel is played from it.
    peer->Call("SyncLvConfigRPC", {ValidMatchData()}, RpcTarget::kOthersBuffered);
    ASSERT_TRUE(Wait([&] { return match().data.has_value(); }));
    game.engine().scenes().LoadScene(shell::SceneName::GAME_PLAY_PVP1);
    ASSERT_TRUE(Wait([&] { return peer->FromOther("StartGameRPC") == 1; })) << "the game never announced its start";
    // The 2 is the peer's player id as the joiner. IsPlaying counts from 2 down to 0, one for each
    // side's start, and the match runs when both are in.
    peer->Call("StartGameRPC", {2});
    ASSERT_TRUE(Wait([&] { return match().stateMatch == StateMatch::Running; }));
  }

  // Counts the refusals the game has sent to the peer since the peer was made. It only grows, so a
  // test compares it with an earlier count.
  int ErrorReplies() { return peer->FromOther(DuelSessionController::kErrorReply); }

  // Declared before the game, so the server outlives the game's clients.
  test_support::TempFolder serverFolder{"duel-server"};
  // This and the server stay null on the hub; core() and Fence() tell the two services apart by
  // that.
  std::shared_ptr<cloud::BackendCore> serverCore;
  std::unique_ptr<server::BackendServer> server;
  FeatureRun game;
  std::shared_ptr<realtime::RoomHub> hub;
  // Borrowed: the engine owns the installed client. A test that installs another one must point
  // this at it.
  realtime::RealtimeClient* gameClient = nullptr;
  std::string peerId;
  std::unique_ptr<ScriptedPeer> peer;

  // Peers besides the first, kept until the test ends.
  std::vector<std::unique_ptr<ScriptedPeer>> others_;

 private:
  Service service_;
};

// What holds on both services.
class DuelSessionTest : public DuelSessionFixture, public ::testing::WithParamInterface<Service> {
 protected:
  DuelSessionTest() : DuelSessionFixture(GetParam()) {}
};
// Runs each TEST_P of this suite twice, once per service, so such a test may use only what both
// offer.
INSTANTIATE_TEST_SUITE_P(Rooms, DuelSessionTest, ::testing::Values(Service::kHub, Service::kServer),
                         realtime::testing::ServiceName);

// What needs the hub's knobs (latency, failing joins and creations) or the
// embedded backend's.
class DuelSessionHubTest : public DuelSessionFixture {
 protected:
  DuelSessionHubTest() : DuelSessionFixture(Service::kHub) {}
  // The cast holds because this suite is fixed to the hub, where SetUp() installs a
  // LocalRealtimeClient.
  realtime::LocalRealtimeClient& hubClient() { return static_cast<realtime::LocalRealtimeClient&>(*gameClient); }
};

TEST_P(DuelSessionTest, FirstSearcherCreatesTheRoomInsideItsWindowAndTheJoinerStartsTheLoad) {
  // Set before the search, because the room is listed with the score the creator has at that
  // moment.
  shell::UseProfile::Current().SetScorePvP(130);
  GameCreatesPeerJoins();
  EXPECT_EQ(match().PlayerId, 1);
  EXPECT_FALSE(flags().IsOnMatchMaking);
  // Still 2: being matched is not a start, and neither side has sent one.
  EXPECT_EQ(flags().IsPlaying, 2);
  // The room was listed with the creator's score and is hidden once loading.
  const realtime::RoomState* room = gameClient->currentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->properties.at("C0"), 130);
  EXPECT_EQ(room->emptyRoomTtlMs, DuelSessionController::kEmptyRoomTtlMs);
  // Once hidden, the room is no longer offered to a third searcher. The change is waited for, as
  // it takes its way through the service.
  ASSERT_TRUE(Wait([&] { return !gameClient->currentRoom()->isVisible; }));
  // The opponent's identity is the one its backend session proved.
  EXPECT_EQ(session().GetEnemyID().value_or(""), peerId);
  EXPECT_EQ(gameClient->localUserId(), backend().playerId());
}

TEST_P(DuelSessionTest, JoinsOnlyRoomsInsideTheWindowAndSendsTheMatchDataEmptied) {
  // A score of 5000 lies far outside the window 0 to 200 searched below.
  peer->CreateRoom("far", 5000);
  ASSERT_TRUE(Wait([&] { return peer->created; }));
  Search(0, 200);
  // Outside the window: the game opens its own room instead.
  ASSERT_TRUE(Wait([&] { return GameInRoom(); }));
  EXPECT_NE(gameClient->currentRoom()->name, "far");
  EXPECT_EQ(match().PlayerId, 1);
  session().StopMatchMaking();
  ASSERT_TRUE(Wait([&] { return !GameInRoom(); }));

  // The first peer still sits in its room "far", so another one has to open the room that fits.
  others_.push_back(MakePeer("second-peer"));
  ScriptedPeer& near = *others_.back();
  ASSERT_TRUE(Wait([&] { return near.connected; }));
  near.CreateRoom("near", 100);
  ASSERT_TRUE(Wait([&] { return near.created; }));
  Search(0, 200);
  ASSERT_TRUE(Wait([&] { return GameInRoom() && gameClient->currentRoom()->name == "near"; }));
  // As the joiner the game is player 2, and so it is the side that announces the load and sends
  // the match data.
  EXPECT_EQ(match().PlayerId, 2);
  ASSERT_TRUE(Wait([&] { return near.FromOther("StartLoadRPC") == 1; }));

  // The matchmaking popup builds the data; the session sends it once there.
  RankController& ranks = *RankController::Instance();
  // Stands in for the popup, which is not open in this test; setting the data is what makes the
  // session send it.
  match().data = BuildMatchData(ranks, *ranks.GetRankData(0));
  ASSERT_TRUE(Wait([&] { return near.FromOther("SyncLvConfigRPC") == 1; }));
  const std::string sent = std::get<std::string>(near.Received("SyncLvConfigRPC")[0].args[0]);
  engine::Json j = engine::Json::parse(sent);
  ASSERT_EQ(j["listLevelPvPs"].size(), match().data->listLevelPvPs.size());
  for (size_t i = 0; i < j["listLevelPvPs"].size(); ++i) {
    // Only the level ids travel. The configs are emptied before sending, and the receiver reads
    // the levels from its own files.
    EXPECT_EQ(j["listLevelPvPs"][i]["level"], match().data->listLevelPvPs[i].level);
    EXPECT_TRUE(j["listLevelPvPs"][i]["levelConfig"]["standConfig"].empty());
  }
  EXPECT_EQ(j["timeBattle"].get<float>(), 120.0f);
  EXPECT_TRUE(j["enemyDataScores"]["data"].empty());
}

TEST_F(DuelSessionHubTest, EmptyRoomsAreNeverJoinedAndCannotStarveTheSearch) {
  peer->CreateRoom("ghost", 50);
  ASSERT_TRUE(Wait([&] { return peer->inRoom; }));
  peer->client().LeaveRoom(true);
  ASSERT_TRUE(Wait([&] { return !peer->inRoom; }));
  peer->List(0, 200);
  ASSERT_TRUE(Wait([&] { return !peer->lists.empty(); }));
  // Proves that the search really meets the empty room; otherwise the checks below would pass with
  // nothing to skip.
  ASSERT_EQ(peer->lists[0].size(), 1u) << "the empty room is still listed for its lifetime";

  Search(0, 200);
  ASSERT_TRUE(Wait([&] { return GameInRoom(); }));
  EXPECT_NE(gameClient->currentRoom()->name, "ghost");
  EXPECT_EQ(match().PlayerId, 1);
  // The room's name is remembered here, and the second search below relies on the list outliving
  // the first.
  EXPECT_EQ(session().brokenRoom, std::vector<std::string>{"ghost"});
  // A later search of the same run still passes it by.
  session().StopMatchMaking();
  ASSERT_TRUE(Wait([&] { return !GameInRoom(); }));
  Search(0, 200);
  ASSERT_TRUE(Wait([&] { return GameInRoom(); }));
  EXPECT_NE(gameClient->currentRoom()->name, "ghost");
}

TEST_F(DuelSessionHubTest, AJoinThatFindsTheRoomEmptiedMarksItBrokenAndTheNextRoomIsItsOwn) {
  peer->CreateRoom("emptied", 50);
  ASSERT_TRUE(Wait([&] { return peer->inRoom; }));
  // The delay opens a gap between sending the join and its arrival, in which the peer can leave.
  // Without it the join would find the creator still there.
  hubClient().knobs().SetLatency(0.3);
  Search(0, 200);
  // The creator gives up while the game's join is on its way.
  ASSERT_TRUE(Wait([&] { return flags()._isSelfJoinRoom; }));
  peer->client().LeaveRoom(true);
  ASSERT_TRUE(Wait([&] {
    return std::find(session().brokenRoom.begin(), session().brokenRoom.end(), "emptied") != session().brokenRoom.end();
  }));
  ASSERT_TRUE(Wait([&] { return GameInRoom() && gameClient->currentRoom()->name != "emptied"; }, 10));
  EXPECT_EQ(match().PlayerId, 1) << "its own room is no broken join";
  // Another second in the game's own room, so that a late reaction to the broken join would still
  // be caught.
  Pass(1);
  EXPECT_TRUE(GameInRoom()) << "the game left its own room";
  EXPECT_EQ(peer->FromOther("StartLoadRPC"), 0);
}

TEST_P(DuelSessionTest, AnOpponentThatNeverStartsCancelsTheMatchWithoutSpendingATicket) {
  GameCreatesPeerJoins();
  peer->Call("SyncLvConfigRPC", {ValidMatchData()}, RpcTarget::kOthersBuffered);
  ASSERT_TRUE(Wait([&] { return match().data.has_value(); }));
  game.engine().scenes().LoadScene(shell::SceneName::GAME_PLAY_PVP1);
  ASSERT_TRUE(Wait([&] { return peer->FromOther("StartGameRPC") == 1; }));
  // The peer never sends its start. Two seconds before the limit nothing may have happened; the
  // wait of 4 seconds below then allows up to 2 beyond it.
  Pass(PvP1Controller::kLoadTimeout - 2);
  EXPECT_EQ(game.Top(), nullptr);
  ASSERT_TRUE(Wait([&] { return dynamic_cast<shell::ConfirmBox*>(game.Top()) != nullptr; }, 4));
  EXPECT_EQ(dynamic_cast<shell::ConfirmBox*>(game.Top())->messegerText->text, shell::Localize("s_create_match_failed"));
  // The match is called off without ever having run, so the state stays at loading and all 5 free
  // tickets remain.
  EXPECT_EQ(match().stateMatch, StateMatch::Loading);
  EXPECT_EQ(game.profile().FreeTickitPVP1(), 5);
  EXPECT_TRUE(Wait([&] { return !GameInRoom(); }));
  shell::VersionedPrefs prefs(game.engine().prefs());
  EXPECT_EQ(prefs.GetString(PvPConfigController::kCurrentRoomKey), "");
}

TEST_F(DuelSessionHubTest, FailedJoinRetriesTheSameRoomAFewTimesThenPassesItBy) {
  peer->CreateRoom("busy", 50);
  ASSERT_TRUE(Wait([&] { return peer->created; }));
  // Fails a single join, so the retry to the same room succeeds and the game enters as player 2.
  hubClient().FailNextJoin();
  Search(0, 200);
  ASSERT_TRUE(Wait([&] { return GameInRoom(); }));
  EXPECT_EQ(gameClient->currentRoom()->name, "busy") << "the retry went to another room";
  EXPECT_EQ(match().PlayerId, 2);
  session().StopMatchMaking();
  ASSERT_TRUE(Wait([&] { return !GameInRoom(); }));

  // A room that keeps refusing: bounded, then the game opens its own.
  Search(0, 200);
  // The condition runs once per frame and arms the failure anew each time, so each join is
  // refused. Creating a room is not affected, which is how the wait can end.
  ASSERT_TRUE(Wait([&] {
    hubClient().FailNextJoin();
    return GameInRoom();
  }, 15));
  EXPECT_NE(gameClient->currentRoom()->name, "busy");
  EXPECT_EQ(match().PlayerId, 1);
}

TEST_F(DuelSessionHubTest, RoomCreationGivesUpAfterAFewFailures) {
  Search(0, 200);
  // Armed anew on each frame, as with the joins above. The wait ends when the search has stopped
  // while the connection to the service is still up.
  ASSERT_TRUE(Wait([&] {
    hubClient().FailNextCreate();
    return !flags().IsOnMatchMaking && flags().IsConnectToServer;
  }, 10));
  EXPECT_FALSE(GameInRoom());
  auto* box = dynamic_cast<shell::ConfirmBox*>(game.Top());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->messegerText->text, shell::Localize("s_create_match_failed"));
  // No further attempt follows.
  Pass(3);
  EXPECT_FALSE(GameInRoom());
}

TEST_F(DuelSessionHubTest, AFailedLoginDoesNotBlockTheNextConnect) {
  // Logging out first forces a new login, and being offline makes it fail.
  game.run().cloud->Logout();
  game.run().cloud->knobs().SetOffline(true);
  session().ConnectToServer(false);
  // _isTrying marks an attempt in progress. If it stayed set after the failure, the next connect
  // would find an attempt still open.
  ASSERT_TRUE(Wait([&] { return !flags()._isTrying; }, 15)) << "the failed login left the attempt open";
  game.run().cloud->knobs().SetOffline(false);
  session().ConnectToServer(false);
  EXPECT_TRUE(Wait([&] { return flags().IsConnectToServer; }, 15));
}

TEST_P(DuelSessionTest, TheConnectOffersTheBackendTicketAndNeverLogsIt) {
  test_support::LogCapture logs;
  const std::string ticket = backend().sessionTicket();
  // An empty ticket would be found in each log line by find(), so the check below would mean
  // nothing.
  ASSERT_FALSE(ticket.empty());
  Search(0, 200);
  ASSERT_TRUE(Wait([&] { return GameInRoom(); }));
  for (const std::string& line : logs.lines()) EXPECT_EQ(line.find(ticket), std::string::npos) << line;
  // The room knows the game by the player its ticket names.
  EXPECT_EQ(gameClient->localUserId(), backend().playerId());
}

TEST_F(DuelSessionHubTest, AServiceInstalledAfterStartIsTheOneTheSessionUses) {
  // Uses the same hub as the replaced client, so the peer's room can be found through it.
  auto replacement = std::make_unique<realtime::LocalRealtimeClient>(game.engine(), hub);
  replacement->SetAuthenticator(Verifier());
  // Taken before the move, after which `replacement` is null. The old pointer must not be used
  // once the new client is installed.
  gameClient = replacement.get();
  realtime::RealtimeClient::Install(game.engine(), std::move(replacement));
  Pass(0.1);
  peer->CreateRoom("later", 50);
  ASSERT_TRUE(Wait([&] { return peer->created; }));
  Search(0, 200);
  ASSERT_TRUE(Wait([&] { return GameInRoom(); }));
  EXPECT_EQ(gameClient->currentRoom()->name, "later");
  EXPECT_TRUE(Wait([&] { return peer->FromOther("StartLoadRPC") == 1; }));
}

TEST_P(DuelSessionTest, CallsBeforeTheDuelSceneAreHeldAndReplayedInOrder) {
  GameCreatesPeerJoins();
  peer->Call("SyncLvConfigRPC", {ValidMatchData()}, RpcTarget::kOthersBuffered);
  ASSERT_TRUE(Wait([&] { return match().data.has_value(); }));
  EXPECT_FALSE(match().data->listLevelPvPs.empty());
  EXPECT_FALSE(match().data->listLevelPvPs[0].levelConfig.standConfig.empty()) << "levels are read from file";
  // The peer starts and scores while the game is still in the lobby.
  peer->Call("StartGameRPC", {2});
  // The arguments are the sender's player id, its total, and whether it asks for the other side's
  // total in return.
  peer->Call("SyncScoreFullRPC", {2, 40, true});
  Pass(1);
  EXPECT_EQ(flags().IsPlaying, 2) << "the start ran before the duel scene";
  EXPECT_EQ(match().OppScore, 0);
  // The peer asked for a reply, so the absence of one shows that the call is held and not merely
  // left unapplied.
  EXPECT_EQ(peer->FromOther("SyncScoreFullRPC"), 0);

  game.engine().scenes().LoadScene(shell::SceneName::GAME_PLAY_PVP1);
  // Peer first, then the game's own start: 2 to 0, the match runs.
  ASSERT_TRUE(Wait([&] { return match().stateMatch == StateMatch::Running; }));
  EXPECT_EQ(flags().IsPlaying, 0);
  EXPECT_TRUE(flags().IsLoaded);
  // The held total ran with its arguments: the game answered with its own.
  ASSERT_TRUE(Wait([&] { return peer->FromOther("SyncScoreFullRPC") == 1; }));
  // The reply carries id 1, a total of 0, and false, so that it does not ask for another reply in
  // turn.
  EXPECT_EQ(peer->Received("SyncScoreFullRPC").back().args, (std::vector<Value>{1, 0, false}));
  // Its own start came after the peer's and reset both totals.
  EXPECT_EQ(match().OppScore, 0);
  shell::VersionedPrefs prefs(game.engine().prefs());
  EXPECT_EQ(prefs.GetString(PvPConfigController::kCurrentRoomKey), gameClient->currentRoom()->name);
  // The start of the match spends one of the 5 free tickets; a match that never starts leaves them
  // alone.
  EXPECT_EQ(game.profile().FreeTickitPVP1(), 4);
}

TEST_P(DuelSessionTest, GameStartingFirstAlsoEndsAtZeroAndTotalsTravelWhole) {
  PlayToRunning();
  EXPECT_EQ(flags().IsPlaying, 0);
  ScoreMatchUI* bar = PvP1Controller::Instance()->scoreMatchUI();
  // Own steps travel as totals; the room's echo of them changes nothing.
  session().SyncScore(25);
  session().SyncScore(15);
  ASSERT_TRUE(Wait([&] { return peer->FromOther("SyncScoreFullRPC") == 2; }));
  const realtime::RpcMessage last = peer->Received("SyncScoreFullRPC").back();
  EXPECT_EQ(last.args, (std::vector<Value>{1, 40, false}));
  // Time for the echo to come back; if it were added again, the own total would exceed 40.
  Pass(0.5);
  EXPECT_EQ(match().MyScore, 40);
  EXPECT_EQ(match().OppScore, 0);
  EXPECT_EQ(bar->scoreMe, 40);
  // The opponent's total, and a request to answer with ours.
  peer->Call("SyncScoreFullRPC", {2, 30, true});
  ASSERT_TRUE(Wait([&] { return match().OppScore == 30; }));
  EXPECT_EQ(bar->scoreEnemy, 30);
  // The third call is the answer to the request. It repeats the total of 40, though no new points
  // were made.
  ASSERT_TRUE(Wait([&] { return peer->FromOther("SyncScoreFullRPC") == 3; }));
  EXPECT_EQ(peer->Received("SyncScoreFullRPC").back().args, (std::vector<Value>{1, 40, false}));
}

TEST_P(DuelSessionTest, SurrenderIsSentOnceAndLosesTheMatch) {
  shell::UseProfile::Current().SetScorePvP(130);
  PlayToRunning();
  session().Surrender(false);
  session().Surrender(false);
  // Waits for at least one and then checks for exactly one half a second later, so that a second
  // surrender would have time to arrive.
  ASSERT_TRUE(Wait([&] { return peer->FromOther("SurrenderRPC") >= 1; }));
  Pass(0.5);
  EXPECT_EQ(peer->FromOther("SurrenderRPC"), 1);
  EXPECT_EQ(match().lastResult, EndGameType::Lose);
  // The loss costs 8 here: 130 - 8 = 122. A second loss from the repeated surrender would take it
  // lower.
  EXPECT_EQ(game.profile().ScorePvP(), 122);
  ASSERT_TRUE(Wait([&] { return !GameInRoom(); }));
  shell::VersionedPrefs prefs(game.engine().prefs());
  EXPECT_EQ(prefs.GetString(PvPConfigController::kCurrentRoomKey), "") << "a finished match is no abandoned one";
}

TEST_P(DuelSessionTest, TheOpponentsSurrenderIsAWin) {
  PlayToRunning();
  peer->Call("SurrenderRPC", {2}, RpcTarget::kAllBuffered);
  ASSERT_TRUE(Wait([&] { return match().lastResult.has_value(); }));
  EXPECT_EQ(match().lastResult, EndGameType::Win);
  EXPECT_TRUE(match().lastByOtherSurrender);
  EXPECT_EQ(game.profile().ScorePvP(), 25);
  // The winner closes the room; the next search starts clean.
  ASSERT_TRUE(Wait([&] { return !GameInRoom() && peer->disconnected.has_value(); }));
  Search(0, 200);
  ASSERT_TRUE(Wait([&] { return GameInRoom(); }));
  // What the finished match set must be cleared by the new search: no opponent, no match data, and
  // both starts due again.
  EXPECT_FALSE(flags().IsConnectedToMatch);
  EXPECT_TRUE(flags().IsOnMatchMaking);
  EXPECT_EQ(flags().IsPlaying, 2);
  EXPECT_FALSE(match().data.has_value());
}

TEST_P(DuelSessionTest, TheOpponentLeavingWinsOnlyWithMoreThanThreeSecondsLeft) {
  PlayToRunning();
  // With 2.5 seconds left the leave is below the limit, so the clock runs out instead. Neither
  // side has scored, hence the draw.
  match().Timer = 2.5f;
  peer->client().LeaveRoom(true);
  ASSERT_TRUE(Wait([&] { return match().stateMatch == StateMatch::End; }, 5));
  EXPECT_EQ(match().lastResult, EndGameType::Draw) << "the clock ended it, not the leave";
  EXPECT_FALSE(match().lastByOtherSurrender);
}

TEST_P(DuelSessionTest, TheOpponentDroppingIsAWinAndOurDropALoss) {
  PlayToRunning();
  // Drop() cuts the connection without leaving the room first; the game counts it as a surrender
  // all the same.
  peer->client().Drop();
  ASSERT_TRUE(Wait([&] { return match().lastResult.has_value(); }));
  EXPECT_EQ(match().lastResult, EndGameType::Win);
  EXPECT_TRUE(match().lastByOtherSurrender);
}

TEST_P(DuelSessionTest, LosingTheConnectionInPlayIsALoss) {
  shell::UseProfile::Current().SetScorePvP(130);
  PlayToRunning();
  gameClient->Drop();
  ASSERT_TRUE(Wait([&] { return match().lastResult.has_value(); }));
  EXPECT_EQ(match().lastResult, EndGameType::Lose);
  EXPECT_TRUE(match().lastLostConnect);
  // The same 8 points as for a surrender; only lastLostConnect tells the two losses apart.
  EXPECT_EQ(game.profile().ScorePvP(), 122);
}

TEST_P(DuelSessionTest, LeavingARunningMatchIsASurrender) {
  PlayToRunning();
  // Leaving in play must tell the opponent first, so the surrender has to reach the peer although
  // the game is on its way out.
  session().LeaveRoom();
  ASSERT_TRUE(Wait([&] { return peer->FromOther("SurrenderRPC") == 1; }));
  EXPECT_EQ(match().lastResult, EndGameType::Lose);
}

TEST_P(DuelSessionTest, ForgedCallsInAMatchAreRefusedAndTheMatchGoesOn) {
  PlayToRunning();
  // A valid total sets a known value that is not 0, so a refused call that changed or reset it
  // would show.
  peer->Call("SyncScoreFullRPC", {2, 20, false});
  ASSERT_TRUE(Wait([&] { return match().OppScore == 20; }));
  struct Case {
    const char* what;
    std::string method;
    std::vector<Value> args;
    // 2 is the view the session listens on; only the last case names another one.
    int viewId = 2;
  };
  // There are 13 cases and each needs its own reply, so kMaxErrorReplies must be at least 13.
  // Adding cases beyond the cap would make the wait below fail.
  const Case cases[] = {
      {"a total claimed for the game's own id", "SyncScoreFullRPC", {1, 500, false}},
      {"a negative total", "SyncScoreFullRPC", {2, -5, false}},
      {"a total no play reaches", "SyncScoreFullRPC", {2, 5'000'000, false}},
      {"a total as text", "SyncScoreFullRPC", {2, std::string("100"), false}},
      {"a total without its flag", "SyncScoreFullRPC", {2, 100}},
      {"a delta below zero", "SyncScoreRPC", {2, -500}},
      {"a surrender in the game's name", "SurrenderRPC", {1}},
      {"a second start", "StartGameRPC", {2}},
      {"a start in the game's name", "StartGameRPC", {1}},
      {"a second copy of the match data", "SyncLvConfigRPC", {std::string("{}")}},
      {"a load start carrying arguments", "StartLoadRPC", {1}},
      {"an unknown call", "GiveMeTheWinRPC", {2}},
      {"another network view", "SurrenderRPC", {2}, 7},
  };
  const int playing = flags().IsPlaying;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the call, so that the wait is ended by this case's reply and not by an earlier
    // one.
    const int before = ErrorReplies();
    peer->Call(c.method, c.args, RpcTarget::kAllBufferedViaServer, c.viewId);
    ASSERT_TRUE(Wait([&] { return ErrorReplies() > before; }, 2)) << "no error reply";
    EXPECT_EQ(match().OppScore, 20);
    EXPECT_EQ(match().stateMatch, StateMatch::Running);
    EXPECT_EQ(flags().IsPlaying, playing);
    EXPECT_FALSE(match().lastResult.has_value());
  }
  // A flood gets no more replies than the cap, and a good call still counts.
  for (int i = 0; i < DuelSessionController::kMaxErrorReplies; ++i) peer->Call("GiveMeTheWinRPC", {});
  peer->Call("SyncScoreFullRPC", {2, 35, false});
  ASSERT_TRUE(Wait([&] { return match().OppScore == 35; }));
  ASSERT_TRUE(Wait([&] { return ErrorReplies() >= DuelSessionController::kMaxErrorReplies; }, 2));
  // Leaves time for surplus replies to arrive before the count is held against the cap.
  Pass(0.5);
  EXPECT_EQ(ErrorReplies(), DuelSessionController::kMaxErrorReplies);
}

TEST_P(DuelSessionTest, MatchDataIsTakenOnlyWhenItHoldsDuelLevelsAndALadderTime) {
  GameCreatesPeerJoins();
  engine::Json good = engine::Json::parse(ValidMatchData());
  // Copies the valid data and changes one key, so each case has a single fault and none carries
  // over into the next.
  auto with = [&](const char* key, engine::Json value) {
    engine::Json j = good;
    j[key] = std::move(value);
    return j.dump();
  };
  engine::Json outside = good;
  // Changed in place because the level sits inside the list, where with() does not reach.
  outside["listLevelPvPs"][0]["level"] = 0;
  engine::Json textLevel = good;
  textLevel["listLevelPvPs"][0]["level"] = "7";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "{\"listLevelPvPs\": ["},
      {"a level outside the duel ranges", outside.dump()},
      {"a level id as text", textLevel.dump()},
      {"a match length the ladder has not", with("timeBattle", 100000)},
      {"a match length not whole", with("timeBattle", 120.5)},
      {"no waves", with("listLevelPvPs", engine::Json::array())},
  };
  for (const auto& [what, json] : cases) {
    SCOPED_TRACE(what);
    const int before = ErrorReplies();
    peer->Call("SyncLvConfigRPC", {json}, RpcTarget::kOthersBuffered);
    // Waiting for the reply matters: without it the empty data below could just mean that the call
    // had not arrived yet.
    ASSERT_TRUE(Wait([&] { return ErrorReplies() > before; }, 2)) << "no error reply";
    EXPECT_FALSE(match().data.has_value());
  }
  // The untouched data is still accepted after all the refusals, so a bad message neither ends the
  // session nor closes the way for a good one.
  peer->Call("SyncLvConfigRPC", {good.dump()}, RpcTarget::kOthersBuffered);
  EXPECT_TRUE(Wait([&] { return match().data.has_value(); }));
  EXPECT_TRUE(flags().IsConnectedToMatch);
}

TEST_P(DuelSessionTest, TheJoinerTakesNoMatchDataFromTheCreator) {
  peer->CreateRoom("creator", 50);
  ASSERT_TRUE(Wait([&] { return peer->created; }));
  Search(0, 200);
  // Here the roles are turned round: the peer opened the room, so the game is player 2 and the
  // side that sends the match data.
  ASSERT_TRUE(Wait([&] { return GameInRoom() && match().PlayerId == 2; }));
  peer->Call("SyncLvConfigRPC", {ValidMatchData()}, RpcTarget::kOthersBuffered);
  ASSERT_TRUE(Wait([&] { return ErrorReplies() == 1; }));
  EXPECT_FALSE(match().data.has_value());
  // Nor does the creator start the load.
  flags().IsConnectedToMatch = false;
  peer->Call("StartLoadRPC", {});
  ASSERT_TRUE(Wait([&] { return ErrorReplies() == 2; }));
  EXPECT_FALSE(flags().IsConnectedToMatch);
}

}  // namespace
}  // namespace pvp

namespace pvp {
namespace {

// On the real duel board: while the other side's start has not arrived, the
// surrender popup's yes is sent to the room and ends the match as a loss,
// with no ticket spent.
TEST_F(DuelSessionHubTest, TheSurrenderPopupsYesWhileLoadingLosesTheMatch) {
  // The real scene takes the place of the bare one from SetUp(), which has no surrender button to
  // tap.
  RegisterDuelScene(game.engine());
  shell::UseProfile::Current().SetScorePvP(130);
  GameCreatesPeerJoins();
  peer->Call("SyncLvConfigRPC", {ValidMatchData()}, RpcTarget::kOthersBuffered);
  ASSERT_TRUE(Wait([&] { return match().data.has_value(); }));
  // The two stores are added up, so a ticket taken from either of them would show.
  const int tickets = game.profile().FreeTickitPVP1() + game.profile().AdsAndIapTickit();
  game.engine().scenes().LoadScene(shell::SceneName::GAME_PLAY_PVP1);
  ASSERT_TRUE(Wait([&] { return peer->FromOther("StartGameRPC") == 1; })) << "the board never announced its start";
  // The peer sends no start in this test, so the match cannot run and the surrender falls into the
  // loading.
  ASSERT_EQ(match().stateMatch, StateMatch::Loading);

  ASSERT_TRUE(game.Tap(PvP1Controller::Instance()->GameplayScene->btnSurrender));
  ASSERT_TRUE(Wait([] { return shell::ConfirmBox::instance() && shell::ConfirmBox::instance()->object().activeInHierarchy(); }));
  Pass(1);
  ASSERT_TRUE(game.Tap(shell::ConfirmBox::instance()->yesBtn));
  // The match goes from loading straight to its end, and the loss must be recorded although it
  // never ran.
  ASSERT_TRUE(Wait([&] { return match().stateMatch == StateMatch::End; }));
  EXPECT_EQ(match().lastResult, EndGameType::Lose);
  EXPECT_TRUE(Wait([&] { return peer->FromOther("SurrenderRPC") == 1; })) << "the opponent was never told";
  EXPECT_EQ(game.profile().FreeTickitPVP1() + game.profile().AdsAndIapTickit(), tickets);
}

}  // namespace
}  // namespace pvp
