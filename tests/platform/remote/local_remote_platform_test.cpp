/*
 * Exercises the local platform from a game's side: the scripted dependency check, push events, the
 * one platform per engine, and what happens to answers when it goes. Calls and raised events don't
 * answer inside the call, so the tests pump frames with Step, PumpUntil or Await before they look.
 * Knobs script latency, failure and loss of network beforehand. The fixture's folder comes before
 * the run, which is built on its path and so must be destroyed first.
 */
#include "platform/remote/local_remote_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/remote/support/remote_fixture.h"
#include "support/temp_folder.h"

namespace remote {
namespace {

using device::testing::PumpUntil;
using test_support::TempFolder;
using testing::RemoteRun;

class LocalRemotePlatformTest : public ::testing::Test {
 protected:
  TempFolder folder{"remote-platform"};
  RemoteRun r{folder.path()};
};

TEST_F(LocalRemotePlatformTest, TheDependencyCheckAnswersTheScriptedStatusOnTheMainThreadWhenAsked) {
  struct Case {
    DependencyStatus status;
    const char* name;
  };
  // The loop compares names exactly, case included, so a changed letter in a status name fails
  // here.
  for (const Case& c : {Case{DependencyStatus::kAvailable, "Available"},
                        Case{DependencyStatus::kUnavailableOther, "UnavailableOther"},
                        Case{DependencyStatus::kUnavailableUpdateRequired, "UnavailableUpdaterequired"}}) {
    SCOPED_TRACE(c.name);
    r.platform.SetDependencyStatus(c.status);
    auto check = r.platform.CheckAndFixDependenciesAsync();
    const auto main = std::this_thread::get_id();
    bool onMain = false;
    // Doubles as the completion flag: it stays empty until the continuation has run, and that ends
    // the pumping below.
    std::optional<DependencyStatus> seen;
    check.ContinueOnMainThread([&](const Task<DependencyStatus>& done) {
      onMain = std::this_thread::get_id() == main;
      seen = done.result();
    });
    ASSERT_TRUE(PumpUntil(r.app, [&] { return seen.has_value(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(*seen, c.status);
    EXPECT_EQ(DependencyStatusName(c.status), c.name);
  }
  // The scripted failure carries a code and a message, and the task's error is the message alone.
  r.platform.knobs().FailNextCall({1, "check failed"});
  auto failed = r.platform.CheckAndFixDependenciesAsync();
  ASSERT_TRUE(r.Await(failed));
  EXPECT_TRUE(failed.isFaulted());
  EXPECT_EQ(failed.error(), "check failed");
}

TEST_F(LocalRemotePlatformTest, PushEventsArriveOnTheMainThreadAfterTheLatencyAndAreLostOffline) {
  std::vector<std::string> tokens;
  std::vector<std::string> messages;
  auto tokenSub = r.platform.messaging().tokenReceived().Subscribe([&](const std::string& t) { tokens.push_back(t); });
  auto messageSub = r.platform.messaging().messageReceived().Subscribe(
      [&](const PushMessage& m) { messages.push_back(m.title + "/" + m.data.at("kind")); });
  LocalMessaging& push = r.platform.localMessaging();

  push.RaiseTokenReceived("token-1");
  // Even with no latency set, the token waits for the next frame and isn't delivered inside the
  // raise.
  EXPECT_TRUE(tokens.empty());
  r.app.Step();
  EXPECT_EQ(tokens, std::vector<std::string>{"token-1"});

  push.knobs().SetLatency(0.5);
  push.RaiseMessageReceived({"sender", "m1", "Hello", "body", {{"kind", "gift"}}});
  // 0.5 s of latency at 60 frames a second is 30 frames: after 29 nothing has come, and one more
  // delivers it.
  r.app.Step(29);
  EXPECT_TRUE(messages.empty());
  r.app.Step();
  EXPECT_EQ(messages, std::vector<std::string>{"Hello/gift"});

  // Two separate causes of loss: the message is raised with the device offline, the token with the
  // device back online but the messaging knob offline. The 60 frames are a full second, twice the
  // latency, so a late event would have shown up.
  r.device.SetOnline(false);
  push.RaiseMessageReceived({"sender", "m2", "Lost", "body", {{"kind", "x"}}});
  push.knobs().SetOffline(true);
  r.device.SetOnline(true);
  push.RaiseTokenReceived("token-2");
  r.app.Step(60);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(tokens.size(), 1u);
}

TEST_F(LocalRemotePlatformTest, OnePlatformPerEngineThatTestsCanReplace) {
  RemotePlatform& installed = RemotePlatform::Of(r.app.engine());
  // Addresses are compared, so this proves one shared object and not two equal ones.
  EXPECT_EQ(&installed, &r.platform);
  EXPECT_EQ(&installed.config(), &r.platform.localConfig());
  LocalRemotePlatform& replacement = LocalRemotePlatform::InstallOn(r.app.engine());
  EXPECT_EQ(&RemotePlatform::Of(r.app.engine()), &replacement);
}

TEST(LocalRemotePlatformLifetime, AnswersPendingWhenThePlatformGoesAreDropped) {
  engine::HeadlessApp app;
  auto& platform = LocalRemotePlatform::InstallOn(app.engine());
  platform.localConfig().knobs().SetLatency(0.1);
  auto fetch = platform.config().FetchAsync(std::chrono::hours(6));
  bool ran = false;
  fetch.ContinueOnMainThread([&](const Task<Done>&) { ran = true; });
  // Installing null takes the platform away while the fetch is still inside its 0.1 s latency. The
  // task handle outlives it and stays unfinished, neither completed nor faulted; the 30 frames
  // that follow run well past the latency.
  RemotePlatform::Install(app.engine(), nullptr);
  app.Step(30);
  EXPECT_FALSE(fetch.isDone());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace remote
