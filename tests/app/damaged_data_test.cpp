// The real start-up on a data folder that something has damaged: bad bytes,
// files of the wrong shape, a folder that cannot be written, a full disk.
// Each start must reach the game, keep every stored value it could read, and
// leave the folder so that a later clean start has every value back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "online/login_controller.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/remote/local_remote_platform.h"
#include "platform/consent/local_consent_information.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/remote_config_controller.h"
#include "support/child_process.h"
#include "support/denied_writes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

namespace fs = std::filesystem;
using shell::UseProfile;

constexpr int kLevel = 12;
constexpr int kCoin = 321;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

bool AnyMovedAside(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".broken-") != std::string::npos) return true;
  }
  return false;
}

struct DamageCase {
  const char* name;
  // Done to the folder after a clean start has saved the player's values.
  std::function<void(const fs::path& folder)> damage;
  // The stored values are still readable at the damaged start (offline, so
  // only the folder can give them).
  bool readable;
  // The damaged start never changes prefs.db (the file is fine; the run
  // could not write).
  bool fileUntouched = false;
  enum class Deny { kNothing, kWrites, kDiskSpace } deny = Deny::kNothing;
  // The damaged start runs online (the override file is read by a fetch).
  bool online = false;
  // The coin row is what was damaged.
  bool coinSpoiled = false;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

void SpoilCoinRow(const fs::path& folder) {
  // The row of an int key holding text, as a tool or a damaged page could
  // leave it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "prefs.db").c_str(), &db), SQLITE_OK);
  const int rc = sqlite3_exec(db, "UPDATE prefs SET value = 'three hundred' WHERE key = 'Coin'", nullptr, nullptr,
                              nullptr);
  const int changed = sqlite3_changes(db);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK);
  ASSERT_EQ(changed, 1);
}

const DamageCase kCases[] = {
    {"GarbageBytes",
     [](const fs::path& folder) { WriteBytes(folder / "prefs.db", std::string(8192, '\x5a')); }, false},
    {"ZeroLength", [](const fs::path& folder) { WriteBytes(folder / "prefs.db", ""); }, false},
    {"ReadOnlyAsAnotherUser", [](const fs::path&) {}, true, true, DamageCase::Deny::kWrites},
    {"DiskFull", [](const fs::path&) {}, true, true, DamageCase::Deny::kDiskSpace},
    {"WrongTypedRow", SpoilCoinRow, true, false, DamageCase::Deny::kNothing, false, true},
    {"WrongTypedStateFile",
     [](const fs::path& folder) {
       WriteBytes(folder / remote::LocalRemoteConfig::kStateFile,
                  R"({"fetch_time_ms":"soon","fetched":{"a":"1"},"fetched_is_active":"yes","active":[],)"
                  R"("active_fetch_time_ms":18446744073709551615,"throttled_end_ms":9223372036854775807,)"
                  R"("last_fetch_status":7,"last_failure_reason":null})");
     },
     true},
    {"OutOfRangeTimesInTheStateFile",
     [](const fs::path& folder) {
       WriteBytes(folder / remote::LocalRemoteConfig::kStateFile,
                  R"({"fetch_time_ms":-9223372036854775807,"active":{"level_start_tut_return":"5"},)"
                  R"("active_fetch_time_ms":1e300,"throttled_end_ms":9223372036854775})");
     },
     true},
    {"WrongTypedConsentFile",
     [](const fs::path& folder) {
       WriteBytes(folder / consent::LocalConsentInformation::kStateFile, R"({"status":3,"accepted":"yes"})");
     },
     true},
    {"DeeplyNestedOverride",
     [](const fs::path& folder) {
       WriteBytes(folder / remote::LocalRemoteConfig::kOverrideFile,
                  "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}");
       // Without a cached fetch the start reads the server's values, file included.
       fs::remove(folder / remote::LocalRemoteConfig::kStateFile);
     },
     true, false, DamageCase::Deny::kNothing, true},
};

class DamagedDataTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  enum Report { kSkipped = -1 };

  // The player's values in the store, then a clean online start that also
  // leaves the cloud a copy of them.
  void SetUp() override {
    {
      std::unique_ptr<engine::Prefs> store = engine::Prefs::OpenFile(folder.path());
      UseProfile profile(*store);
      profile.SetCurrentLevel(kLevel);
      profile.SetCoin(kCoin);
      profile.SetNamePlayer("Robin");
    }
    GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
    run.Start();
    ASSERT_TRUE(run.FramesUntil([&] { return run.scene() == "GamePlay" && online::LoginController::isSyncingData(); }, 8));
    ASSERT_EQ(UseProfile::Current().CurrentLevel(), kLevel);
    // The new account's digit is in the name now.
    name = UseProfile::Current().NamePlayer();
  }

  // The damaged start, in a child so that it may be denied writes: it reports
  // whether it reached the game, then the level, coins and name length read.
  void StartDamaged(const DamageCase& c, test_support::FinishedChild* child) {
    test_support::ReadOnlyFolder* readOnly = nullptr;
    std::unique_ptr<test_support::ReadOnlyFolder> holder;
    if (c.deny == DamageCase::Deny::kWrites) {
      holder = std::make_unique<test_support::ReadOnlyFolder>(folder.path());
      readOnly = holder.get();
    }
    test_support::RunChild(
        [&](int fd) {
          std::string reason;
          const bool denied = c.deny == DamageCase::Deny::kWrites      ? readOnly->EnterInChild(&reason)
                              : c.deny == DamageCase::Deny::kDiskSpace ? test_support::LimitFileSizesInChild(0)
                                                                       : true;
          if (!denied) {
            test_support::Report(fd, kSkipped);
            return;
          }
          GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
          run.device->SetOnline(c.online);
          run.Start();
          // Online, also until the fetch has read the server's values.
          const bool reached = run.FramesUntil(
              [&] { return run.scene() == "GamePlay" && (!c.online || shell::RemoteConfigController::isFetchDone()); },
              6);
          UseProfile profile = UseProfile::Current();
          test_support::Report(fd, reached ? 1 : 0);
          test_support::Report(fd, profile.CurrentLevel());
          test_support::Report(fd, profile.Coin());
          test_support::Report(fd, static_cast<int>(profile.NamePlayer().size()));
        },
        child);
  }

  test_support::TempFolder folder{"damaged"};
  test_support::LogCapture log;
  std::string name;
  device::SettableClock clock{device::DateTime::FromCivil(2025, 3, 14, 10, 0, 0, 0, device::DateTimeKind::kUtc)};
  device::ScopedClock useClock{clock};
};

TEST_P(DamagedDataTest, TheGameStartsKeepsWhatItCanReadAndALaterStartHasEverything) {
  const DamageCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.damage(folder.path()));
  const std::string before = ReadBytes(folder.path() / "prefs.db");

  test_support::FinishedChild child;
  ASSERT_NO_FATAL_FAILURE(StartDamaged(c, &child));
  ASSERT_FALSE(child.reports.empty()) << "the damaged start ended before it reported";
  if (child.reports[0] == kSkipped) GTEST_SKIP() << "the damage cannot be arranged on this machine";
  ASSERT_EQ(child.reports.size(), 4u);
  EXPECT_EQ(child.reports[0], 1) << "the damaged start never reached the game";
  if (c.readable) {
    EXPECT_EQ(child.reports[1], kLevel);
    EXPECT_EQ(child.reports[3], static_cast<int>(name.size()));
    // The spoiled row reads as its default; every other value stays.
    EXPECT_EQ(child.reports[2], c.coinSpoiled ? UseProfile(*engine::Prefs::InMemory()).Coin() : kCoin);
  }
  if (c.fileUntouched) {
    EXPECT_TRUE(ReadBytes(folder.path() / "prefs.db") == before) << "a start that could not write changed prefs.db";
    EXPECT_FALSE(AnyMovedAside(folder.path()));
  }

  // Undamaged again, online: the folder, or for what it lost the cloud, has
  // every value back.
  GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
  run.Start();
  ASSERT_TRUE(run.FramesUntil([&] { return run.scene() == "GamePlay" && online::LoginController::isSyncingData(); }, 8));
  UseProfile profile = UseProfile::Current();
  EXPECT_EQ(profile.CurrentLevel(), kLevel);
  EXPECT_EQ(profile.Coin(), kCoin);
  EXPECT_EQ(profile.NamePlayer(), name);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::testing
