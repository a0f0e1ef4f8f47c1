/*
 * Checks the preference stores from the outside: values are written through Prefs, the store is
 * closed, killed or denied its writes, and a new store on the same folder shows what survived. One
 * table of behaviours runs over the memory and SQLite stores alike. The other tests are for the
 * SQLite file alone: crashes, broken files, damaged rows, unwritable places, grouped saves and a
 * full disk. Log captures and the names of files moved aside serve as evidence next to the values.
 * Closing a store also saves it, so tests about unsaved data must end the process instead.
 */
#include "platform/engine/storage/prefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/engine/logging/log.h"
#include "platform/engine/storage/sqlite_prefs.h"
#include "support/child_process.h"
#include "support/denied_writes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;

// A file that does not exist reads as an empty string, which lets callers ask for a "-wal" file
// that may not be there.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a connection of its own, as another program would.
void RunRawSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // Copied before sqlite3_free releases the text. The message is null when the statement succeeds,
  // and a std::string must not be built from null.
  const std::string error = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  // Checked only after the connection is closed, so failing SQL does not leave the file open. A
  // failed ASSERT leaves just this function, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(rc, SQLITE_OK) << error;
}

std::vector<fs::path> BrokenFiles(const fs::path& folder) {
  // regex_match has to cover the whole name, so the "-wal" and "-shm" files moved along with a
  // broken store are not counted as further copies. The optional number at the end tells apart
  // files that carry the same time.
  static const std::regex name(R"(prefs\.db\.broken-\d{8}T\d{6}Z(-\d+)?)");
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
  }
  return found;
}

// Comparing bits tells -0.0f from 0.0f, which == treats as equal, and shows that no rounding took
// place.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// ---------------------------------------------------------------------------
// One behaviour table, run over both stores. The SQLite store is also saved,
// closed and opened again before the check runs a second time.

enum class StoreKind { kMemory, kSqlite };

// One row of the table: act fills an empty store, then check reads it. For SQLite, check runs
// again on a reopened store, so it has to give the same answer twice, and it gets a const Prefs so
// that it cannot write.
struct Behaviour {
  const char* name;
  std::function<void(Prefs&)> act;
  std::function<void(const Prefs&)> check;
};

// Named in test output instead of a dump of the lambdas' bytes.
void PrintTo(const Behaviour& behaviour, std::ostream* out) { *out << behaviour.name; }

// Far longer than one 4096-byte database page, so the value has to be split over several pages and
// joined again.
const std::string kLongText(100'000, 'x');

const Behaviour kBehaviours[] = {
    {"IntRoundTrip",
     [](Prefs& p) {
       p.SetInt("coins", 1250);
       p.SetInt("negative", -7);
       p.SetInt("min", INT_MIN);
       p.SetInt("max", INT_MAX);
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetInt("coins"), 1250);
       // The fallback differs from the stored value, so a lost key cannot pass as a correct read.
       // Many checks below choose their fallbacks this way.
       EXPECT_EQ(p.GetInt("negative", 3), -7);
       EXPECT_EQ(p.GetInt("min"), INT_MIN);
       EXPECT_EQ(p.GetInt("max"), INT_MAX);
       EXPECT_TRUE(p.HasKey("coins"));
     }},
    {"FloatRoundTripIsExact",
     [](Prefs& p) {
       // 0.1f has no exact binary form. SQLite keeps reals as 64-bit doubles, and a float widened
       // to a double and narrowed again comes back bit for bit.
       p.SetFloat("volume", 0.1f);
       p.SetFloat("huge", -3.4e38f);
       p.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
       p.SetFloat("infinite", std::numeric_limits<float>::infinity());
       p.SetFloat("negative_zero", -0.0f);
       // SQLite turns a NaN bound as a real into NULL, so this value is easily lost on its way
       // through the file.
       p.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
     },
     [](const Prefs& p) {
       EXPECT_EQ(Bits(p.GetFloat("volume")), Bits(0.1f));
       EXPECT_EQ(Bits(p.GetFloat("huge")), Bits(-3.4e38f));
       EXPECT_EQ(Bits(p.GetFloat("tiny")), Bits(std::numeric_limits<float>::denorm_min()));
       EXPECT_EQ(p.GetFloat("infinite"), std::numeric_limits<float>::infinity());
       EXPECT_EQ(Bits(p.GetFloat("negative_zero", 1.0f)), Bits(-0.0f));
       // NaN equals nothing, itself included, so it needs isnan. A missing key would give the
       // fallback 1.0 and fail.
       EXPECT_TRUE(std::isnan(p.GetFloat("nan", 1.0f)));
     }},
    {"TextRoundTrip",
     [](Prefs& p) {
       p.SetString("name", "Robin");
       p.SetString("empty", "");
       // A default string_view has a null data pointer, which SQLite would bind as NULL. It must
       // still count as a present, empty text, so the checks use a fallback that is not empty.
       p.SetString("nothing", std::string_view{});
       // The sv suffix keeps all three characters. As a plain C string the value would end at the
       // zero byte and be just "a".
       p.SetString("with_nul", "a\0b"sv);
       p.SetString("json", R"({"list":[1,2],"quote":"it's"})");
       p.SetString("long", kLongText);
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetString("name"), "Robin");
       EXPECT_EQ(p.GetString("empty", "fallback"), "");
       EXPECT_EQ(p.GetString("nothing", "fallback"), "");
       EXPECT_TRUE(p.HasKey("nothing"));
       EXPECT_EQ(p.GetString("with_nul"), "a\0b"s);
       EXPECT_EQ(p.GetString("json"), R"({"list":[1,2],"quote":"it's"})");
       EXPECT_EQ(p.GetString("long"), kLongText);
     }},
    {"UnicodeText",
     [](Prefs& p) {
       p.SetString("greeting", "Chim sẻ 🐦 日本語 مرحبا");
       p.SetInt("ключ🔑", 5);
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetString("greeting"), "Chim sẻ 🐦 日本語 مرحبا");
       EXPECT_EQ(p.GetInt("ключ🔑"), 5);
       // This is the stored key without its last character, so a match on a prefix would be caught
       // here.
       EXPECT_FALSE(p.HasKey("ключ"));
     }},
    {"MissingKeysGiveFallbacks",
     [](Prefs& p) { p.SetInt("present", 1); },
     [](const Prefs& p) {
       EXPECT_FALSE(p.HasKey("absent"));
       EXPECT_EQ(p.GetInt("absent"), 0);
       EXPECT_EQ(p.GetInt("absent", 42), 42);
       EXPECT_EQ(p.GetFloat("absent"), 0.0f);
       EXPECT_EQ(p.GetFloat("absent", 2.5f), 2.5f);
       EXPECT_EQ(p.GetString("absent"), "");
       EXPECT_EQ(p.GetString("absent", "fallback"), "fallback");
     }},
    {"OtherTypeGivesFallback",
     [](Prefs& p) {
       p.SetInt("int", 3);
       p.SetFloat("float", 1.5f);
       p.SetString("text", "12");
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetFloat("int", 9.0f), 9.0f);
       EXPECT_EQ(p.GetString("int", "fb"), "fb");
       EXPECT_EQ(p.GetInt("float", 4), 4);
       EXPECT_EQ(p.GetString("float", "fb"), "fb");
       // The text "12" looks like a number, yet it is not converted: a read of another type gives
       // the fallback and leaves the stored value as it was.
       EXPECT_EQ(p.GetInt("text", -1), -1);
       EXPECT_EQ(p.GetFloat("text", 2.0f), 2.0f);
       EXPECT_EQ(p.GetInt("int"), 3);
       EXPECT_EQ(p.GetFloat("float"), 1.5f);
       EXPECT_EQ(p.GetString("text"), "12");
       EXPECT_TRUE(p.HasKey("int") && p.HasKey("float") && p.HasKey("text"));
     }},
    {"OverwriteReplacesTheType",
     [](Prefs& p) {
       p.SetInt("a", 1);
       p.SetString("a", "one");
       p.SetFloat("b", 1.0f);
       p.SetInt("b", 2);
     },
     [](const Prefs& p) {
       // Each key holds one value of one type, so the int written first no longer shows once the
       // text has replaced it.
       EXPECT_EQ(p.GetInt("a", -1), -1);
       EXPECT_EQ(p.GetString("a"), "one");
       EXPECT_EQ(p.GetInt("b"), 2);
       EXPECT_EQ(p.GetFloat("b", -1.0f), -1.0f);
     }},
    {"LastWriteWins",
     [](Prefs& p) {
       p.SetInt("level", 1);
       p.SetInt("level", 2);
       // Writing the same value again must neither fail nor change the result.
       p.SetInt("level", 2);
       p.SetString("name", "a");
       p.SetString("name", "b");
       p.SetFloat("zero", 0.0f);
       // 0.0f == -0.0f, so a store that skips unchanged writes by comparing with == would drop
       // this one. The signbit check catches that.
       p.SetFloat("zero", -0.0f);
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetInt("level"), 2);
       EXPECT_EQ(p.GetString("name"), "b");
       EXPECT_TRUE(std::signbit(p.GetFloat("zero", 1.0f)));
     }},
    {"DeleteKey",
     [](Prefs& p) {
       p.SetInt("a", 1);
       p.SetFloat("b", 2.0f);
       p.SetString("c", "three");
       p.DeleteKey("b");
       // Deleting a key that was never set has no effect.
       p.DeleteKey("never_set");
     },
     [](const Prefs& p) {
       EXPECT_FALSE(p.HasKey("b"));
       EXPECT_EQ(p.GetFloat("b", 7.0f), 7.0f);
       EXPECT_EQ(p.GetInt("a"), 1);
       EXPECT_EQ(p.GetString("c"), "three");
     }},
    {"DeleteThenSetTheSameValue",
     [](Prefs& p) {
       p.SetInt("a", 1);
       // After the delete, the same value must count as a new write. If the store took it as
       // unchanged, the key would be missing after reopening.
       p.DeleteKey("a");
       p.SetInt("a", 1);
     },
     [](const Prefs& p) { EXPECT_EQ(p.GetInt("a", -1), 1); }},
    {"DeleteAll",
     [](Prefs& p) {
       p.SetInt("a", 1);
       p.SetFloat("b", 2.0f);
       p.SetString("c", "three");
       p.DeleteAll();
     },
     [](const Prefs& p) {
       EXPECT_FALSE(p.HasKey("a"));
       EXPECT_FALSE(p.HasKey("b"));
       EXPECT_FALSE(p.HasKey("c"));
       EXPECT_EQ(p.GetInt("a", 5), 5);
     }},
    {"WritesAfterDeleteAll",
     [](Prefs& p) {
       p.SetInt("a", 1);
       p.SetInt("b", 2);
       p.DeleteAll();
       // Writes made after DeleteAll must outlive it. The order has to hold in the file too, or a
       // later clear would take "a" and "c" with it.
       p.SetString("a", "again");
       p.SetInt("c", 3);
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetString("a"), "again");
       EXPECT_FALSE(p.HasKey("b"));
       EXPECT_EQ(p.GetInt("c"), 3);
     }},
    {"EmptyKey",
     [](Prefs& p) {
       p.SetInt("", 7);
       p.SetInt(" ", 8);
     },
     [](const Prefs& p) {
       EXPECT_TRUE(p.HasKey(""));
       // A view with a null pointer and length 0 is the same key as "".
       EXPECT_TRUE(p.HasKey(std::string_view{}));
       EXPECT_EQ(p.GetInt(std::string_view{}), 7);
       EXPECT_EQ(p.GetInt(" "), 8);
       EXPECT_FALSE(p.HasKey("0"));
     }},
    {"KeysMatchExactly",
     [](Prefs& p) {
       p.SetInt("Key", 1);
       p.SetInt("key", 2);
       p.SetInt("key ", 3);
       // The quotes and the SQL in this key must be stored as plain data. If they ran as a
       // statement, the table and the other three keys would be gone.
       p.SetInt("a'b\"; DROP TABLE prefs;--", 4);
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetInt("Key"), 1);
       EXPECT_EQ(p.GetInt("key"), 2);
       EXPECT_EQ(p.GetInt("key "), 3);
       EXPECT_EQ(p.GetInt("a'b\"; DROP TABLE prefs;--"), 4);
       EXPECT_FALSE(p.HasKey("KEY"));
     }},
    {"ManyKeys",
     [](Prefs& p) {
       for (int i = 0; i < 2000; ++i) p.SetInt("key_" + std::to_string(i), i * 3);
     },
     [](const Prefs& p) {
       // Counts the mismatches so that a broken store prints one failure instead of 2000.
       int wrong = 0;
       for (int i = 0; i < 2000; ++i) wrong += p.GetInt("key_" + std::to_string(i), -1) != i * 3;
       EXPECT_EQ(wrong, 0);
     }},
};

class PrefsBehaviourTest : public testing::TestWithParam<std::tuple<StoreKind, Behaviour>> {
 protected:
  // Each call for SQLite opens the same folder, so a second Open finds what the first one saved. A
  // second memory store would start empty, which is why the test below returns early for it.
  std::unique_ptr<Prefs> Open() {
    return std::get<0>(GetParam()) == StoreKind::kMemory ? Prefs::InMemory() : Prefs::OpenFile(folder_.path());
  }

  test_support::TempFolder folder_{"prefs"};
};

TEST_P(PrefsBehaviourTest, HoldsBeforeAndAfterReopening) {
  const auto& [kind, behaviour] = GetParam();
  std::unique_ptr<Prefs> store = Open();
  behaviour.act(*store);
  {
    SCOPED_TRACE("before saving");
    behaviour.check(*store);
  }
  if (kind == StoreKind::kMemory) return;

  store->Save();
  // The old store has to be closed first. In store = Open() alone, the new store would be opened
  // while the old one still held the file.
  store.reset();
  store = Open();
  SCOPED_TRACE("after reopening");
  behaviour.check(*store);
  EXPECT_THAT(BrokenFiles(folder_.path()), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsBehaviourTest, testing::Combine(testing::Values(StoreKind::kMemory, StoreKind::kSqlite),
                                                 testing::ValuesIn(kBehaviours)),
    [](const testing::TestParamInfo<PrefsBehaviourTest::ParamType>& info) {
      // The names become part of the test name, so each row needs a distinct one made of letters,
      // digits or underscores.
      return std::string(std::get<0>(info.param) == StoreKind::kMemory ? "Memory_" : "Sqlite_") +
             std::get<1>(info.param).name;
    });

// ---------------------------------------------------------------------------
// The SQLite store on its own.

class SqlitePrefsTest : public testing::Test {
 protected:
  fs::path File() const { return folder_.path() / "prefs.db"; }

  test_support::TempFolder folder_{"prefs"};
  test_support::LogCapture errors_{Log::Level::kError};
};

TEST_F(SqlitePrefsTest, OpenFileCreatesTheFolderAndUsesAWriteAheadLog) {
  const fs::path nested = folder_.path() / "data" / "user";
  std::unique_ptr<Prefs> store = Prefs::OpenFile(nested);
  store->SetInt("a", 1);
  store->Save();

  EXPECT_TRUE(fs::is_regular_file(nested / "prefs.db"));
  // Looked for while the store is still open: SQLite normally deletes the write-ahead log when the
  // last connection closes.
  EXPECT_TRUE(fs::exists(nested / "prefs.db-wal"));
  EXPECT_THAT(errors_.lines(), testing::IsEmpty());
}

TEST_F(SqlitePrefsTest, ClosingSavesPendingWrites) {
  std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
  store->SetInt("saved_by_close", 9);
  store->SetString("text", "kept");
  // No Save comes before this, so the values reach the file only if closing the store writes them.
  store.reset();

  store = Prefs::OpenFile(folder_.path());
  EXPECT_EQ(store->GetInt("saved_by_close"), 9);
  EXPECT_EQ(store->GetString("text"), "kept");
}

TEST_F(SqlitePrefsTest, AnEmptyFileIsAFreshStore) {
  // SQLite accepts a file of zero bytes as an empty database. The store therefore starts fresh in
  // place, with a warning rather than an error and no copy moved aside.
  WriteBytes(File(), "");
  test_support::LogCapture warnings(Log::Level::kWarning);
  std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
  EXPECT_EQ(warnings.Count(File().string() + " is empty"), 1);
  store->SetInt("a", 1);
  store.reset();

  EXPECT_EQ(Prefs::OpenFile(folder_.path())->GetInt("a"), 1);
  EXPECT_THAT(BrokenFiles(folder_.path()), testing::IsEmpty());
  EXPECT_THAT(warnings.lines(Log::Level::kError), testing::IsEmpty());
}

// The child opens the store, writes, saves, writes more and dies by SIGKILL
// without closing; the parent then sees only what was saved.
struct CrashCase {
  const char* name;
  std::function<void(Prefs&)> saved;    // followed by Save()
  std::function<void(Prefs&)> unsaved;  // followed by the kill
  std::function<void(const Prefs&)> check;
};

void PrintTo(const CrashCase& crash, std::ostream* out) { *out << crash.name; }

const CrashCase kCrashCases[] = {
    {"UnsavedSetIsLost",
     [](Prefs& p) { p.SetInt("a", 1); },
     [](Prefs& p) {
       p.SetInt("a", 2);
       p.SetString("b", "new");
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetInt("a"), 1);
       EXPECT_FALSE(p.HasKey("b"));
     }},
    {"UnsavedDeleteKeyIsUndone",
     [](Prefs& p) {
       p.SetInt("a", 1);
       p.SetInt("b", 2);
     },
     [](Prefs& p) { p.DeleteKey("a"); },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetInt("a"), 1);
       EXPECT_EQ(p.GetInt("b"), 2);
     }},
    {"UnsavedDeleteAllIsUndone",
     [](Prefs& p) {
       p.SetInt("a", 1);
       p.SetFloat("b", 2.0f);
     },
     [](Prefs& p) { p.DeleteAll(); },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetInt("a"), 1);
       EXPECT_EQ(p.GetFloat("b"), 2.0f);
     }},
    {"SavedDeleteAllHolds",
     [](Prefs& p) {
       p.SetInt("a", 1);
       // Commits "a" first, so the DeleteAll that follows must remove a row already on disk and
       // not just a pending write.
       p.Save();
       p.DeleteAll();
     },
     [](Prefs& p) { p.SetInt("b", 2); },
     [](const Prefs& p) {
       EXPECT_FALSE(p.HasKey("a"));
       EXPECT_FALSE(p.HasKey("b"));
     }},
    {"EachSaveAddsToTheLast",
     [](Prefs& p) {
       p.SetInt("a", 1);
       p.SetString("c", "first");
       // Two saves in a row: the second changes only "a", so "c" must still come from the first.
       p.Save();
       p.SetInt("a", 2);
     },
     [](Prefs& p) {
       p.SetInt("a", 3);
       p.SetString("c", "lost");
     },
     [](const Prefs& p) {
       EXPECT_EQ(p.GetInt("a"), 2);
       EXPECT_EQ(p.GetString("c"), "first");
     }},
};

class SqlitePrefsCrashTest : public testing::TestWithParam<CrashCase> {
 protected:
  test_support::TempFolder folder_{"prefs"};
};

TEST_P(SqlitePrefsCrashTest, KeepsOnlySavedWrites) {
  const CrashCase& crash = GetParam();
  // A real process is needed because the store saves when it is destroyed. Only a death that runs
  // no destructors can show what was on disk beforehand.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Never return into the test framework from here.
    std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
    crash.saved(*store);
    store->Save();
    crash.unsaved(*store);
    // SIGKILL cannot be caught, so neither the store's destructor nor any exit handler gets to
    // save the pending writes.
    kill(getpid(), SIGKILL);
    // Reached only if the signal did not end the process. _exit also skips destructors, and status
    // 3 then fails the WIFSIGNALED check in the parent.
    _exit(3);
  }
  int status = 0;
  // Waiting first makes sure the child and its file locks are gone before the parent opens the
  // same store.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
  crash.check(*store);
  EXPECT_THAT(BrokenFiles(folder_.path()), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlitePrefsCrashTest, testing::ValuesIn(kCrashCases),
                         [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Files that are not a store are moved aside, byte for byte, and a fresh
// store takes their place.

struct BrokenCase {
  const char* name;
  std::function<void(const fs::path& file)> spoil;
  // Set when spoil also leaves "-wal" and "-shm" files, which must then move together with the
  // main file.
  bool has_wal;
};

void PrintTo(const BrokenCase& broken, std::ostream* out) { *out << broken.name; }

void WriteGarbage(const fs::path& file) {
  std::string garbage;
  while (garbage.size() < 8192) garbage += "this is not a database, just a player's bad luck\n";
  WriteBytes(file, garbage);
}

// A real store with enough rows to span many pages.
void WriteStore(const fs::path& file) {
  // The store closes when this function returns, which saves the rows, so the caller can damage
  // the finished file straight away.
  std::unique_ptr<SqlitePrefs> store = SqlitePrefs::Open(file);
  ASSERT_NE(store, nullptr);
  // 3000 rows of about 48 bytes come to roughly 144,000 bytes, well over the 8 pages that
  // OverwrittenPages asks for.
  for (int i = 0; i < 3000; ++i) store->SetString("key_" + std::to_string(i), std::string(40, 'v'));
}

const BrokenCase kBrokenCases[] = {
    {"Garbage", WriteGarbage, false},
    {"GarbageWithJournalFiles",
     [](const fs::path& file) {
       WriteGarbage(file);
       WriteBytes(file.string() + "-wal", "not a write-ahead log either");
       WriteBytes(file.string() + "-shm", std::string(32768, '\x7f'));
     },
     true},
    {"AnotherProgramsDatabase",
     [](const fs::path& file) { RunRawSql(file, "CREATE TABLE scores (name TEXT, points INTEGER)"); }, false},
    {"PrefsTableWithOtherColumns",
     [](const fs::path& file) { RunRawSql(file, "CREATE TABLE prefs (k TEXT PRIMARY KEY, v)"); }, false},
    {"OverwrittenPages",
     [](const fs::path& file) {
       WriteStore(file);
       std::string bytes = ReadBytes(file);
       ASSERT_GT(bytes.size(), 8u * 4096u);
       // Overwrites bytes 8192 to 24575, the third to sixth page. The first page with the file
       // header stays intact, so the file still looks like a database and the damage shows only
       // when those pages are read.
       for (std::size_t i = 2 * 4096; i < 6 * 4096; ++i) bytes[i] = static_cast<char>(i * 7);
       WriteBytes(file, bytes);
     },
     false},
    {"Truncated",
     [](const fs::path& file) {
       WriteStore(file);
       const auto size = fs::file_size(file);
       // Half the size plus 100 bytes is never a whole number of 4096-byte pages, so the file ends
       // inside a page and is shorter than its header says. For example, 163,840 bytes become
       // 82,020.
       fs::resize_file(file, size / 2 + 100);
     },
     false},
};

class SqlitePrefsBrokenFileTest : public testing::TestWithParam<BrokenCase> {
 protected:
  fs::path File() const { return folder_.path() / "prefs.db"; }

  test_support::TempFolder folder_{"prefs"};
  test_support::LogCapture errors_{Log::Level::kError};
};

TEST_P(SqlitePrefsBrokenFileTest, IsMovedAsideAndAFreshStoreStarts) {
  const BrokenCase& broken = GetParam();
  ASSERT_NO_FATAL_FAILURE(broken.spoil(File()));
  // Both files are read before OpenFile, which moves them away and puts a new store under the same
  // name.
  const std::string original = ReadBytes(File());
  const std::string original_wal = ReadBytes(File().string() + "-wal");

  std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
  EXPECT_FALSE(store->HasKey("a"));
  // WriteStore put this key into some of the broken files. Nothing is rescued from them, so the
  // new store must not have it.
  EXPECT_FALSE(store->HasKey("key_1"));

  const std::vector<fs::path> aside = BrokenFiles(folder_.path());
  ASSERT_EQ(aside.size(), 1u);
  // Compared as booleans: a failure would otherwise print whole files.
  EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the moved file differs from the broken one";
  if (broken.has_wal) {
    // The log is compared byte for byte, but the "-shm" file only has to be there.
    EXPECT_TRUE(ReadBytes(aside[0].string() + "-wal") == original_wal);
    EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));
  }
  ASSERT_EQ(errors_.lines().size(), 1u);
  // The space after the path matters: the name of the moved file begins with this same path, so
  // without the space that name alone would satisfy the check.
  EXPECT_THAT(errors_.lines()[0], testing::HasSubstr(File().string() + " "));
  EXPECT_THAT(errors_.lines()[0], testing::HasSubstr(aside[0].string()));

  // The fresh store is a real one: it keeps what it saves.
  store->SetInt("fresh", 1);
  store->Save();
  store.reset();
  EXPECT_EQ(Prefs::OpenFile(folder_.path())->GetInt("fresh"), 1);
  // Still one copy and one error line: opening the fresh store again must not treat it as broken.
  EXPECT_EQ(BrokenFiles(folder_.path()).size(), 1u);
  EXPECT_EQ(errors_.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlitePrefsBrokenFileTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsTest, EachBrokenFileKeepsItsOwnCopy) {
  WriteBytes(File(), std::string(4096, 'A'));
  Prefs::OpenFile(folder_.path()).reset();
  // Overwrites the fresh store that the first open left behind. Both moves can fall within the
  // same second, so the second copy needs a name that does not replace the first.
  WriteBytes(File(), std::string(4096, 'B'));
  Prefs::OpenFile(folder_.path()).reset();

  std::vector<std::string> contents;
  for (const fs::path& file : BrokenFiles(folder_.path())) contents.push_back(ReadBytes(file));
  // Compared in no order, because a directory listing promises none.
  EXPECT_THAT(contents, testing::UnorderedElementsAre(std::string(4096, 'A'), std::string(4096, 'B')));
}

// ---------------------------------------------------------------------------
// A row the store cannot take reads as its key's default, with one log line
// naming the key; every other row loads and the file stays where it is.

struct DamagedRowCase {
  const char* name;
  const char* row;  // the values of the row under key 'a'
  // Writing "a" replaces the row (a key that is not text is another key).
  bool replacedByAWrite = true;
};

void PrintTo(const DamagedRowCase& c, std::ostream* out) { *out << c.name; }

// Each row gives key, type code and value in column order. Code 0 goes with ints and 1 with
// floats: 1099511627776 is 2^40, beyond INT_MAX, and 1e300 is beyond the float limit of about
// 3.4e38. x'61' is a blob holding the byte of the letter a, which SQLite does not treat as equal
// to the text 'a'.
const DamagedRowCase kDamagedRows[] = {
    {"UnknownTypeCode", "'a', 7, 1"},
    {"TypeDisagreesWithValue", "'a', 0, 'text'"},
    {"IntOutOfRange", "'a', 0, 1099511627776"},
    {"FloatOutOfRange", "'a', 1, 1e300"},
    {"TypeIsNotANumber", "'a', 'zero', 1"},
    {"KeyIsNotText", "x'61', 0, 1", false},
};

class SqlitePrefsDamagedRowTest : public testing::TestWithParam<DamagedRowCase> {
 protected:
  fs::path File() const { return folder_.path() / "prefs.db"; }

  test_support::TempFolder folder_{"prefs"};
  // Captures from warning level up and is in place before the first open, so the exact line counts
  // below cover the whole test.
  test_support::LogCapture log_{Log::Level::kWarning};
};

TEST_P(SqlitePrefsDamagedRowTest, ReadsAsTheDefaultAndTheOtherRowsStay) {
  {
    // The inner block closes the store, which saves both rows and creates the prefs table that the
    // raw INSERT needs.
    std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
    store->SetInt("b", 2);
    store->SetString("c", "kept");
  }
  ASSERT_NO_FATAL_FAILURE(RunRawSql(File(), std::string("INSERT INTO prefs VALUES (") + GetParam().row + ")"));

  std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("a", -5), -5);
  EXPECT_EQ(store->GetInt("b"), 2);
  EXPECT_EQ(store->GetString("c"), "kept");
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_THAT(log_.lines()[0], testing::HasSubstr("key \"a\""));
  EXPECT_THAT(BrokenFiles(folder_.path()), testing::IsEmpty());

  // Writing the key replaces the row for good.
  store->SetInt("a", 11);
  store.reset();
  EXPECT_EQ(Prefs::OpenFile(folder_.path())->GetInt("a"), 11);
  // The log still holds the line from the first open. A replaced row adds none, but the blob key
  // stays beside the new text key and is reported again on the second open, which makes two.
  EXPECT_EQ(log_.lines().size(), GetParam().replacedByAWrite ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlitePrefsDamagedRowTest, testing::ValuesIn(kDamagedRows),
                         [](const testing::TestParamInfo<DamagedRowCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A file that is fine but cannot be written now is never moved or changed:
// the run reads it, keeps its own changes in memory, and the next start
// finds the file as it was.

class SqlitePrefsUnwritableTest : public testing::Test {
 protected:
  // Sent from the child as plain ints. The first report says how the store opened, or kSkipped if
  // the writes could not be denied.
  enum Report { kSkipped = -1, kReadOnly = 1, kWritable = 2 };

  // Leaves a saved and closed store behind, so each test starts from a complete file and can take
  // its bytes as the reference.
  void SetUp() override {
    std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
    store->SetInt("level", 12);
    store->SetString("name", "Robin");
  }
  fs::path File() const { return folder_.path() / "prefs.db"; }

  // Opens the store in a child that `deny` has kept from writing, changes
  // it, closes it, and reports what it read.
  void OpenInChild(const std::function<bool(std::string*)>& deny, test_support::FinishedChild* child) {
    // A failed expectation inside the child would not reach this process, so the child reports
    // numbers and the parent does the checking.
    test_support::RunChild(
        [&](int fd) {
          std::string reason;
          // Runs in the child, so the limits it sets end with that process and the parent can
          // still write.
          if (!deny(&reason)) {
            test_support::Report(fd, kSkipped);
            return;
          }
          Log::SetEcho(false);
          std::unique_ptr<SqlitePrefs> store = SqlitePrefs::Open(File());
          // Ends without a report. The test then fails on its check that reports is not empty.
          if (!store) return;
          test_support::Report(fd, store->ReadOnly() ? kReadOnly : kWritable);
          test_support::Report(fd, store->GetInt("level"));
          store->SetInt("level", 13);
          store->DeleteKey("name");
          store->Save();
          // The third and last report, so a full run gives the mode, the level read, and 1 for a
          // failed save.
          test_support::Report(fd, store->LastSaveFailed() ? 1 : 0);
        },
        child);
  }

  void ExpectTheFileAsItWas(const std::string& before) {
    EXPECT_TRUE(ReadBytes(File()) == before) << "the file was changed";
    EXPECT_THAT(BrokenFiles(folder_.path()), testing::IsEmpty());
    // Opened only after the bytes were compared, since opening from this process may itself write
    // to the file.
    std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
    EXPECT_EQ(store->GetInt("level"), 12);
    EXPECT_EQ(store->GetString("name"), "Robin");
  }

  test_support::TempFolder folder_{"prefs"};
};

TEST_F(SqlitePrefsUnwritableTest, AFullDiskLeavesTheFileAndTheRunReadsIt) {
  const std::string before = ReadBytes(File());
  test_support::FinishedChild child;
  // A limit of 0 bytes makes file writes fail in the child, which stands in for a disk with no
  // room left.
  ASSERT_NO_FATAL_FAILURE(OpenInChild([](std::string*) { return test_support::LimitFileSizesInChild(0); }, &child));
  ASSERT_FALSE(child.reports.empty());
  ASSERT_NE(child.reports[0], kSkipped) << "cannot limit file sizes";
  // Read-only at once, or read-write until the first write fails: either way
  // the value is read and the save is not reported as done.
  EXPECT_EQ(child.reports, (std::vector<int>{child.reports[0], 12, 1}));
  ExpectTheFileAsItWas(before);
}

TEST_F(SqlitePrefsUnwritableTest, AFolderOfAnotherUserIsReadAndLeftAlone) {
  const std::string before = ReadBytes(File());
  test_support::FinishedChild child;
  {
    // The block ends readOnly before ExpectTheFileAsItWas opens the store from this process.
    test_support::ReadOnlyFolder readOnly(folder_.path());
    ASSERT_NO_FATAL_FAILURE(
        OpenInChild([&](std::string* reason) { return readOnly.EnterInChild(reason); }, &child));
  }
  ASSERT_FALSE(child.reports.empty());
  // Some machines cannot set this case up, so the test is skipped there instead of failing.
  if (child.reports[0] == kSkipped) GTEST_SKIP() << "no other user can read the test folder here";
  // Unlike on a full disk, only read-only is accepted here. The level still reads 12, and the save
  // must report failure.
  EXPECT_EQ(child.reports, (std::vector<int>{kReadOnly, 12, 1}));
  ExpectTheFileAsItWas(before);
}

// ---------------------------------------------------------------------------
// Writes of a group commit together.

TEST_F(SqlitePrefsTest, AGroupHoldsItsSavesBackUntilItEnds) {
  std::unique_ptr<Prefs> store = Prefs::OpenFile(folder_.path());
  store->SetInt("a", 1);
  store->Save();
  auto onDisk = [&](const char* key) {
    // What another reader finds.
    std::unique_ptr<SqlitePrefs> other = SqlitePrefs::Open(File());
    // -1 means the key is not on disk and -2 that the file could not be opened, so the two
    // failures look different in the output.
    return other ? other->GetInt(key, -1) : -2;
  };
  {
    Prefs::Group outer(*store);
    store->SetInt("a", 2);
    store->Save();
    {
      // Ending a nested group commits nothing. Both values stay hidden from other readers until
      // the outer group ends, and then appear without another Save.
      Prefs::Group inner(*store);
      store->SetInt("b", 3);
      store->Save();
    }
    EXPECT_EQ(onDisk("a"), 1) << "saved inside the group";
    EXPECT_EQ(onDisk("b"), -1);
  }
  EXPECT_EQ(onDisk("a"), 2);
  EXPECT_EQ(onDisk("b"), 3);
}

// ---------------------------------------------------------------------------
// A full disk: the failure is logged, never reported as saved, and the
// values go out with the first Save that succeeds.

TEST_F(SqlitePrefsTest, WritesThatHitAFullDiskAreLoggedAndSavedLater) {
  std::unique_ptr<SqlitePrefs> store = SqlitePrefs::Open(File());
  ASSERT_NE(store, nullptr);
  store->SetInt("before", 1);
  store->Save();
  ASSERT_FALSE(store->LastSaveFailed());

  store->SetPageLimitForTesting(1);  // no page beyond the current size
  // 1 MiB needs about 256 pages of 4096 bytes, so it cannot fit while no page may be added.
  const std::string big(1 << 20, 'b');
  store->SetString("big", big);
  // The error is logged by SetString itself, before any Save, and names the key that did not fit.
  ASSERT_FALSE(errors_.lines().empty());
  EXPECT_THAT(errors_.lines()[0], testing::HasSubstr("\"big\""));
  store->SetInt("during", 2);
  store->Save();
  // "during" is small, but the save counts as failed as long as "big" is not on disk. Both values
  // can still be read from the running store.
  EXPECT_TRUE(store->LastSaveFailed());
  EXPECT_EQ(store->GetString("big"), big);
  EXPECT_EQ(store->GetInt("during"), 2);

  store->SetPageLimitForTesting(1LL << 30);
  store->SetInt("after", 3);
  // One Save after room returns must write all three values, including the two left over from the
  // failed save.
  store->Save();
  EXPECT_FALSE(store->LastSaveFailed());
  store.reset();

  store = SqlitePrefs::Open(File());
  EXPECT_EQ(store->GetInt("before"), 1);
  EXPECT_EQ(store->GetString("big"), big);
  EXPECT_EQ(store->GetInt("during"), 2);
  EXPECT_EQ(store->GetInt("after"), 3);
}

TEST_F(SqlitePrefsTest, AFailedSaveLeavesTheLastSavedValuesOnDisk) {
  std::unique_ptr<SqlitePrefs> store = SqlitePrefs::Open(File());
  ASSERT_NE(store, nullptr);
  store->SetInt("kept", 1);
  store->Save();
  store->SetPageLimitForTesting(1);
  store->SetString("big", std::string(1 << 20, 'b'));
  // This small update might fit where "big" does not. It must still not reach the disk alone,
  // because a save lands whole or not at all.
  store->SetInt("kept", 2);
  store->Save();
  ASSERT_TRUE(store->LastSaveFailed());

  // What another reader finds now is the last good save, intact.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  // Joins all rows into one text, so a single comparison proves both that "kept" is still 1 and
  // that no part of "big" was added.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(key || '=' || value) FROM prefs", -1, &query, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  // The text belongs to the statement, so it has to be compared before sqlite3_finalize.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), "kept=1");
  sqlite3_finalize(query);
  sqlite3_close(db);
}

}  // namespace
}  // namespace engine
