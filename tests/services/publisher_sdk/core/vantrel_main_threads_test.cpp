// The SDK's start-up: modules made on the main thread, then started one
// after another by a worker in rising priority, some handed to the main
// thread; and the identity module of the real registry.
#include "services/publisher_sdk/core/vantrel_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/identity.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using test_support::LogCapture;
using testing::SdkRun;

// What the modules did, in order, and on which thread.
struct Journal {
  // Modules write from the main thread and from the worker, so entries is touched only while this
  // is held.
  std::mutex mutex;
  std::vector<std::string> entries;
  // Taken when the Journal is constructed, so a test must create it on its own main thread, or the
  // suffixes in Add would be swapped.
  std::thread::id mainThread = std::this_thread::get_id();

  void Add(const std::string& what, bool withThread) {
    std::lock_guard lock(mutex);
    const bool onMain = std::this_thread::get_id() == mainThread;
    entries.push_back(withThread ? what + (onMain ? " (main)" : " (worker)") : what);
  }
  // Hands back a copy made under the lock, so a matcher can walk it while the worker may still be
  // adding entries.
  std::vector<std::string> Copy() {
    std::lock_guard lock(mutex);
    return entries;
  }
};

// A module whose priority, thread and failure are fixed by its row. It keeps a reference to the
// journal, which must therefore be alive whenever a module is made or started.
class RecordingModule : public IVantrelInit {
 public:
  RecordingModule(Journal& journal, std::string name, int priority, bool mainThread, bool throws)
      : journal_(journal), name_(std::move(name)), priority_(priority), mainThread_(mainThread), throws_(throws) {
    // Uses the member because the parameter of the same meaning has already been moved from.
    journal_.Add("make " + name_, true);
  }
  void Init() override {
    // Written before the throw, so a module that fails still shows in the journal that it was
    // started, and on which thread.
    journal_.Add("init " + name_, true);
    if (throws_) throw std::runtime_error(name_ + " failed to start");
  }
  int GetPriority() override { return priority_; }
  bool InitInMainThread() override { return mainThread_; }

 private:
  Journal& journal_;
  std::string name_;
  int priority_;
  bool mainThread_;
  bool throws_;
};

struct Row {
  const char* name;
  int priority;
  bool mainThread;
  bool throwsOnInit = false;
  bool cannotBeMade = false;
};

// Turns each row into a factory, keeping the table's order. Nothing is made here: a
// RecordingModule appears, and writes its "make" entry, when the SDK calls the factory.
std::vector<ModuleClass> RegistryOf(Journal& journal, const std::vector<Row>& rows) {
  std::vector<ModuleClass> registry;
  for (const Row& row : rows) {
    // The row is copied into the factory because callers may pass a temporary table that is gone
    // by the time the factory runs. The journal is shared by reference so that all modules write
    // to one list.
    registry.push_back(ModuleClass{row.name, [&journal, row](VantrelSdk&) -> std::unique_ptr<IVantrelInit> {
                                     if (row.cannotBeMade) {
                                       // Thrown before a RecordingModule exists, so such a row
                                       // leaves no "make" entry, just the error that the start-up
                                       // logs.
                                       throw std::runtime_error(std::string(row.name) + " is abstract");
                                     }
                                     return std::make_unique<RecordingModule>(journal, row.name, row.priority,
                                                                              row.mainThread, row.throwsOnInit);
                                   }});
  }
  return registry;
}

// The table is deliberately out of order. By priority it becomes paths (-1), store (0), ident
// (30), the ties at 60 in table order (tieA, tieB, tieC, tieD), then late (100).
TEST(VantrelMainThreads, ModulesStartByPriorityTiesInTableOrderOnTheirThread) {
  LogCapture log;
  SdkRun run;
  Journal journal;
  const std::vector<Row> table = {
      {"late", 100, false},
      {"paths", -1, true},
      {"tieA", 60, false},
      {"ident", 30, true},
      {"tieB", 60, true},
      {"tieC", 60, false, /*throwsOnInit=*/true},
      {"abstract", 60, false, false, /*cannotBeMade=*/true},
      {"tieD", 60, false},
      {"store", 0, false},
  };
  VantrelMain& main = run.sdk->main();
  main.Init(RegistryOf(journal, table));
  EXPECT_TRUE(main.InitStarted());
  EXPECT_EQ(main.MainThreadId(), std::this_thread::get_id());
  // The modules marked for the main thread run on this very thread, between those of the worker,
  // so the test has to pump it; merely blocking here would leave them waiting.
  ASSERT_TRUE(run.PumpUntil([&] { return main.InitComplete(); }));

  // Two orders are checked at once: the "make" entries follow the table and are all on the main
  // thread, while the "init" entries follow the priority. tieB runs on the main thread yet keeps
  // its place between tieA and tieC, so the worker waits for it.
  EXPECT_THAT(journal.Copy(),
              ElementsAre("make late (main)", "make paths (main)", "make tieA (main)", "make ident (main)",
                          "make tieB (main)", "make tieC (main)", "make tieD (main)", "make store (main)",
                          "init paths (main)", "init store (worker)", "init ident (main)", "init tieA (worker)",
                          "init tieB (main)", "init tieC (worker)", "init tieD (worker)", "init late (worker)"));
  EXPECT_EQ(log.Count("Sdk Initialize Started"), 1);
  EXPECT_EQ(log.Count("Vantrel Main start initializing"), 1);
  EXPECT_TRUE(log.Has("abstract is abstract", LogCapture::Level::kError));
  EXPECT_TRUE(log.Has("tieC failed to start", LogCapture::Level::kError));
  // The failing module gets an error and no completion line, but tieD and late, which come after
  // it, still start.
  EXPECT_FALSE(log.Has("tieC init complete"));
  EXPECT_TRUE(log.Has("<color=#ecbd77> tieB init complete </color>"));
  EXPECT_TRUE(log.Has("late init complete"));
  EXPECT_EQ(log.Count("Initialize complete"), 1);
  // The keys are -1, 0, 30, 60 and 100. Under 60 are tieA to tieD: tieC counts although its Init
  // threw, while "abstract" was never made and has no instance.
  EXPECT_EQ(main.PriorityToInstances().size(), 5u);
  EXPECT_EQ(main.PriorityToInstances().at(60).size(), 4u);

  // Done once: a second start does nothing.
  main.Init(RegistryOf(journal, table));
  EXPECT_EQ(log.Count("Sdk Initialize Started"), 1);
}

// The worker waits for a module it hands to the main thread. If a throw there kept it from being
// told, "second" would not start and InitComplete would stay false.
TEST(VantrelMainThreads, AThrowingMainThreadModuleStillCompletesTheStart) {
  LogCapture log;
  SdkRun run;
  Journal journal;
  run.sdk->main().Init(RegistryOf(journal, {{"first", 1, true, true}, {"second", 2, false}}));
  ASSERT_TRUE(run.PumpUntil([&] { return run.sdk->main().InitComplete(); }));
  EXPECT_THAT(journal.Copy(), ElementsAre("make first (main)", "make second (main)", "init first (main)",
                                          "init second (worker)"));
  EXPECT_TRUE(log.Has("first failed to start", LogCapture::Level::kError));
}

// A module that reads the store as it is made, as the logger's does.
class StoreReader : public IVantrelInit {
 public:
  // Reads in the constructor, not in Init, so the result depends on what the store holds while
  // modules are being made. A missing key gives -1.
  StoreReader(VantrelSdk& sdk, int* seen) { *seen = sdk.data().GetOrDefault<int>("Session_Count", -1); }
  void Init() override {}
  int GetPriority() override { return 100; }
  bool InitInMainThread() override { return false; }
};

TEST(VantrelMainThreads, ModulesMadeAtStartReadTheStoredFile) {
  test_support::TempFolder folder{"sdk-start"};
  fs::create_directories(folder.path() / "data" / "Sdk");
  // The number is stored as text, and the reader still has to get the int 4 from it.
  std::ofstream(folder.path() / "data" / "Sdk" / "Data.txt") << R"({"Session_Count": "4"})";
  SdkRun run;
  // The app names its data folder after the SDK was first touched, but
  // before the start-up: the store must still come from that folder.
  device::LocalDevice::InstallOn(run.app.engine()).SetPersistentDataPath(folder.path());
  int seen = 0;
  VantrelMain& main = run.sdk->main();
  // Modules are made in table order, so the real registry's first entry is made before the reader
  // looks at the store.
  main.Init({VantrelMain::Registry().front(),
             ModuleClass{"reader", [&](VantrelSdk& sdk) { return std::make_unique<StoreReader>(sdk, &seen); }}});
  // Checked before any pumping, since making happens inside Init on this thread. 0 would mean the
  // reader was not made, -1 that the key was not found.
  EXPECT_EQ(seen, 4);
  ASSERT_TRUE(run.PumpUntil([&] { return main.InitComplete(); }));
}

TEST(VantrelMainThreads, TheIdentityIsReadOnceAndItsIdsAreNeverLogged) {
  // The folder and the two values below outlive the first run's scope, so the later run can open
  // the same files and be compared with it.
  test_support::TempFolder folder{"sdk-identity"};
  std::string deviceId;
  int64_t created = 0;
  {
    LogCapture log;
    SdkRun run{folder.path()};
    VantrelMain::Init(run.app.engine());
    ASSERT_TRUE(run.PumpUntil([&] { return run.sdk->main().InitComplete(); }));
    VantrelInfoUtils& info = run.sdk->info();
    deviceId = device::InstallId(run.app.engine());
    EXPECT_EQ(info.DeviceId(), deviceId);
    EXPECT_EQ(info.GameId(), "com.perchline.game");
    EXPECT_EQ(info.GameName(), "perchline");
    EXPECT_EQ(info.Platform(), "linux");
    EXPECT_EQ(info.AppVersion(), "1.0.0");
    EXPECT_FALSE(info.DeviceName().empty());
    // Until an account id is set, the device id stands in for it.
    EXPECT_EQ(info.AccountID(), deviceId);
    EXPECT_EQ(info.FirstLogInMillis(), run.clock->NowMillis());
    EXPECT_EQ(info.FirstLogInDateTime().time_since_epoch().count(), run.clock->NowMillis());
    created = info.FirstLogInMillis();
    EXPECT_TRUE(log.Has("publisher_sdk::VantrelInfoUtils init complete"));
    EXPECT_TRUE(log.Has("DeviceName: sha256:"));
    EXPECT_TRUE(log.Has("DeviceId: sha256:"));
    EXPECT_TRUE(log.Has("AccountId: sha256:"));
    // The lines above show that a digest is logged; this looks through every captured line for the
    // raw id.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find(deviceId), std::string::npos) << line;

    // Nothing in the game writes the account id; when something does, a
    // worker stores it.
    info.SetAccountID("account-7");
    ASSERT_TRUE(run.PumpUntil([&] { return run.sdk->data().HasKey("VANTREL_SDK_account_id"); }));
    EXPECT_EQ(info.AccountID(), "account-7");
    run.sdk->host().ApplicationQuit();
  }
  // A later run keeps the install's first day.
  SdkRun later{folder.path()};
  // One day in milliseconds, so a first login taken from the clock again would differ from the
  // stored one.
  later.clock->Advance(86'400'000);
  VantrelMain::Init(later.app.engine());
  ASSERT_TRUE(later.PumpUntil([&] { return later.sdk->main().InitComplete(); }));
  EXPECT_EQ(later.sdk->info().FirstLogInMillis(), created);
  EXPECT_EQ(later.sdk->info().DeviceId(), deviceId);
  EXPECT_EQ(later.sdk->info().AccountID(), "account-7");
}

}  // namespace
}  // namespace publisher_sdk
