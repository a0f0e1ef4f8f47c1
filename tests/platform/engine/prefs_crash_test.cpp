// Kills a writing process at random moments and checks that the store keeps
// every value it reported as saved, and nothing half-written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/engine/storage/prefs.h"
#include "support/killed_child.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 20;
constexpr int kKeysPerBatch = 25;

std::string BatchKey(int index) { return "batch_" + std::to_string(index); }
std::string Label(int sequence) { return "saved batch " + std::to_string(sequence); }
float Ratio(int sequence) { return static_cast<float>(sequence) * 0.25f; }

// Runs in the child until it is killed: batch after batch, each saved and then
// reported through `report`.
[[noreturn]] void WriteUntilKilled(const fs::path& folder, int report) {
  std::unique_ptr<Prefs> store = Prefs::OpenFile(folder);
  for (int sequence = store->GetInt("sequence") + 1; sequence < 1'000'000; ++sequence) {
    for (int i = 0; i < kKeysPerBatch; ++i) store->SetInt(BatchKey(i), sequence);
    store->SetString("label", Label(sequence));
    store->SetFloat("ratio", Ratio(sequence));
    store->SetInt("sequence", sequence);
    store->Save();
    test_support::Report(report, sequence);
  }
  _exit(5);
}

std::string IntegrityOf(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    } else {
      verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return verdict;
}

class PrefsCrashTest : public testing::Test {
 protected:
  test_support::TempFolder temp_{"prefs-crash"};
  const fs::path folder_ = temp_.path();
};

TEST_F(PrefsCrashTest, EveryReportedSaveSurvivesSigkill) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 6000);

  int last_saved = 0;  // the sequence the store held after the previous round
  int reports = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Most rounds kill between saves (after the first one); every fourth
    // may kill the child while it is still opening (and recovering) the store.
    test_support::KilledChild child;
    ASSERT_NO_FATAL_FAILURE(test_support::RunAndKill([&](int report) { WriteUntilKilled(folder_, report); },
                                                     std::chrono::microseconds(delay_us(random)), round % 4 != 3,
                                                     &child));
    const int reported = child.LastOr(last_saved);
    reports += static_cast<int>(child.later.size());

    std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_);
    EXPECT_EQ(IntegrityOf(folder_ / "prefs.db"), "ok");
    for (const auto& entry : fs::directory_iterator(folder_)) {
      EXPECT_THAT(entry.path().filename().string(), testing::Not(testing::HasSubstr("broken")));
    }

    // The batch saved after the last report may or may not have landed, but
    // whole: every key of the store is from one batch.
    const int sequence = store->GetInt("sequence");
    ASSERT_TRUE(sequence == reported || sequence == reported + 1)
        << "store holds " << sequence << ", last report " << reported;
    if (sequence > 0) {
      for (int i = 0; i < kKeysPerBatch; ++i) EXPECT_EQ(store->GetInt(BatchKey(i), -1), sequence) << BatchKey(i);
      EXPECT_EQ(store->GetString("label"), Label(sequence));
      EXPECT_EQ(store->GetFloat("ratio", -1.0f), Ratio(sequence));
    }
    last_saved = sequence;
  }
  // Not a timing check: a run whose children never got to save tested nothing.
  EXPECT_GT(last_saved, 0);
  EXPECT_GT(reports, 0);
}

}  // namespace
}  // namespace engine
