/*
 * Loads the title's config record through UserSegmentConfig from a backend that runs in memory.
 * TitleGame builds the engine, device, backend and client in that order; a test then logs in,
 * calls Load and reads the record, the loaded flag and the captured log. A refused or unreadable
 * record leaves the config unloaded, while a loaded one is kept and answers a later call without a
 * request.
 */
#include "online/user_segment_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/local_cloud_client.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "support/log_capture.h"

namespace online {
namespace {

// A game whose embedded backend serves the title's store with `customData`
// as the first item of "ConfigGame"/"Config" (the shipped one without).
struct TitleGame {
  explicit TitleGame(std::optional<std::string> customData = std::nullopt) : app(Options()) {
    device::LocalDevice::InstallOn(app.engine());
    std::string error;
    std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
    EXPECT_TRUE(rules) << error;
    // Changed before Open receives the rules, so a different record needs a new game.
    if (customData) rules->stores.front().items.front().customData = *customData;
    std::shared_ptr<cloud::BackendCore> core = cloud::BackendCore::Open(cloud::BackendCore::kInMemory, *rules, error);
    auto client = std::make_unique<cloud::LocalCloudClient>(app.engine(), core);
    // The engine owns the client after Install; this pointer is for the login and the knobs.
    cloud = client.get();
    cloud::CloudClient::Install(app.engine(), std::move(client));
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  void LogIn() {
    bool in = false;
    cloud->LoginWithCustomId({"device-1", true}, [&](const cloud::LoginResult&) { in = true; }, nullptr);
    app.Step(2);
    EXPECT_TRUE(in);
  }
  // Loads and steps until it answered: 1 done, -1 error, 0 nothing.
  int Load() {
    // Set by either callback. The loop is skipped when the answer came during the call, and gives
    // up after ten steps with 0.
    int answer = 0;
    UserSegmentConfig::LoadPlayFabConfig([&] { answer = 1; }, [&] { answer = -1; });
    for (int i = 0; i < 10 && answer == 0; ++i) app.Step();
    return answer;
  }

  engine::HeadlessApp app;
  cloud::LocalCloudClient* cloud = nullptr;
};

TEST(UserSegmentConfigTest, TheTitleRecordLoadsOnceAndASecondLoadAnswersAtOnce) {
  // Made before the game, so that it is in place through the game's whole life.
  test_support::LogCapture log;
  TitleGame game;
  // Without a login the backend refuses: an error, and the next load asks again.
  EXPECT_EQ(game.Load(), -1);
  EXPECT_FALSE(UserSegmentConfig::isLoadedConfig());
  EXPECT_FALSE(UserSegmentConfig::configPlayFab().has_value());
  EXPECT_TRUE(log.Has("Get PlayFab Config Error: NotLoggedIn"));

  game.LogIn();
  EXPECT_EQ(game.Load(), 1);
  ASSERT_TRUE(UserSegmentConfig::isLoadedConfig());
  const PVP1Config& season = UserSegmentConfig::configPlayFab()->PVP1Config;
  EXPECT_EQ(season.version, 1);
  EXPECT_EQ(season.time_start, "2025-01-01T00:00:00Z");
  EXPECT_EQ(season.timeEndSeason, "2099-12-31T23:59:59Z");
  EXPECT_EQ(season.min_level, 10);
  EXPECT_FALSE(season.clampRewardPvP);
  EXPECT_TRUE(log.Has("PlayFab Config:\n{"));

  // Loaded: the action runs during the call, with no request.
  game.cloud->knobs().SetOffline(true);
  bool done = false;
  // Offline, a request could not succeed, and no step follows: `done` can be true only if the kept
  // record answered during the call.
  UserSegmentConfig::LoadPlayFabConfig([&] { done = true; }, [] { ADD_FAILURE(); });
  EXPECT_TRUE(done);
}

TEST(UserSegmentConfigTest, ATitleRecordThatReadsAsNoRecordIsAFailure) {
  struct Case {
    const char* what;
    std::string customData;
    int answer;
  };
  // One wrong type fails the whole record, as "two" does for the version, but a missing season
  // loads as an empty one.
  const Case cases[] = {
      {"not an object", "[1, 2]", -1},
      {"a member of the wrong type", R"({"PVP1Config": {"version": "two"}})", -1},
      {"a season that is not an object", R"({"PVP1Config": 3})", -1},
      {"no season: an empty one", R"({})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::LogCapture log;
    TitleGame game(c.customData);
    game.LogIn();
    EXPECT_EQ(game.Load(), c.answer);
    EXPECT_EQ(UserSegmentConfig::isLoadedConfig(), c.answer == 1);
    EXPECT_EQ(log.Has("Get PlayFab Config Error: "), c.answer == -1);
  }
}

}  // namespace
}  // namespace online
