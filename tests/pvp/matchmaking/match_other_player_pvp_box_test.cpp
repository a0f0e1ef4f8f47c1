// The matchmaking popup against a scripted peer on the in-process rooms: as
// creator and as joiner, the opponent's record read from the backend, the
// match rung and its waves, the reveal and the scene change, the back button
// while searching and while matched, and the searches a bad or missing
// record starts again.
#include "pvp/matchmaking/match_other_player_pvp_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/n_connection.h"
#include "online/player_data.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/realtime/local_realtime_client.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "pvp/labels/info_popup_macth.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/session/duel_session_controller.h"
#include "pvp/support/popup_names.h"
#include "pvp/support/scripted_peer.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;
using testing::ScriptedPeer;
using Phase = MatchOtherPlayerPvPBox::Phase;

// Plays matchmaking between the game and scripted peers that share one room hub and one backend.
// SetUp installs the game's room client before the game starts and then waits for the login. A
// test makes an opponent with Peer, opens the popup, lets one side create the room and the other
// join it, and follows the popup's phase to Matched. The opponent's record, the duel state, the
// popup and the session are reached through static accessors, so a test that matches more than
// once must call Reset in between.
class MatchmakingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine& e = game.engine();
    game.AddScene(shell::SceneName::HOME_SCENE_PVP);
    // The duel scene is cut down to a camera and its controller, which is enough for the popup to
    // have a scene to change to.
    e.scenes().Register(std::string(shell::SceneName::GAME_PLAY_PVP1), [](engine::Engine& en) {
      en.CreateObject("Main Camera");
      en.CreateObject("PvP1Controller")->AddComponent<PvP1Controller>();
    });
    hub = realtime::LocalRealtimeClient::MakeHub(e);
    auto own = std::make_unique<realtime::LocalRealtimeClient>(e, hub);
    own->SetAuthenticator(Verifier());
    realtime::RealtimeClient::Install(e, std::move(own));
    gameClient = &realtime::RealtimeClient::Of(e);
    game.Start(12);
    ASSERT_TRUE(game.WaitFor([&] { return cloud::CloudClient::Of(e).isLoggedIn(); }, 10));
    game.profile().SetFreeTickitPVP1(1);
  }

  void TearDown() override { peers.clear(); }

  // Checks a room login against the backend: the ticket must belong to the player it names, so one
  // player's ticket sent with another's id is refused. The lambda keeps the raw cloud pointer and
  // asks for the core at each login, so the cloud client must outlive the logins.
  realtime::LocalRealtimeClient::Authenticator Verifier() {
    cloud::LocalCloudClient* embedded = game.run().cloud;
    return [embedded](const realtime::AuthValues& auth) -> std::optional<std::string> {
      const std::string who = embedded->core()->PlayerOf(auth.token);
      if (who.empty() || who != auth.userId) return std::nullopt;
      return who;
    };
  }

  // A peer with a backend account whose public main record is `record`
  // (none when empty), connected to the rooms.
  ScriptedPeer& Peer(const std::string& customId, const std::string& record) {
    cloud::BackendCore& core = *game.run().cloud->core();
    cloud::LoginWithCustomIdRequest login;
    login.customId = customId;
    cloud::Reply<cloud::LoginResult> reply = core.LoginWithCustomId(login);
    EXPECT_TRUE(reply.ok());
    // Without a record the account exists but its main data is never written, which is how a test
    // gets an opponent with no record. A written record is public because the game reads it from a
    // different account.
    if (!record.empty()) {
      cloud::UpdateUserDataRequest write;
      write.data["DATA_NORMAL_PLAYER"] = record;
      write.permission = cloud::UserDataPermission::kPublic;
      EXPECT_TRUE(core.UpdateUserData(reply.result->sessionTicket, write).ok());
    }
    auto client = std::make_unique<realtime::LocalRealtimeClient>(game.engine(), hub);
    client->SetAuthenticator(Verifier());
    // Peers are held by pointer, so a reference returned earlier stays valid when the vector
    // grows. It dies when Reset or TearDown clears the list.
    peers.push_back(std::make_unique<ScriptedPeer>(std::move(client)));
    ScriptedPeer& peer = *peers.back();
    peer.Connect(reply.result->playerId, reply.result->sessionTicket);
    EXPECT_TRUE(game.WaitFor([&] { return peer.connected; }, 2));
    return peer;
  }

  static std::string Record(int score, const std::string& name = "Rival", int avatar = 1,
                            const std::string& link = "") {
    online::PlayerData data;
    data.scorePVP = score;
    data.namePlayer = name;
    data.idAvatarLocal = avatar;
    data.linkAvatar = link;
    return data.ToJson();
  }

  MatchOtherPlayerPvPBox* Open() {
    MatchOtherPlayerPvPBox* box = MatchOtherPlayerPvPBox::Setup(false, nullptr);
    if (box) box->Show();
    return box;
  }

  bool GameInRoom() { return gameClient->InRoom(); }
  void ExpectNoUnresolved() {
    ASSERT_NE(box(), nullptr);
    // Comparing with an empty list, rather than checking the size, makes a failure print the
    // entries that were found.
    EXPECT_EQ(testing::Unresolved(game.engine(), box()->object()), std::vector<std::string>{});
  }

  // The game searches and opens its room; the peer joins it and starts the
  // load, as a joiner does.
  void PeerJoinsTheGame(ScriptedPeer& peer) {
    // Being master client shows that the game made this room and did not join one. The peer then
    // needs the room's name to get in.
    ASSERT_TRUE(game.WaitFor([&] { return GameInRoom() && gameClient->IsMasterClient(); }, 5)) << "no room made";
    peer.JoinRoom(gameClient->currentRoom()->name);
    ASSERT_TRUE(game.WaitFor([&] { return peer.inRoom; }, 2));
    peer.Call("StartLoadRPC", {});
  }

  // Back to a player in the lobby with no search and nobody else around.
  void Reset() {
    // The popup and the search end first, so that neither takes up another opponent while the room
    // empties. References returned by Peer must not be used after this.
    if (MatchOtherPlayerPvPBox* popup = box()) popup->CloseInBase();
    DuelSessionController::Singleton()->StopMatchMaking();
    ASSERT_TRUE(game.WaitFor([&] { return !GameInRoom(); }, 2));
    peers.clear();
    // The opponent's record and the game mode outlive the popup. Left alone, they would carry over
    // into the next row, where a check for a null record would fail.
    online::NConnection::SetOtherPlayer(nullptr);
    shell::GameController::Instance()->modeGame = shell::ModeGame::Campaign;
    game.Wait(0.6);
  }

  MatchState& match() { return PvP1Controller::State(); }
  MatchOtherPlayerPvPBox* box() { return MatchOtherPlayerPvPBox::instance(); }
  // The popup is looked up again at each poll, so a missing one counts as not there yet instead of
  // being dereferenced.
  bool Reached(Phase phase, double seconds = 5) {
    return game.WaitFor([&] { return box() && box()->phase() == phase; }, seconds);
  }

  FeatureRun game{"matchmaking"};
  std::shared_ptr<realtime::RoomHub> hub;
  realtime::RealtimeClient* gameClient = nullptr;
  std::vector<std::unique_ptr<ScriptedPeer>> peers;
};

// Counts the waves of a match on one rung: the limits of its level ranges add up to one batch, and
// the joiner builds three. Limits of 4 and 6, for instance, give 3 * 10 = 30 waves.
int WavesOf(const RankController& ranks, RankType type) {
  int size = 0;
  for (const StartEndLevel& range : ranks.LevelDataRankOf(type)->lsStartEndlevel) size += range.limit;
  return 3 * size;
}

TEST_F(MatchmakingTest, TheJoinerBuildsThreeBatchesOfTheHigherRungAndTheCreatorWaits) {
  const RankController& ranks = *RankController::Instance();
  struct Row {
    const char* what;
    int own;
    int opponent;
    bool gameJoins;
    int matchScore;  // a score of the rung that sets the match
  };
  // The first two rows swap the same scores, 10 and 1300, so the higher rung has to win from
  // either side. In the last row matchScore is not read, since the game creates the room there.
  const Row rows[] = {
      {"the opponent's rung is higher", 10, 1300, true, 1300},
      {"the own rung is higher", 1300, 10, true, 1300},
      {"equal rungs: the opponent's", 1210, 1250, true, 1250},
      {"the creator builds nothing", 10, 1300, false, 1300},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    game.profile().SetScorePvP(row.own);
    ScriptedPeer& peer = Peer("peer-" + std::to_string(n++), Record(row.opponent));
    // The peer's room must exist before the popup opens, so that the search finds it and joins;
    // otherwise the game would open a room of its own.
    if (row.gameJoins) {
      peer.CreateRoom("room-" + std::to_string(n), row.own);
      ASSERT_TRUE(game.WaitFor([&] { return peer.created; }, 2));
    }
    ASSERT_NE(Open(), nullptr);
    ExpectNoUnresolved();
    if (!row.gameJoins) {
      ASSERT_NO_FATAL_FAILURE(PeerJoinsTheGame(peer));
    }
    ASSERT_TRUE(Reached(Phase::Matched)) << "never matched";
    // The creator of the room plays as 1 and the joiner as 2.
    EXPECT_EQ(match().PlayerId, row.gameJoins ? 2 : 1);
    EXPECT_EQ(match().OppRankScore, row.opponent);
    ASSERT_NE(online::NConnection::otherPlayer(), nullptr);
    EXPECT_EQ(online::NConnection::otherPlayer()->namePlayer, "Rival");
    UIAvatarPlayer& panel = *box()->otherPlayerInfo->avatar;
    EXPECT_EQ(panel.tvName->text, "Rival");
    EXPECT_EQ(panel.frame->sprite, ranks.GetRankData(row.opponent)->frames);
    EXPECT_EQ(shell::GameController::Instance()->modeGame, shell::ModeGame::PvP1);
    if (row.gameJoins) {
      const RankData& rung = *ranks.GetRankData(row.matchScore);
      ASSERT_TRUE(match().data.has_value());
      EXPECT_EQ(match().data->timeBattle, static_cast<float>(rung.toltalTime));
      EXPECT_EQ(static_cast<int>(match().data->listLevelPvPs.size()), WavesOf(ranks, rung.rankType));
      // Only the number of waves and their level ranges are checked, not which levels were picked.
      for (const LevelConfigWithID& wave : match().data->listLevelPvPs) {
        EXPECT_TRUE(ranks.InLevelRanges(rung.rankType, wave.level)) << wave.level;
      }
      ASSERT_TRUE(game.WaitFor([&] { return peer.FromOther("SyncLvConfigRPC") == 1; }, 2)) << "sent to the creator";
    } else {
      // Some time has to pass before the check, so that data built by mistake would have had the
      // chance to appear.
      game.Wait(0.2);
      EXPECT_FALSE(match().data.has_value()) << "the creator takes the joiner's data";
    }
    ASSERT_NO_FATAL_FAILURE(Reset());
  }
}

TEST_F(MatchmakingTest, TheRevealFollowsOneOrTwoSecondsLaterAndTheDuelSceneOneAndAHalfAfterTheBird) {
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    engine::Random::Seed(seed);
    if (engine::Random::Range(1, 3) == 2) break;
  }
  game.profile().SetScorePvP(100);
  ScriptedPeer& peer = Peer("reveal-peer", Record(100));
  ASSERT_NE(Open(), nullptr);
  ASSERT_NO_FATAL_FAILURE(PeerJoinsTheGame(peer));
  ASSERT_TRUE(Reached(Phase::Matched));
  // Either delay is allowed, so it is read from the popup and the waits below are counted from it.
  const int delay = box()->revealDelay();
  EXPECT_TRUE(delay == 1 || delay == 2) << delay;
  InfoPopupMacth& other = *box()->otherPlayerInfo;
  EXPECT_FALSE(other.avatar->object().activeSelf()) << "the opponent shows with his bird";
  // The two waits straddle the reveal. With a delay of 2, the popup is still Matched at 1.9
  // seconds and must be Revealing at 2.1.
  game.Wait(delay - 0.1);
  EXPECT_EQ(box()->phase(), Phase::Matched);
  EXPECT_TRUE(box()->btnBack->object().activeSelf());
  game.Wait(0.2);
  EXPECT_EQ(box()->phase(), Phase::Revealing);
  EXPECT_FALSE(box()->btnBack->object().activeSelf());
  EXPECT_FALSE(box()->tvTime->object().activeSelf());
  EXPECT_FALSE(box()->loadingDecor->activeSelf());
  game.Wait(InfoPopupMacth::kFlySeconds);
  EXPECT_TRUE(other.avatar->object().activeSelf()) << "the bird has landed";
  // The reveal was already about 0.1 seconds old when the wait for the flight began, so this one
  // ends about 0.1 seconds short of the load delay counted from the landing.
  game.Wait(MatchOtherPlayerPvPBox::kLoadDelay - 0.2);
  EXPECT_NE(game.run().scene(), shell::SceneName::GAME_PLAY_PVP1);
  EXPECT_FALSE(box()->wasChange);
  ASSERT_TRUE(game.WaitFor([&] { return game.run().scene() == shell::SceneName::GAME_PLAY_PVP1; }, 1.5));
}

TEST_F(MatchmakingTest, BackLeavesTheSearchButIsRefusedWhileTheRoomIsFull) {
  ScriptedPeer& peer = Peer("back-peer", Record(100));
  MatchOtherPlayerPvPBox* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_NO_FATAL_FAILURE(PeerJoinsTheGame(peer));
  ASSERT_TRUE(Reached(Phase::Matched));
  game.Wait(0.3);
  // Both ways back are tried, the button on screen and the device's back key. With two players in
  // the room neither may close the popup or leave the match.
  ASSERT_TRUE(game.Tap(popup->btnBack));
  game.run().app().PressBack();
  game.Wait(0.3);
  EXPECT_TRUE(popup->object().activeSelf());
  EXPECT_FALSE(popup->wasClose);
  EXPECT_TRUE(GameInRoom()) << "the match goes on";

  ASSERT_NO_FATAL_FAILURE(Reset());
  // Nobody joins this time, so the game is alone in its room and back is allowed.
  popup = Open();
  ASSERT_TRUE(game.WaitFor([&] { return GameInRoom(); }, 5)) << "searching in its own room";
  game.Wait(0.6);
  game.run().app().PressBack();
  // The popup does not have to hide at once after the press, so the flags are read only when it
  // has gone.
  ASSERT_TRUE(game.WaitFor([&] { return !popup->object().activeSelf(); }, 3));
  EXPECT_TRUE(popup->wasClose);
  EXPECT_FALSE(DuelSessionController::State().IsOnMatchMaking);
  ASSERT_TRUE(game.WaitFor([&] { return !GameInRoom(); }, 2)) << "the room went with the search";
}

TEST_F(MatchmakingTest, AMissingUnreadableOrUnfetchedRecordStartsTheSearchAgain) {
  struct Row {
    const char* what;
    std::string record;
    bool failRead;
  };
  // The second record is broken twice over: its brace is never closed and its score is a word. The
  // third is a good record, so only the failed read can spoil that match.
  const Row rows[] = {
      {"no record", "", false},
      {"a record that does not read", "{\"scorePVP\": \"many\"", false},
      {"the read fails", Record(100), true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedPeer& bad = Peer("bad-" + std::to_string(n++), row.record);
    MatchOtherPlayerPvPBox* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(game.WaitFor([&] { return GameInRoom() && gameClient->IsMasterClient(); }, 5));
    bad.JoinRoom(gameClient->currentRoom()->name);
    ASSERT_TRUE(game.WaitFor([&] { return bad.inRoom; }, 2));
    // The failure hits the next backend call, so it is armed right before the peer's call that
    // sets off the read of the record.
    if (row.failRead) game.run().cloud->knobs().FailNextCall({static_cast<int>(cloud::ErrorCode::kConnectionError), ""});
    bad.Call("StartLoadRPC", {});
    // Opening the popup made the first search, so 2 means exactly one restart.
    ASSERT_TRUE(game.WaitFor([&] { return popup->searches() == 2; }, 5)) << "the search never started again";
    EXPECT_EQ(online::NConnection::otherPlayer(), nullptr);
    EXPECT_FALSE(match().data.has_value());
    // The next opponent is taken up by the same popup, in a new room.
    ScriptedPeer& good = Peer("good-" + std::to_string(n), Record(120, "Second"));
    // Both conditions matter: the bad peer is out, and the game is alone in its room. Until then
    // the current room may still be the one being given up, and the good peer would be sent there
    // by name.
    ASSERT_TRUE(game.WaitFor([&] { return !bad.inRoom && GameInRoom() && gameClient->currentRoom()->players.size() == 1; }, 5))
        << "the room with the unreadable opponent was given up";
    ASSERT_NO_FATAL_FAILURE(PeerJoinsTheGame(good));
    ASSERT_TRUE(Reached(Phase::Matched)) << "the popup no longer followed the search";
    EXPECT_EQ(online::NConnection::otherPlayer()->namePlayer, "Second");
    ASSERT_NO_FATAL_FAILURE(Reset());
  }
}

TEST_F(MatchmakingTest, TheOpponentsRecordIsHeldInsideWhatThisGameShows) {
  struct Row {
    const char* what;
    int score;
    std::string name;
    int avatar;
    int shownScore;
    std::string shownName;
    int shownAvatar;
  };
  const RankController& ranks = *RankController::Instance();
  // The bounds come from the rank table, so the expected scores follow the ladder when it changes.
  const int top = ranks.table.lsRanks.back().maxScore;
  // Names are cut to 16 characters, and markup counts like other text: the 11 characters of the
  // colour tag leave room for ABCDE. Control characters are dropped singly, so the escape goes but
  // the [2J after it stays. An unknown avatar becomes 0, not the nearest valid one, as 57 shows.
  const Row rows[] = {
      {"a score above the ladder", 999999, "Ann", 2, top, "Ann", 2},
      {"a score below it", -500, "Bo", 1, ranks.LowestScore(), "Bo", 1},
      {"a long name with markup", 100, "<color=red>ABCDEFGHIJKLMNOPQRST", 1, 100, "<color=red>ABCDE", 1},
      {"control characters", 100, "Ev\x01\x1b[2Jil", 1, 100, "Ev[2Jil", 1},
      {"an avatar the game has not", 100, "Cy", 57, 100, "Cy", 0},
      {"a negative avatar", 100, "Di", -3, 100, "Di", 0},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedPeer& peer = Peer("odd-" + std::to_string(n++), Record(row.score, row.name, row.avatar));
    MatchOtherPlayerPvPBox* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_NO_FATAL_FAILURE(PeerJoinsTheGame(peer));
    ASSERT_TRUE(Reached(Phase::Matched));
    std::shared_ptr<const online::PlayerData> seen = online::NConnection::otherPlayer();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->scorePVP, row.shownScore);
    EXPECT_EQ(seen->namePlayer, row.shownName);
    EXPECT_EQ(seen->idAvatarLocal, row.shownAvatar);
    // The duel state must hold the bounded score as well: 999999 in the record arrives here as the
    // top of the ladder.
    EXPECT_EQ(match().OppRankScore, row.shownScore);
    ui::Text& name = *popup->otherPlayerInfo->avatar->tvName;
    EXPECT_EQ(name.text, row.shownName);
    // With rich text off, a tag in the name shows as plain characters and cannot colour the label.
    EXPECT_FALSE(name.richText);
    ASSERT_NO_FATAL_FAILURE(Reset());
  }
}

}  // namespace
}  // namespace pvp
