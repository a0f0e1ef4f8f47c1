/*
 * Plays ranges of levels in a private headless engine and gathers what TestJsonLevel finds. For
 * each range it sets the limits, presses the key that starts that kind of run and steps frames
 * until the run ends or the frame bound is reached. One test object serves the ranges in turn, so
 * its findings pile up and are read once at the end, while its count of built levels restarts with
 * each run and is added up here.
 */
#include "devtools/levels/level_validator_run.h"

#include <atomic>
#include <system_error>
#include <unistd.h>

#include "devtools/levels/test_json_level.h"
#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/object.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"

namespace devtools {

namespace {

// A data folder no other run shares, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    // The process id keeps parallel processes apart, and this counter keeps runs within one
    // process apart.
    static std::atomic<int> count{0};
    std::error_code ec;
    path_ = std::filesystem::temp_directory_path(ec) /
            ("perchline-levelcheck-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    std::filesystem::create_directories(path_, ec);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy's destructor would delete the folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Frames a range may take at most: generous beside the per-step bound of
// TestJsonLevel (a stuck step is reported and skipped well before).
int64_t FrameBound(const PlayThroughRange& range, double stepTimeout) {
  const int64_t levels = range.to >= range.from ? range.to - range.from + 1 : 0;
  const double gameSecondsPerLevel = 8 * stepTimeout + 60;
  // With stepTimeout 60 a level gets 8 * 60 + 60 = 540 game seconds. Dividing by the time scale
  // turns them into unscaled seconds, then into steps. The extra level below gives even an empty
  // range some frames.
  return static_cast<int64_t>(gameSecondsPerLevel / TestJsonLevel::kTimeScale * engine::HeadlessApp::kStepsPerSecond) *
         (levels + 1);
}

}  // namespace

ValidatorReport RunPlayThroughs(const ValidatorRun& run) {
  ValidatorReport report;
  // Declared before the app, so it is destroyed after it and the folder outlasts the engine that
  // uses it.
  ScratchFolder scratch;
  engine::HeadlessOptions options;
  options.prefs = engine::Prefs::InMemory();
  options.resourcesDir = run.resourcesDir.string();
  engine::HeadlessApp app(std::move(options));
  engine::Engine& e = app.engine();
  device::LocalDevice& device = device::LocalDevice::InstallOn(e);
  device.SetPersistentDataPath(scratch.path());
  device.SetOnline(false);
  if (run.registerGame) run.registerGame(e);
  const std::string folder = run.levelFolder;
  const double stepTimeout = run.stepTimeout;
  e.scenes().Register(kLevelTestScene, [folder, stepTimeout](engine::Engine& engine) {
    engine.CreateObject("Main Camera");
    engine::Object* holder = engine.CreateObject("TestJsonLevel");
    holder->AddComponentWith<TestJsonLevel>([&](TestJsonLevel& test) {
      test.levelFolder = folder;
      test.stepTimeout = stepTimeout;
      // The static passes run on their own (RunStaticPasses), not per range.
      test.staticPassesOnStart = false;
    });
    // Each level loads the gameplay scene, and the component must survive that to carry its run
    // and findings on.
    holder->DontDestroyOnLoad();
  });
  if (run.prepare) run.prepare(e);
  app.Boot(kLevelTestScene);
  TestJsonLevel* found = app.FindComponent<TestJsonLevel>("TestJsonLevel");
  // A Ref, because a step may remove the component; the loop and the checks after it test for
  // that.
  const engine::Ref<TestJsonLevel> test = found ? found->RefAs<TestJsonLevel>() : engine::Ref<TestJsonLevel>();
  if (!test) {
    report.error = "the test scene did not build";
    return report;
  }
  for (const PlayThroughRange& range : run.ranges) {
    // The limits go in before the key press, since a run copies them when it starts.
    test->startLevelTest = range.from;
    test->endLevelTest = range.to;
    app.PressKey(range.kind == PlayThrough::kPlacement ? engine::Key::kSpace : engine::Key::kQ);
    const int64_t bound = FrameBound(range, run.stepTimeout);
    int64_t frames = 0;
    while (test && test->running() && frames++ < bound) app.Step();
    if (!test) break;
    // Added before the check below, so a range that is cut off still counts the levels it built.
    report.levelsBuilt += test->levelsBuilt();
    if (test->running()) {
      report.error = "the play-through of levels " + std::to_string(range.from) + " to " + std::to_string(range.to) +
                     " did not end";
      // Leaves the remaining ranges out but still hands over the findings so far, together with
      // the error.
      break;
    }
  }
  if (!test) {
    report.error = "the validator was removed during a play-through";
    return report;
  }
  report.findings = test->findings;
  return report;
}

}  // namespace devtools
