// Kills a writing process at random moments and checks that the store keeps
// every value it reported as saved, and nothing half-written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/prefs.h"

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
    if (write(report, &sequence, sizeof sequence) != static_cast<ssize_t>(sizeof sequence)) _exit(4);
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
  PrefsCrashTest() {
    const char* root = std::getenv("PERCHLINE_TEST_TMP");
    folder_ = (root && *root ? fs::path(root) : fs::temp_directory_path()) /
              ("prefs-crash-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~PrefsCrashTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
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
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      close(pipe_ends[0]);
      WriteUntilKilled(folder_, pipe_ends[1]);
    }
    close(pipe_ends[1]);

    // Most rounds kill between saves; every fourth may kill the child while
    // it is still opening (and recovering) the store.
    int reported = last_saved;
    if (round % 4 != 3) {
      int first = 0;
      ASSERT_EQ(read(pipe_ends[0], &first, sizeof first), static_cast<ssize_t>(sizeof first)) << "child died early";
      reported = first;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    for (int sequence = 0; read(pipe_ends[0], &sequence, sizeof sequence) == static_cast<ssize_t>(sizeof sequence);) {
      reported = sequence;
      ++reports;
    }
    close(pipe_ends[0]);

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
