// The SDK's host: its main-thread queue and the stop and continue actions of
// the app's life cycle, driven by frames and the app's notices.
#include "services/publisher_sdk/core/vantrel_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/routine.h"
#include "platform/engine/scene/scene_manager.h"
#include "services/publisher_sdk/core/vantrel_host_utils.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"

namespace publisher_sdk {
namespace {

using ::testing::ElementsAre;
using testing::SdkRun;

// Ten actions queued at once need ten frames. The size is checked after each frame, so two actions
// in one frame fail at once, and three extra frames show that none runs again.
TEST(VantrelHost, RunsOneQueuedActionPerFrameInOrder) {
  SdkRun run;
  run.Host();
  run.app.Step();  // the host starts
  std::vector<int> ran;
  // The index is captured by value, because the action runs frames later, when the loop variable
  // is gone.
  for (int i = 0; i < 10; ++i) run.sdk->host().Trigger([&ran, i] { ran.push_back(i); });
  for (int frame = 1; frame <= 10; ++frame) {
    run.app.Step();
    ASSERT_EQ(ran.size(), static_cast<size_t>(frame));
  }
  EXPECT_THAT(ran, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
  run.app.Step(3);
  EXPECT_EQ(ran.size(), 10u);
}

// Each of the three actions uses up a frame, the throwing ones too. The first error reaches its
// failure action, the second has none and is dropped, and the third still runs, so an exception
// does not stall the queue.
TEST(VantrelHost, AThrowingActionGoesToItsFailureActionOrIsDropped) {
  SdkRun run;
  run.Host();
  run.app.Step();
  std::vector<std::string> seen;
  run.sdk->host().Trigger([] { throw std::runtime_error("first"); },
                          [&](std::exception_ptr error) { seen.push_back(VantrelLogUtils::MessageOf(error)); });
  run.sdk->host().Trigger([] { throw std::runtime_error("dropped"); });
  run.sdk->host().Trigger([&] { seen.push_back("third ran"); });
  run.app.Step(3);
  EXPECT_THAT(seen, ElementsAre("first", "third ran"));
}

TEST(VantrelHost, ASecondHostRemovesItselfAndTheFirstSurvivesSceneLoads) {
  SdkRun run;
  engine::Engine& world = run.app.engine();
  world.scenes().Register("A", [](engine::Engine&) {});
  world.scenes().Register("B", [](engine::Engine&) {});
  run.app.Boot("A");
  // The reference is kept to compare addresses later, which tells the first host from any
  // replacement.
  VantrelHostUtils& host = run.Host();
  EXPECT_EQ(host.object().name(), "Vantrel");
  EXPECT_TRUE(run.sdk->host().ApplicationRunning());

  engine::Object* other = world.CreateObject("Vantrel copy");
  other->AddComponent<VantrelHostUtils>();
  run.app.Step();
  // The extra component is gone after one frame, but its object stays, so asking it for the
  // component is still valid.
  EXPECT_EQ(other->GetComponent<VantrelHostUtils>(), nullptr);

  world.scenes().LoadScene("B");
  run.app.Step(2);
  EXPECT_EQ(run.app.activeScene(), "B");
  // Objects of scene A normally go with it; finding the host's object after B has loaded shows
  // that it is kept across loads.
  ASSERT_NE(world.Find("Vantrel"), nullptr);
  EXPECT_EQ(run.sdk->host().instance(), &host);
  EXPECT_EQ(&VantrelHostUtils::Instance(world), &host);

  // Only the live host serves the queue: one action per frame, not two.
  int ran = 0;
  // Two actions are queued on purpose: if the second host still served the queue, one frame would
  // run both and give 2.
  run.sdk->host().Trigger([&] { ++ran; });
  run.sdk->host().Trigger([&] { ++ran; });
  run.app.Step();
  EXPECT_EQ(ran, 1);
}

// Counts once when started and once more in the following frame, so the total tells how far the
// routine has got.
engine::Routine CountTwoFrames(int* steps) {
  ++*steps;
  co_await engine::NextFrame();
  ++*steps;
}

TEST(VantrelHost, ARoutineStartsOnTheHostThroughItsQueue) {
  SdkRun run;
  run.Host();
  run.app.Step();
  int steps = 0;
  // The queue takes a function that makes the routine, not a running one. Nothing has happened
  // right after the call (0); the next frame starts it (1) and the one after resumes it (2).
  run.sdk->host().RunRoutine([&steps] { return CountTwoFrames(&steps); });
  EXPECT_EQ(steps, 0);
  run.app.Step();
  EXPECT_EQ(steps, 1);
  run.app.Step();
  EXPECT_EQ(steps, 2);
}

// The app's notices, as the host gets them.
enum class Notice { kPause, kResume, kFocusLost, kFocusGained, kQuit };

// Calls the host directly, so the order of notices is exactly the one listed and no frame passes
// between them.
void Send(VantrelHost& host, Notice notice) {
  switch (notice) {
    case Notice::kPause: host.ApplicationPause(true); break;
    case Notice::kResume: host.ApplicationPause(false); break;
    case Notice::kFocusLost: host.ApplicationFocus(false); break;
    case Notice::kFocusGained: host.ApplicationFocus(true); break;
    case Notice::kQuit: host.ApplicationQuit(); break;
  }
}

// One row of the life-cycle table: the notices sent, the actions they should cause, and whether
// the host ends up stopped.
struct LifeCase {
  const char* name;
  std::vector<Notice> notices;
  std::vector<std::string> actions;  // what ran, in order
  bool stoppedAfter;
};

class VantrelHostLifeCycle : public ::testing::TestWithParam<LifeCase> {};

// No frame is stepped after the notices, so the actions must run within the calls themselves and
// not through the main-thread queue.
TEST_P(VantrelHostLifeCycle, StopsAndContinuesOncePerChange) {
  const LifeCase& c = GetParam();
  SdkRun run;
  run.Host();
  VantrelHost& host = run.sdk->host();
  std::vector<std::string> ran;
  host.OnGameStop("Recorder", 0, [&] { ran.push_back("stop"); });
  host.OnGameContinue("Recorder", 0, [&] { ran.push_back("continue"); });
  for (Notice notice : c.notices) Send(host, notice);
  EXPECT_EQ(ran, c.actions);
  EXPECT_EQ(host.GameStop(), c.stoppedAfter);
}

// Pause and focus loss share one stopped state. Pause, focus lost, resume, focus gained therefore
// gives one stop and one continue: the second and fourth notices find the state already changed.
// Quit is final, so a later resume leaves the host stopped and a later pause runs nothing.
INSTANTIATE_TEST_SUITE_P(
    Notices, VantrelHostLifeCycle,
    ::testing::Values(
        LifeCase{"PauseThenFocusLossStopsOnce", {Notice::kPause, Notice::kFocusLost}, {"stop"}, true},
        LifeCase{"ResumeThenFocusGainContinuesOnce",
                 {Notice::kPause, Notice::kFocusLost, Notice::kResume, Notice::kFocusGained},
                 {"stop", "continue"},
                 false},
        LifeCase{"EachStopAfterAContinueRunsAgain",
                 {Notice::kFocusLost, Notice::kFocusGained, Notice::kPause, Notice::kResume},
                 {"stop", "continue", "stop", "continue"},
                 false},
        LifeCase{"ResumeWithoutStopDoesNothing", {Notice::kResume, Notice::kFocusGained}, {}, false},
        LifeCase{"QuitStops", {Notice::kQuit}, {"stop"}, true},
        LifeCase{"QuitWhileStoppedStopsNoMore", {Notice::kPause, Notice::kQuit}, {"stop"}, true},
        LifeCase{"NothingContinuesAfterQuit",
                 {Notice::kQuit, Notice::kResume, Notice::kFocusGained, Notice::kPause},
                 {"stop"},
                 true}),
    [](const ::testing::TestParamInfo<LifeCase>& info) { return info.param.name; });

// Quit writes its own line in place of the stop line, which is why the stop line is counted once
// although the host stops twice.
TEST(VantrelHost, StopLinesNameWhatHappened) {
  test_support::LogCapture log;
  SdkRun run;
  run.Host();
  VantrelHost& host = run.sdk->host();
  host.ApplicationPause(true);
  host.ApplicationPause(false);
  host.ApplicationQuit();
  EXPECT_EQ(log.Count("<color=#ecbd77> On Game Stop </color>"), 1);
  EXPECT_EQ(log.Count("<color=#ecbd77> On Game Continue </color>"), 1);
  EXPECT_EQ(log.Count("<color=#ecbd77> On Game Quit </color>"), 1);
  EXPECT_FALSE(host.ApplicationRunning());
}

// Lower priorities run first and equal ones in order of registration, so the list is filled out of
// order here to tell sorting from plain insertion.
TEST(VantrelHost, StopActionsRunByPriorityThenRegistrationOnceEachClass) {
  test_support::LogCapture log;
  SdkRun run;
  run.Host();
  VantrelHost& host = run.sdk->host();
  std::vector<std::string> ran;
  host.OnGameStop("Store", 99, [&] { ran.push_back("Store 99"); });
  host.OnGameStop("Logger", 2, [&] { ran.push_back("Logger 2"); });
  host.OnGameStop("PlayTime", 0, [&] { ran.push_back("PlayTime 0"); });
  host.OnGameStop("Resources", 0, [&] {
    ran.push_back("Resources 0");
    // Thrown in the middle of the run: the error is logged and the actions behind it still run.
    throw std::runtime_error("resources failed");
  });
  host.OnGameStop("Held", 1, [&] {
    ran.push_back("Held 1");
    // Registering while the lists run changes this run nothing.
    host.OnGameStop("Late", 1, [&] { ran.push_back("Late 1"); });
  });
  // A class registers one action for good; its later ones are ignored.
  host.OnGameStop("Logger", 2, [&] { ran.push_back("Logger again"); });
  // A repeated class is ignored even with a different priority; it neither moves the first action
  // to 50 nor adds another.
  host.OnGameStop("PlayTime", 50, [&] { ran.push_back("PlayTime again"); });
  // The continue hook keeps its own list of classes.
  host.OnGameContinue("Logger", 0, [&] { ran.push_back("Logger continue"); });

  // "Late" is registered during this run, so it is missing from the first list.
  host.ApplicationPause(true);
  EXPECT_THAT(ran, ElementsAre("PlayTime 0", "Resources 0", "Held 1", "Logger 2", "Store 99"));
  EXPECT_TRUE(log.Has("resources failed", test_support::LogCapture::Level::kError));

  ran.clear();
  host.ApplicationPause(false);
  // The second stop includes "Late 1": it shares priority 1 with "Held 1" but was registered after
  // it, so it comes between that and "Logger 2".
  host.ApplicationPause(true);
  EXPECT_THAT(ran, ElementsAre("Logger continue", "PlayTime 0", "Resources 0", "Held 1", "Late 1", "Logger 2",
                               "Store 99"));
}

// Goes through the engine's own pause and quit instead of calling the host, which shows that the
// host component passes them on. The quit follows a continue, so it counts as a new stop.
TEST(VantrelHost, TheEnginesPauseAndQuitReachTheHost) {
  SdkRun run;
  run.Host();
  // Lets the host component start before the engine sends its notices.
  run.app.Step();
  std::vector<std::string> ran;
  run.sdk->host().OnGameStop("Recorder", 0, [&] { ran.push_back("stop"); });
  run.sdk->host().OnGameContinue("Recorder", 0, [&] { ran.push_back("continue"); });
  run.app.engine().SetPaused(true);
  run.app.engine().SetPaused(false);
  run.app.engine().Quit();
  EXPECT_THAT(ran, ElementsAre("stop", "continue", "stop"));
  EXPECT_FALSE(run.sdk->host().ApplicationRunning());
}

}  // namespace
}  // namespace publisher_sdk
