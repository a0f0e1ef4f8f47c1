// The cost of a profile write: the store's SetInt + Save next to the same
// upsert and commit done straight on SQLite in the same journal and sync
// mode, and a burst of writes closed by one Save.
//
// Files go to PERCHLINE_BENCH_TMP, else the system temp folder: run on the
// disk the game uses, since a commit costs one fsync there.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/storage/prefs.h"
#include "support/bench_folder.h"

namespace {

namespace fs = std::filesystem;

using bench_support::BenchFolder;

// (a) One key written and saved, as the profile does on every change.
void BM_PrefsSetIntSave(benchmark::State& state) {
  BenchFolder folder("store");
  std::unique_ptr<engine::Prefs> store = engine::Prefs::OpenFile(folder.path());
  int value = 0;
  for (auto _ : state) {
    store->SetInt("coins", ++value);
    store->Save();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetIntSave)->Unit(benchmark::kMicrosecond);

// A bare connection with the store's table, journal mode and sync mode.
class RawStore {
 public:
  explicit RawStore(const fs::path& file) {
    ok_ = sqlite3_open(file.c_str(), &db_) == SQLITE_OK &&
          sqlite3_exec(db_,
                       "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                       nullptr, nullptr, nullptr) == SQLITE_OK &&
          sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr) == SQLITE_OK &&
          sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                             &upsert_, nullptr) == SQLITE_OK &&
          sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr) == SQLITE_OK;
  }
  ~RawStore() {
    sqlite3_finalize(begin_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(commit_);
    sqlite3_close(db_);
  }
  RawStore(const RawStore&) = delete;
  RawStore& operator=(const RawStore&) = delete;

  const char* error() const { return ok_ ? nullptr : sqlite3_errmsg(db_); }
  bool Begin() { return Run(begin_); }
  bool Upsert(const std::string& key, int value) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, 0);
    sqlite3_bind_int(upsert_, 3, value);
    return Run(upsert_);
  }
  bool Commit() { return Run(commit_); }

 private:
  bool Run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) ok_ = false;
    return rc == SQLITE_DONE;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  bool ok_ = false;
};

// (b) The floor for (a): the same statements on a bare connection.
void BM_RawSqliteUpsertCommit(benchmark::State& state) {
  BenchFolder folder("raw");
  RawStore raw(folder.path() / "raw.db");
  if (raw.error()) {
    state.SkipWithError(raw.error());
    return;
  }
  const std::string key = "coins";
  int value = 0;
  for (auto _ : state) {
    if (!raw.Begin() || !raw.Upsert(key, ++value) || !raw.Commit()) {
      state.SkipWithError(raw.error());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSqliteUpsertCommit)->Unit(benchmark::kMicrosecond);

constexpr int kBurst = 10'000;

std::vector<std::string> BurstKeys() {
  std::vector<std::string> keys;
  keys.reserve(kBurst);
  for (int i = 0; i < kBurst; ++i) keys.push_back("profile_key_" + std::to_string(i));
  return keys;
}

// (c) A burst of writes (a level end, a cloud download applied) and one Save.
void BM_PrefsTenThousandSetIntThenSave(benchmark::State& state) {
  BenchFolder folder("burst");
  std::unique_ptr<engine::Prefs> store = engine::Prefs::OpenFile(folder.path());
  const std::vector<std::string> keys = BurstKeys();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < kBurst; ++i) store->SetInt(keys[i], round + i);
    store->Save();
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_PrefsTenThousandSetIntThenSave)->Unit(benchmark::kMillisecond);

// The floor for (c), to tell the store's own cost from SQLite's.
void BM_RawSqliteTenThousandUpsertsThenCommit(benchmark::State& state) {
  BenchFolder folder("raw-burst");
  RawStore raw(folder.path() / "raw.db");
  if (raw.error()) {
    state.SkipWithError(raw.error());
    return;
  }
  const std::vector<std::string> keys = BurstKeys();
  int round = 0;
  for (auto _ : state) {
    ++round;
    bool ok = raw.Begin();
    for (int i = 0; ok && i < kBurst; ++i) ok = raw.Upsert(keys[i], round + i);
    if (!ok || !raw.Commit()) {
      state.SkipWithError(raw.error());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_RawSqliteTenThousandUpsertsThenCommit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
