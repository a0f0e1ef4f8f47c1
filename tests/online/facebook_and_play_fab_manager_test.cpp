// The social login and account link as a player meets them: the login
// button, the link, the choice after an identity another account holds, and
// where the profile and both accounts' records end, on the real game with
// its embedded backend and the local social network over it.
#include "online/facebook_and_play_fab_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "online/login_controller.h"
#include "online/player_data.h"
#include "platform/device/identity.h"
#include "platform/engine/data/json.h"
#include "platform/engine/storage/prefs.h"
#include "platform/social/local_social_network.h"
#include "shell/core/event_dispatcher.h"
#include "shell/core/event_id.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_fader.h"
#include "support/failing_cloud_client.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace online {
namespace {

using app::testing::GameRun;
using shell::EventID;
using shell::UseProfile;
using Data = std::map<std::string, std::string>;

constexpr const char* kSocialId = "2001";
constexpr const char* kPicture = "https://pictures.example/Perchline/avatar/Avatar2.png";
constexpr const char* kOtherDevice = "other-device-1";

// Starts from PlayerData's own JSON so the record has its usual fields, then overwrites the
// top-level keys given in changes. A test names just the fields it cares about.
std::string MainText(const engine::Json& changes) {
  engine::Json record = engine::Json::parse(PlayerData().ToJson());
  record.update(changes);
  return record.dump();
}

// One device of a player who has played to level 7, its game started and
// logged in, and a social identity in the backend.
struct Player {
  // Calls from the game pass through the failing client to the embedded one and on to the shared
  // core. Tests use core directly for their own setup and lookups, so those calls are neither
  // listed in client->calls nor hit by an armed failure. The social network gets the same core, so
  // the tokens it hands out are known to the backend that checks them.
  explicit Player(const std::filesystem::path& folder) : run(folder, Played()) {
    auto embedded = std::make_unique<cloud::LocalCloudClient>(run.engine());
    // Taken before the move, which leaves the unique_ptr empty. The raw pointers only borrow: the
    // installed client owns both objects.
    local = embedded.get();
    auto failing = std::make_unique<test_support::FailingCloudClient>(std::move(embedded));
    client = failing.get();
    cloud::CloudClient::Install(run.engine(), std::move(failing));
    run.cloud = local;
    core = local->sharedCore();
    core->AddSocialIdentity({kSocialId, "Social Sam", kPicture});
    social = &social::LocalSocialNetwork::InstallOn(run.engine());
    social->SetBackend(core);
    social->ChooseNextLogin(kSocialId);
  }

  // UseProfile writes into the prefs it is given, so the returned prefs already hold this progress
  // before the game starts. Level 7 is the local progress that later checks look for.
  static std::unique_ptr<engine::Prefs> Played() {
    auto prefs = engine::Prefs::InMemory();
    UseProfile profile(*prefs);
    profile.SetVersionData(50);
    profile.SetNamePlayer("Local");
    profile.SetCurrentLevel(7);
    return prefs;
  }

  // Started, in the gameplay scene, logged in with both records settled.
  bool Start() {
    // Waits for the fade as well as the scene, because a reload asked for during a fade is held
    // back. Despite its name, isSyncingData is waited on until true here: it turns true once the
    // records have been read, and stays false when that read failed.
    run.Start();
    return run.FramesUntil([&] {
      LoginController* login = LoginController::Find();
      return run.scene() == "GamePlay" && !shell::SceneFader::IsFading() && login && LoginController::IsConnected() && !login->isTryLogin() &&
             LoginController::isSyncingData();
    }, 15);
  }
  // The custom id of the account this device logs in with, used to look up its stored record and
  // to compare with linkedId.
  std::string customId() { return device::LoginSecret(run.engine()) + "1"; }

  // Another device's account holding the identity, with a main record.
  std::string ClaimElsewhere(std::optional<int> level) {
    // Makes the account, writes its record if a level is given, then links the identity to it. The
    // record's linkedId is the account's own custom id, so a device that logs in there is not sent
    // on to another account. Returns the player id, which the profile should show after a move.
    cloud::Reply<cloud::LoginResult> login = core->LoginWithCustomId({kOtherDevice, true});
    EXPECT_TRUE(login.ok());
    if (level) {
      cloud::UpdateUserDataRequest write;
      write.data["DATA_NORMAL_PLAYER"] =
          MainText({{"currentLevel", *level}, {"namePlayer", "Elsewhere"}, {"linkedId", kOtherDevice}});
      EXPECT_TRUE(core->UpdateUserData(login.result->sessionTicket, write).ok());
    }
    const std::string token = core->IssueSocialToken(kSocialId);
    EXPECT_TRUE(core->LinkFacebookAccount(login.result->sessionTicket, {token, false}).ok());
    return login.result->playerId;
  }
  // An account by custom id (made when new) holding this main record.
  void Write(const std::string& customId, const engine::Json& changes) {
    // ASSERT_ returns from this helper alone, so the calling test carries on after a failure here.
    // The helpers that return a value use EXPECT_ because ASSERT_ needs a void function.
    cloud::Reply<cloud::LoginResult> login = core->LoginWithCustomId({customId, true});
    ASSERT_TRUE(login.ok());
    cloud::UpdateUserDataRequest write;
    write.data["DATA_NORMAL_PLAYER"] = MainText(changes);
    ASSERT_TRUE(core->UpdateUserData(login.result->sessionTicket, write).ok());
  }
  // An account that only the social login made, with no record.
  std::string ClaimBySocialLoginOnly() {
    // This account has no custom id, unlike the one from ClaimElsewhere, so a device that moves to
    // it has no other id to link to and keeps its own.
    cloud::Reply<cloud::LoginResult> login = core->LoginWithFacebook({core->IssueSocialToken(kSocialId), true});
    EXPECT_TRUE(login.ok());
    return login.ok() ? login.result->playerId : std::string();
  }

  // The stored main record of an account, by custom id.
  engine::Json Stored(const std::string& customId) {
    // The false asks for no new account, so looking up an unknown id does not create it. An
    // unknown account or a missing record both give an empty Json.
    cloud::Reply<cloud::LoginResult> login = core->LoginWithCustomId({customId, false});
    if (!login.ok()) return {};
    cloud::Reply<cloud::GetUserDataResult> data = core->GetUserData(login.result->sessionTicket, {});
    if (!data.ok() || !data.result->data.count("DATA_NORMAL_PLAYER")) return {};
    return engine::Json::parse(data.result->data.at("DATA_NORMAL_PLAYER").value);
  }
  bool StoredHome(const std::string& customId) {
    cloud::Reply<cloud::LoginResult> login = core->LoginWithCustomId({customId, false});
    if (!login.ok()) return false;
    cloud::Reply<cloud::GetUserDataResult> data = core->GetUserData(login.result->sessionTicket, {});
    return data.ok() && data.result->data.count("HOME_DECOR_PLAYER_DATA") > 0;
  }
  // Who holds the identity now.
  std::string Holder() {
    // Logs in through the identity without creating an account, so the player id that comes back
    // is the account it is linked to. Empty when no account holds it.
    cloud::Reply<cloud::LoginResult> login = core->LoginWithFacebook({core->IssueSocialToken(kSocialId), false});
    return login.ok() ? login.result->playerId : std::string();
  }

  // The link's own events, in order (the name and picture have theirs).
  void Listen() {
    // Every call registers another pair of handlers, so after two taps an event is recorded twice.
    // Tests that compare the events list tap once per Player.
    for (EventID id : {EventID::ON_LOGIN_GG_OR_FB_COMPLETE, EventID::UPDATE_NAME_AVATAR}) {
      subscriptions.push_back(shell::EventDispatcher::Instance().RegisterListener(
          id, [this, id](const shell::EventPayload&) { events.push_back(static_cast<int>(id)); }));
    }
  }
  // Listening and marking come before the login, so an event or a reload that follows at once is
  // not missed. Needs a started game, since Find must return a controller.
  void TapLogin() {
    Listen();
    MarkScene();
    LoginController::Find()->Login(TypeLogin::FB);
  }
  // The box object can outlive its showing, so an inactive one counts as no box. Fetch it again
  // after a click instead of keeping the pointer, as the next message may come in another box.
  shell::ConfirmBox* Confirm() {
    shell::ConfirmBox* box = shell::ConfirmBox::instance();
    return box && box->object().activeSelf() ? box : nullptr;
  }
  // A mark in the scene as it is now; gone once the scene is loaded again.
  void MarkScene() { run.engine().CreateObject("SceneMark"); }
  // Tells something only after MarkScene: with no mark placed it is true already.
  bool Reloaded() { return run.app().Find("SceneMark") == nullptr; }
  // Looks the controller up on each call and accepts none, because during a reload there may be no
  // controller for a while.
  bool Settled() {
    LoginController* login = LoginController::Find();
    return login && !login->isTryLogin() && LoginController::isSyncingData();
  }

  // Declared first and so destroyed last, after the subscriptions and the pointers that lead into
  // its engine.
  GameRun run;
  test_support::FailingCloudClient* client = nullptr;
  cloud::LocalCloudClient* local = nullptr;
  std::shared_ptr<cloud::BackendCore> core;
  social::LocalSocialNetwork* social = nullptr;
  std::vector<int> events;
  // Declared after events, so the handlers are gone before the vector they write to.
  std::vector<engine::Subscription> subscriptions;
};

class SocialLinkTest : public ::testing::Test {
 protected:
  // Serves tests that make one Player. Tests that loop over cases make a folder per case, so no
  // saved account or secret carries over.
  test_support::TempFolder folder{"social-link"};
  test_support::LogCapture log;
};


TEST_F(SocialLinkTest, AFreeIdentityLinksToThisAccountAndReloadsWithTheHub) {
  Player p(folder.path());
  ASSERT_TRUE(p.Start());
  // Compared with the holder afterwards: linking a free identity keeps the player in the same
  // account and does not move the device.
  const std::string me = p.local->playerId();
  p.TapLogin();
  ASSERT_TRUE(p.run.FramesUntil([&] { return p.Reloaded(); }, 10))
      << ::testing::PrintToString(p.events);
  // The reload starts another login and sync, so the profile is read only once these have settled.
  ASSERT_TRUE(p.run.FramesUntil([&] { return p.Settled(); }, 10));
  UseProfile profile = UseProfile::Current();
  EXPECT_TRUE(profile.IsLoggedIn());
  EXPECT_EQ(profile.LinkedId(), p.customId());
  EXPECT_EQ(profile.CurrentLevel(), 7);
  EXPECT_EQ(p.Holder(), me);
  EXPECT_EQ(p.social->lastPermissions(), std::vector<std::string>{"public_profile"});
  EXPECT_EQ(p.events, std::vector<int>{static_cast<int>(EventID::ON_LOGIN_GG_OR_FB_COMPLETE)});
  // The name and picture arrive after the reload, into the profile, and the
  // account's pushed record carries the link.
  ASSERT_TRUE(p.run.FramesUntil([] { return UseProfile::Current().AvatarLink() == kPicture; }, 5));
  EXPECT_EQ(UseProfile::Current().NamePlayer(), "Social Sam");

  // A name reply without its name changes nothing and is logged.
  FacebookAndPlayFabManager* manager = FacebookAndPlayFabManager::Find();
  ASSERT_NE(manager, nullptr);
  p.social->knobs().FailNextCall({0, "graph down"});
  manager->GetAvatarLink();
  p.run.Frames(3);
  EXPECT_EQ(UseProfile::Current().AvatarLink(), kPicture);
  EXPECT_EQ(UseProfile::Current().NamePlayer(), "Social Sam");
  // The push comes some time after the reload, hence the polling. isLogin defaults to false while
  // the stored record does not have it yet, and linkedId is read once it is true.
  ASSERT_TRUE(p.run.FramesUntil([&] { return p.Stored(p.customId()).value("isLogin", false); }, 5));
  EXPECT_EQ(p.Stored(p.customId())["linkedId"], p.customId());
}

TEST_F(SocialLinkTest, ALinkThatEndsWhileTheSceneFadesInStillReloadsIt) {
  Player p(folder.path());
  ASSERT_TRUE(p.Start());
  int loads = 0;
  // The handle must stay in scope, since dropping a subscription ends it. It is made after Start,
  // so the first load of the scene is not counted.
  engine::Subscription counting = p.run.engine().scenes().sceneLoaded.Subscribe([&](const std::string&) { ++loads; });
  // Loading the scene by hand is how the test gets into a fade: sceneLoaded is raised while the
  // fade is still running, which the assertion after the wait confirms.
  shell::GameController::Instance()->LoadScene("GamePlay");
  ASSERT_TRUE(p.run.FramesUntil([&] { return loads == 1; }, 2));
  ASSERT_TRUE(shell::SceneFader::IsFading());

  // The link ends on the freshly loaded scene, while its fade still runs.
  p.TapLogin();
  bool endedDuringTheFade = false;
  // The fade is sampled inside the handler, at the moment the link ends. Read after the wait, it
  // could already be over.
  engine::Subscription ended = shell::EventDispatcher::Instance().RegisterListener(
      EventID::ON_LOGIN_GG_OR_FB_COMPLETE,
      [&](const shell::EventPayload&) { endedDuringTheFade = shell::SceneFader::IsFading(); });
  ASSERT_TRUE(p.run.FramesUntil([&] { return UseProfile::Current().IsLoggedIn(); }, 2));
  EXPECT_TRUE(endedDuringTheFade);
  ASSERT_TRUE(p.run.FramesUntil([&] { return p.Reloaded(); }, 5)) << "the link's reload waits for the fade";
  // One load is the test's own and one is the link's reload, so the reload is neither lost nor
  // done twice.
  EXPECT_EQ(loads, 2);
  // One line for the whole wait: a reload held back by the fade does not log on every frame.
  EXPECT_EQ(log.Count("Already Fading"), 1);
}

TEST_F(SocialLinkTest, ACancelledOrFailedSocialLoginAndAMissingTokenChangeNothing) {
  Player p(folder.path());
  ASSERT_TRUE(p.Start());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "cancelled" : "failed");
    // Each knob applies to the next login only, so it is set again before each tap.
    if (i == 0) p.social->CancelNextLogin(); else p.social->FailNextLogin("dialog error");
    p.TapLogin();
    // Leaves time for a reload or a link that should not happen to show itself.
    p.run.Advance(2);
    EXPECT_FALSE(p.Reloaded());
    EXPECT_FALSE(UseProfile::Current().IsLoggedIn());
    // The client lists the calls it receives by name, so this shows that the attempt stopped
    // before the backend was asked to link.
    EXPECT_EQ(p.client->calls.end(), std::find(p.client->calls.begin(), p.client->calls.end(), "LinkFacebookAccount"));
  }
  // The error log names the error and the cancelled flag, never the token
  // the answer carries.
  EXPECT_TRUE(log.Count("Cancelled=True") > 0);
  EXPECT_TRUE(log.Count("dialog error") > 0);

  // Logged in socially but without a token: the overlay waits out its 15 s.
  FacebookAndPlayFabManager* manager = FacebookAndPlayFabManager::Find();
  ASSERT_NE(manager, nullptr);
  // Logging out first takes the token away, so SetLoggedInfo marks the manager as logged on with
  // nothing to link with.
  p.social->LogOut();
  manager->SetLoggedInfo();
  EXPECT_TRUE(manager->IsLoggedOnFacebook);
  // Stays well inside the 15 s, so this checks the state while the overlay is still up.
  p.run.Advance(5);
  EXPECT_FALSE(p.Reloaded());
  EXPECT_FALSE(UseProfile::Current().IsLoggedIn());
}

TEST_F(SocialLinkTest, AnIdentityOfAnotherAccountOffersTheChoiceAndEachSideEndsAsItSays) {
  struct Case {
    const char* what;
    bool server;
    std::optional<int> socialLevel;  // nothing: the social account has no record
  };
  // Both answers are tried against a social account with a record at level 40 and against one with
  // no record at all.
  for (const Case& c : {Case{"server", true, 40}, Case{"local", false, 40}, Case{"server, no record", true, {}},
                        Case{"local, no record", false, {}}}) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder own{"social-choice"};
    Player p(own.path());
    ASSERT_TRUE(p.Start());
    const std::string socialPlayer = c.socialLevel ? p.ClaimElsewhere(c.socialLevel) : p.ClaimBySocialLoginOnly();
    // Taken before the tap, so the checks below refer to the account the device started in.
    const std::string oldCustomId = p.customId();
    p.TapLogin();
    ASSERT_TRUE(p.run.FramesUntil([&] { return p.Confirm() != nullptr; }, 5));
    shell::ConfirmBox* box = p.Confirm();
    // Yes stands for the server side and no for the local one; the click below depends on this
    // pairing.
    EXPECT_EQ(box->textYes->text, shell::LocalizedText("s_server"));
    EXPECT_EQ(box->textNo->text, shell::LocalizedText("s_local"));
    (c.server ? box->yesBtn : box->noBtn)->Click();
    ASSERT_TRUE(p.run.FramesUntil([&] { return p.Reloaded(); }, 15));
    ASSERT_TRUE(p.run.FramesUntil([&] { return p.Settled(); }, 10));

    UseProfile profile = UseProfile::Current();
    EXPECT_TRUE(profile.IsLoggedIn());
    // Either answer moves the device to the social account. The answer decides only whose progress
    // it holds afterwards.
    EXPECT_EQ(profile.PlayFabId(), socialPlayer);
    // With a record, the profile takes over that account's custom id. The account made by social
    // login alone has none, so the device's old id stays as the link.
    const std::string linkedId = c.socialLevel ? kOtherDevice : oldCustomId;
    EXPECT_EQ(profile.LinkedId(), linkedId);
    // Server with a record at 40 gives 40. Local with the same record gives 7, and server with no
    // record also gives 7, because there is nothing to take over and the local progress stays.
    const int expectedLevel = c.server && c.socialLevel ? *c.socialLevel : 7;
    EXPECT_EQ(profile.CurrentLevel(), expectedLevel);
    if (c.socialLevel) {
      // The old account now sends its next login to the social account.
      EXPECT_EQ(p.Stored(oldCustomId)["linkedId"], kOtherDevice);
      // The redirect changes where the old account points and leaves its progress as it was.
      EXPECT_EQ(p.Stored(oldCustomId)["currentLevel"], 7);
      // Polled because the push can land after the sync has settled. For local, the stored 40 has
      // to become 7; for server it is 40 from the start.
      ASSERT_TRUE(p.run.FramesUntil([&] { return p.Stored(kOtherDevice)["currentLevel"] == expectedLevel; }, 5));
      EXPECT_TRUE(p.StoredHome(kOtherDevice)) << "the local home record is pushed over";
    }
    ASSERT_FALSE(p.events.empty());
    if (c.server) {
      EXPECT_EQ(p.events, std::vector<int>{static_cast<int>(EventID::ON_LOGIN_GG_OR_FB_COMPLETE)});
    } else {
      // Posted once the local record is restored, before its push answers;
      // the end of the link only after that push.
      EXPECT_EQ(p.events, (std::vector<int>{static_cast<int>(EventID::UPDATE_NAME_AVATAR),
                                            static_cast<int>(EventID::ON_LOGIN_GG_OR_FB_COMPLETE)}));
    }
  }
}

TEST_F(SocialLinkTest, AFailureAtAnyStepOfAChoiceShowsSyncFailedAndReloadsNothing) {
  struct Case {
    const char* what;
    bool server;
    const char* call;
    int occurrence;
  };
  // Occurrence counts calls of that name from the moment of arming. A server move runs
  // LoginWithFacebook, GetUserData, LoginWithCustomId, UpdateUserData, LoginWithCustomId, so the
  // second custom login is the one into the social account. For local, the first UpdateUserData is
  // the redirect and the second is the forced push. Adding a call to the move shifts these
  // numbers.
  const std::vector<Case> cases = {
      {"server: social login", true, "LoginWithFacebook", 1},
      {"server: the social account's record", true, "GetUserData", 1},
      {"server: back into the old account", true, "LoginWithCustomId", 1},
      {"server: the redirect write", true, "UpdateUserData", 1},
      {"server: into the social account", true, "LoginWithCustomId", 2},
      {"local: social login", false, "LoginWithFacebook", 1},
      {"local: back into the old account", false, "LoginWithCustomId", 1},
      {"local: into the social account", false, "LoginWithCustomId", 2},
      {"local: the forced push", false, "UpdateUserData", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder own{"social-fail"};
    Player p(own.path());
    ASSERT_TRUE(p.Start());
    // The account needs a record here: it supplies the custom id that the redirect points to and
    // that the last login uses.
    p.ClaimElsewhere(40);
    p.TapLogin();
    ASSERT_TRUE(p.run.FramesUntil([&] { return p.Confirm() != nullptr; }, 5));
    shell::ConfirmBox* box = p.Confirm();
    // Clearing and arming wait until the choice is on screen, so the logins and reads of the start
    // are not counted and the printed list holds the move alone.
    p.client->calls.clear();
    p.client->Arm(c.call, c.occurrence);
    (c.server ? box->yesBtn : box->noBtn)->Click();
    // Checks the text as well, because the choice itself is shown in a ConfirmBox and would
    // otherwise pass for the failure message.
    ASSERT_TRUE(p.run.FramesUntil([&] {
      shell::ConfirmBox* shown = p.Confirm();
      return shown && shown->messegerText->text == shell::LocalizedText("s_sync_failed");
    }, 15)) << ::testing::PrintToString(p.client->calls);
    // Confirms that the armed call was reached, so the message comes from the intended step.
    EXPECT_TRUE(p.client->failed);
    // Gives a late reload or completion event time to appear before the checks that there is none.
    p.run.Advance(3);
    EXPECT_FALSE(UseProfile::Current().IsLoggedIn());
    EXPECT_FALSE(p.Reloaded());
    EXPECT_TRUE(std::find(p.events.begin(), p.events.end(), static_cast<int>(EventID::ON_LOGIN_GG_OR_FB_COMPLETE)) ==
                p.events.end());
  }
}

TEST_F(SocialLinkTest, AMoveStepThatEndsInAnotherAccountStopsBeforeItWritesThere) {
  // The device's account points at a third account, and the read at this
  // start fails, so the device has not followed it yet. The move's login
  // back into the device's account follows it and ends in the third one;
  // the redirect meant for the device's account must not land there.
  constexpr const char* kThird = "third-device-1";
  Player p(folder.path());
  const std::string deviceId = p.customId();
  // Both accounts are written before the start. The device's record points to the third account,
  // and the third points to itself, which ends the chain there.
  p.Write(deviceId, {{"currentLevel", 3}, {"namePlayer", "Device"}, {"linkedId", kThird}});
  p.Write(kThird, {{"currentLevel", 90}, {"namePlayer", "Third"}, {"linkedId", kThird}});
  p.client->Arm("GetUserData", 1);
  p.run.Start();
  // Player::Start cannot be used: it waits for isSyncingData, which stays false after the failed
  // read. The rest of its conditions are repeated here.
  ASSERT_TRUE(p.run.FramesUntil([&] {
    LoginController* login = LoginController::Find();
    return p.run.scene() == "GamePlay" && !shell::SceneFader::IsFading() && login && !login->isTryLogin() &&
           LoginController::IsConnected();
  }, 15));
  ASSERT_TRUE(p.client->failed);
  ASSERT_FALSE(LoginController::isSyncingData()) << "the records were never read";

  p.ClaimElsewhere(40);
  p.TapLogin();
  ASSERT_TRUE(p.run.FramesUntil([&] { return p.Confirm() != nullptr; }, 5));
  p.Confirm()->yesBtn->Click();
  // EXPECT_ rather than ASSERT_, so the stored records are still checked when the message does not
  // appear.
  EXPECT_TRUE(p.run.FramesUntil([&] {
    shell::ConfirmBox* shown = p.Confirm();
    return shown && shown->messegerText->text == shell::LocalizedText("s_sync_failed");
  }, 15)) << ::testing::PrintToString(p.client->calls);
  p.run.Advance(2);

  // A misdirected redirect would set the third account's linkedId to the social account's custom
  // id, and a misdirected push would replace its 90. Both fields are checked for that reason.
  EXPECT_EQ(p.Stored(kThird)["currentLevel"], 90) << "the third account keeps its own progress";
  EXPECT_EQ(p.Stored(kThird)["linkedId"], kThird);
  // The device's own record still points to the third account, so the move wrote no redirect there
  // either.
  EXPECT_EQ(p.Stored(deviceId)["linkedId"], kThird);
  EXPECT_EQ(p.Stored(kOtherDevice)["currentLevel"], 40);
  EXPECT_FALSE(UseProfile::Current().IsLoggedIn());
  EXPECT_TRUE(std::find(p.events.begin(), p.events.end(), static_cast<int>(EventID::ON_LOGIN_GG_OR_FB_COMPLETE)) ==
              p.events.end());
}

TEST_F(SocialLinkTest, TheManagersBoardAnswersOnlyOnceLoggedOnAndKeepsNoFriendBoard) {
  Player p(folder.path());
  ASSERT_TRUE(p.Start());
  // Positions count from 0 by falling score, so Ann is 0, Ben 1 and Cid 2.
  p.core->AddPlayers({{"board-a", "Ann", {{"PvPScore", 300}}},
                      {"board-b", "Ben", {{"PvPScore", 200}}},
                      {"board-c", "Cid", {{"PvPScore", 100}}}});
  FacebookAndPlayFabManager* manager = FacebookAndPlayFabManager::Find();
  ASSERT_NE(manager, nullptr);
  std::vector<std::vector<std::string>> answers;
  // Keeps each answer as "position:name" rows, so one comparison covers order, offset and names.
  auto keep = [&](const cloud::GetLeaderboardResult& result) {
    std::vector<std::string> names;
    for (const cloud::PlayerLeaderboardEntry& row : result.leaderboard) {
      names.push_back(std::to_string(row.position) + ":" + row.displayName);
    }
    answers.push_back(names);
  };
  p.client->calls.clear();

  // The game is connected by now, yet this flag is still false: the manager keeps its own,
  // separate from LoginController's state, and GetLeaderboard goes by it.
  ASSERT_FALSE(manager->IsLoggedOnPlayFab);
  manager->GetLeaderboard("PvPScore", false, 10, keep);
  p.run.Frames(3);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(p.client->count("GetLeaderboard"), 0);
  EXPECT_EQ(log.Count("not logged on the backend", engine::Log::Level::kError), 1);

  // Set by hand to open the board without going through a social login.
  manager->IsLoggedOnPlayFab = true;
  manager->GetLeaderboard("PvPScore", true, 10, keep);
  p.run.Frames(3);
  EXPECT_TRUE(answers.empty()) << "friend boards are not served";
  EXPECT_EQ(p.client->count("GetLeaderboard"), 0);

  // Starts at position 1 with at most 2 rows, so Ann is skipped. The rows keep their position on
  // the whole board, 1 and 2, not their place in the page.
  manager->GetLeaderboard("PvPScore", false, 2, keep, 1);
  ASSERT_TRUE(p.run.FramesUntil([&] { return !answers.empty(); }, 3));
  EXPECT_EQ(answers.front(), (std::vector<std::string>{"1:Ben", "2:Cid"}));
  EXPECT_EQ(log.Count("Leaderboard PvPScore Global: 2 rows"), 1);

  // A failed page is logged and answers nothing.
  p.client->Arm("GetLeaderboard", 1);
  // Still one answer afterwards: on a failure the callback is not called, so a caller that waits
  // for it gets no sign of the error.
  manager->GetLeaderboard("PvPScore", false, 2, keep);
  p.run.Frames(3);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(log.Count("Leaderboard PvPScore failed"), 1);
}

}  // namespace
}  // namespace online
