// The game on perchline-server, as two windows of one machine would play:
// each install logs in to its own account, settles its records there and
// sees the other only through the public part of its record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "backend_server.h"
#include "online/facebook_and_play_fab_manager.h"
#include "online/login_controller.h"
#include "platform/engine/data/json.h"
#include "platform/engine/core/object.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "platform/social/local_social_network.h"
#include "platform/ui/text.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

using online::LoginController;
using shell::UseProfile;

// One perchline-server on a free port, its backend at hand, and a folder
// for the installs that play on it.
class ServerPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    std::optional<cloud::BackendRules> rules =
        cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
    ASSERT_TRUE(rules) << error;
    core = cloud::BackendCore::Open((folder.path() / "server.db").string(), std::move(*rules), error);
    ASSERT_TRUE(core) << error;
    backend = server::BackendServer::Start(core, {}, error);
    ASSERT_TRUE(backend) << error;
  }

  // An install's own data folder.
  std::filesystem::path Install(const char* name) {
    std::filesystem::create_directories(folder.path() / name);
    return folder.path() / name;
  }

  // Started, on the gameplay screen with its login settled.
  static bool Settled(GameRun& run) {
    return run.FramesUntil([&] {
      return run.scene() == "GamePlay" && !shell::SceneFader::IsFading() && LoginController::isSyncingData();
    }, 15);
  }

  // A social login whose identity another account holds: the game offers
  // the choice of which account to keep, and stays logged out meanwhile.
  static void ExpectClaimedByAnotherAccount(GameRun& run, const std::string& holder) {
    EXPECT_NE(UseProfile::Current().PlayFabId(), holder);
    ASSERT_TRUE(run.FramesUntil([] {
      shell::ConfirmBox* box = shell::ConfirmBox::instance();
      return box && box->object().activeSelf();
    }, 10)) << "the identity belongs to the first install's account";
    EXPECT_EQ(shell::ConfirmBox::instance()->textYes->text, shell::LocalizedText("s_server"));
    EXPECT_FALSE(UseProfile::Current().IsLoggedIn());
  }

  test_support::TempFolder folder{"server-play"};
  std::shared_ptr<cloud::BackendCore> core;
  std::unique_ptr<server::BackendServer> backend;
};

TEST_F(ServerPlayTest, TwoInstallsOnOneServerKeepTheirOwnRecordsAndSeeEachOthersName) {
  std::string first;
  {
    auto prefs = engine::Prefs::InMemory();
    UseProfile(*prefs).SetCurrentLevel(7);
    UseProfile(*prefs).SetNamePlayer("Robin");
    GameRun a(Install("a"), std::move(prefs));
    a.UseServer(backend->url());
    a.Start();
    ASSERT_TRUE(a.FramesUntil([] { return LoginController::isSyncingData(); }, 8));
    first = UseProfile::Current().PlayFabId();
    a.Advance(1);
  }
  ASSERT_FALSE(first.empty());

  GameRun b(Install("b"));
  b.UseServer(backend->url());
  b.Start();
  ASSERT_TRUE(b.FramesUntil([] { return LoginController::isSyncingData(); }, 8));
  EXPECT_NE(UseProfile::Current().PlayFabId(), first) << "each install has its own account";
  EXPECT_EQ(UseProfile::Current().CurrentLevel(), 1) << "nothing of the other install's progress came over";

  std::optional<cloud::GetUserDataResult> seen;
  cloud::CloudClient::Of(b.engine())
      .GetUserData({first, {}}, [&](const cloud::GetUserDataResult& result) { seen = result; }, nullptr);
  ASSERT_TRUE(b.FramesUntil([&] { return seen.has_value(); }, 2));
  ASSERT_EQ(seen->data.count("DATA_NORMAL_PLAYER"), 1u);
  EXPECT_EQ(seen->data.count("HOME_DECOR_PLAYER_DATA"), 0u);
  const engine::Json record = engine::Json::parse(seen->data.at("DATA_NORMAL_PLAYER").value);
  // A new account's name gets a digit before its last five characters.
  EXPECT_EQ(record.value("namePlayer", "").substr(1), "Robin");
  EXPECT_FALSE(record.contains("currentLevel"));
  EXPECT_FALSE(record.contains("linkedId")) << "another player never sees the id that logs the account in";
}

// The social network's people live in the server's backend; each install
// logs in through it with a token the server takes.
TEST_F(ServerPlayTest, AnIdentityLinkedByOneInstallIsClaimedForTheOther) {
  ASSERT_TRUE(core->AddSocialIdentity({"3001", "Shared Sam", "https://pictures.example/sam.png"}));

  auto play = [&](const char* name, const std::function<void(GameRun&)>& check) {
    GameRun run(Install(name));
    run.UseServer(backend->url());
    social::LocalSocialNetwork& network = social::LocalSocialNetwork::InstallOn(run.engine());
    network.SetBackend(core);
    network.ChooseNextLogin("3001");
    run.Start();
    ASSERT_TRUE(Settled(run));
    LoginController::Find()->Login(online::TypeLogin::FB);
    check(run);
  };
  std::string linkedTo;
  play("a", [&](GameRun& run) {
    ASSERT_TRUE(run.FramesUntil([] { return UseProfile::Current().IsLoggedIn(); }, 10));
    linkedTo = UseProfile::Current().PlayFabId();
    run.Advance(1);
  });
  ASSERT_FALSE(linkedTo.empty());
  play("b", [&](GameRun& run) { ExpectClaimedByAnotherAccount(run, linkedTo); });
}

// As `perchline --server` runs: the social network the app wires up is never
// handed the server's core, so every login, token and picker list comes over
// HTTP from the server.
TEST_F(ServerPlayTest, TheSocialLoginGoesThroughTheServerAndItsIdentityIsClaimedForTheOther) {
  ASSERT_TRUE(core->AddSocialIdentity({"3001", "Shared Sam", "https://pictures.example/sam.png"}));
  ASSERT_TRUE(core->AddSocialIdentity({"3002", "Other Olly", "https://pictures.example/olly.png"}));

  auto play = [&](const char* name, const std::function<void(social::LocalSocialNetwork&)>& choose,
                  const std::function<void(GameRun&, social::LocalSocialNetwork&)>& check) {
    GameRun run(Install(name));
    run.UseServer(backend->url());
    social::LocalSocialNetwork* network = social::LocalSocialNetwork::Find(run.engine());
    ASSERT_NE(network, nullptr);
    choose(*network);
    run.Start();
    ASSERT_TRUE(Settled(run));
    LoginController::Find()->Login(online::TypeLogin::FB);
    check(run, *network);
  };
  std::vector<std::string> offered;
  std::string linkedTo;
  play(
      "a",
      [&](social::LocalSocialNetwork& network) {
        network.SetPicker([&](const std::vector<cloud::SocialIdentity>& people, auto choose) {
          for (const cloud::SocialIdentity& who : people) offered.push_back(who.name);
          choose(std::string("3001"));
        });
      },
      [&](GameRun& run, social::LocalSocialNetwork& network) {
        ASSERT_TRUE(run.FramesUntil([] { return UseProfile::Current().IsLoggedIn(); }, 10));
        linkedTo = UseProfile::Current().PlayFabId();
        ASSERT_TRUE(network.CurrentAccessToken());
        std::optional<cloud::SocialIdentity> holder = core->SocialIdentityOf(network.CurrentAccessToken()->tokenString);
        ASSERT_TRUE(holder) << "the token is one the server issued";
        EXPECT_EQ(holder->socialId, "3001");
        EXPECT_EQ(network.backend(), nullptr) << "the social network has no backend of its own";
        run.Advance(1);
      });
  EXPECT_EQ(offered, (std::vector<std::string>{"Shared Sam", "Other Olly"}));
  ASSERT_FALSE(linkedTo.empty());
  play(
      "b", [](social::LocalSocialNetwork& network) { network.ChooseNextLogin("3001"); },
      [&](GameRun& run, social::LocalSocialNetwork&) { ExpectClaimedByAnotherAccount(run, linkedTo); });
}

TEST_F(ServerPlayTest, OnAServerTheDuelRoomsAreTheServersAndKnowThePlayerByTheLogin) {
  GameRun game(Install("a"));
  game.UseServer(backend->url());
  game.Start();
  ASSERT_TRUE(game.FramesUntil([] { return LoginController::isSyncingData(); }, 8));
  realtime::RealtimeClient& rooms = realtime::RealtimeClient::Of(game.engine());
  ASSERT_NE(dynamic_cast<realtime::WebSocketRealtimeClient*>(&rooms), nullptr);
  // The id the game offers is not what counts: the login's session is.
  rooms.SetAuthValues({"anyone", ""});
  ASSERT_TRUE(rooms.ConnectUsingSettings());
  ASSERT_TRUE(game.FramesUntil([&] { return rooms.IsConnectedAndReady(); }, 5));
  EXPECT_EQ(rooms.localUserId(), UseProfile::Current().PlayFabId());
  rooms.Disconnect();
  game.Advance(0.1);
}

}  // namespace
}  // namespace app::testing
