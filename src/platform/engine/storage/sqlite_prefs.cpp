#include "platform/engine/storage/sqlite_prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/engine/logging/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The type column: the index of the value's alternative in prefs_detail::Value.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeText = 2;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
// REPLACE rather than ON CONFLICT DO UPDATE: the row is replaced whole anyway,
// the table has no triggers or foreign keys, and on a WITHOUT ROWID table it
// takes one search instead of two (about 15% of a burst of writes).
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";

using prefs_detail::ValueView;

ValueView ViewOf(const prefs_detail::Value& value) {
  switch (value.index()) {
    case kTypeInt: return std::get<int>(value);
    case kTypeFloat: return std::get<float>(value);
    default: return std::string_view(std::get<std::string>(value));
  }
}

std::string ErrorText(sqlite3* db) {
  return Log::Line(sqlite3_errmsg(db), " (code ", sqlite3_extended_errcode(db), ")");
}

// Only SQLite's own verdict that the bytes are bad makes a file worth moving
// aside; a full disk, a permission, an I/O or a locking error says nothing
// about the file and may be gone at the next start.
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// "file:" URI of a path, for the open flags only a URI can carry.
std::string FileUri(const fs::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  return uri;
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // An empty view may carry no pointer, which SQLite would store as NULL.
  sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string_view();
}

// A statement used once while opening.
class Query {
 public:
  Query(sqlite3* db, const char* sql) : db_(db) { rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Query() { sqlite3_finalize(statement_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
  // True on a row; false at the end or on an error (then ok() is false).
  bool Next() {
    if (rc_ != SQLITE_OK && rc_ != SQLITE_ROW) return false;
    rc_ = sqlite3_step(statement_);
    return rc_ == SQLITE_ROW;
  }
  sqlite3_stmt* get() const { return statement_; }
  int code() const { return sqlite3_extended_errcode(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  int rc_ = SQLITE_OK;
};

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool AnyExists(const std::string& base) {
  std::error_code error;
  return fs::exists(base, error) || fs::exists(base + "-wal", error) || fs::exists(base + "-shm", error);
}

// Renames the store and its journal files to "<file>.broken-<UTC time>". A
// stale -wal must not stay behind: SQLite would replay it into the fresh file.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& problem) {
  const std::string base = file.string() + ".broken-" + UtcStamp();
  std::string target = base;
  for (int n = 2; AnyExists(target); ++n) target = base + "-" + std::to_string(n);

  std::error_code error;
  fs::rename(file, target, error);
  if (error) {
    problem = Log::Line("rename to ", target, ": ", error.message());
    return std::nullopt;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = file.string() + suffix;
    if (!fs::exists(from, error)) continue;
    fs::rename(from, target + suffix, error);
    if (error && !fs::remove(from, error)) {
      problem = Log::Line("move or remove ", from, ": ", error.message());
      return std::nullopt;
    }
  }
  return fs::path(target);
}

}  // namespace

SqlitePrefs::SqlitePrefs(fs::path path) : path_(std::move(path)) {}

SqlitePrefs::~SqlitePrefs() {
  group_depth_ = 0;
  Save();
  if (last_save_failed_) Log::Error(Log::Line("Prefs: closing ", path_.string(), " with writes that were not saved"));
  Disconnect();
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const fs::path& file) {
  std::error_code error;
  if (fs::is_regular_file(file, error) && fs::file_size(file, error) == 0 && !error) {
    // SQLite takes an empty file for a new database; a store that was there
    // and lost its bytes (a disk that filled while it was made) should not
    // pass unnoticed.
    Log::Warning(Log::Line("Prefs: ", file.string(), " is empty (0 bytes); it starts as a fresh store"));
  }
  std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(file));
  std::optional<Failure> failure = store->Connect();
  if (!failure) return store;
  store->Disconnect();

  if (!failure->broken) return OpenForReading(std::move(store), *failure);
  if (!fs::exists(file, error)) {
    Log::Error(Log::Line("Prefs: could not open ", file.string(), ": ", failure->reason));
    return nullptr;
  }
  std::string problem;
  const std::optional<fs::path> aside = MoveAside(file, problem);
  if (!aside) {
    Log::Error(Log::Line("Prefs: the store ", file.string(), " cannot be read (", failure->reason,
                         ") and could not be moved aside (", problem, ")"));
    return nullptr;
  }
  Log::Error(Log::Line("Prefs: the store ", file.string(), " cannot be read (", failure->reason, "); moved it to ",
                       aside->string(), " and started a fresh store"));
  failure = store->Connect();
  if (failure) {
    store->Disconnect();
    Log::Error(Log::Line("Prefs: could not start a fresh store at ", file.string(), ": ", failure->reason));
    return nullptr;
  }
  return store;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::OpenForReading(std::unique_ptr<SqlitePrefs> store, const Failure& why) {
  const std::string file = store->path_.string();
  std::error_code error;
  if (!fs::exists(store->path_, error)) {
    Log::Error(Log::Line("Prefs: could not open ", file, ": ", why.reason));
    return nullptr;
  }
  // A WAL file can be read without writing only where its shared-memory file
  // exists or can be made; failing that, the file alone is read as it stands.
  std::optional<Failure> failure = store->ConnectForReading(false);
  if (failure) {
    store->Disconnect();
    failure = store->ConnectForReading(true);
  }
  store->Disconnect();
  if (failure) {
    Log::Error(Log::Line("Prefs: could not open ", file, " (", why.reason, ") nor read it (", failure->reason,
                         "); the file is left as it is"));
    return nullptr;
  }
  store->read_only_ = true;
  Log::Error(Log::Line("Prefs: could not open ", file, " for writing (", why.reason,
                       "); this run reads its values but keeps every change in memory only, and leaves the file "
                       "as it is"));
  return store;
}

std::optional<SqlitePrefs::Failure> SqlitePrefs::Connect() {
  table_.Clear();
  // One thread uses the connection, so SQLite's own locking is not needed.
  const int opened = sqlite3_open_v2(path_.c_str(), &db_,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (opened != SQLITE_OK) {
    return Failure{IsDamage(opened), db_ ? ErrorText(db_) : std::string(sqlite3_errstr(opened))};
  }
  // A file SQLite can only open for reading would take every write and then
  // fail the commit: treated as not writable at once.
  if (sqlite3_db_readonly(db_, "main") == 1) return Failure{false, "the file is read-only"};
  sqlite3_extended_result_codes(db_, 1);
  // Another process (a tool reading the file) holds the lock only briefly.
  sqlite3_busy_timeout(db_, 2000);
  // Closing a file that turns out not to be a store would otherwise delete
  // its -wal and -shm, which belong in the copy that is moved aside.
  int keep_wal = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep_wal);

  // Everything is checked and read before the first change (the journal
  // mode), so a file that is not a store is moved aside untouched.
  bool has_table = false;
  if (auto failure = CheckFile(has_table)) return failure;
  if (has_table) {
    if (auto failure = LoadRows()) return failure;
  }
  keep_wal = 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep_wal);
  return Prepare(has_table);
}

std::optional<SqlitePrefs::Failure> SqlitePrefs::ConnectForReading(bool immutable) {
  table_.Clear();
  const std::string name = immutable ? FileUri(path_) + "?immutable=1" : path_.string();
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
  const int opened = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (opened != SQLITE_OK) return Failure{false, db_ ? ErrorText(db_) : std::string(sqlite3_errstr(opened))};
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  bool has_table = false;
  if (auto failure = CheckFile(has_table)) return failure;
  if (has_table) return LoadRows();
  return std::nullopt;
}

SqlitePrefs::Failure SqlitePrefs::SqliteFailure(std::string_view step) const {
  return Failure{IsDamage(sqlite3_extended_errcode(db_)), Log::Line(step, ": ", ErrorText(db_))};
}

std::optional<SqlitePrefs::Failure> SqlitePrefs::CheckFile(bool& has_table) {
  {
    Query check(db_, "PRAGMA integrity_check");
    if (!check.Next()) return SqliteFailure("integrity check");
    const std::string_view verdict = ColumnText(check.get(), 0);
    if (verdict != "ok") return Failure{true, Log::Line("integrity check: ", verdict)};
  }

  std::vector<std::string> other_tables;
  {
    Query tables(db_, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (tables.Next()) {
      const std::string_view name = ColumnText(tables.get(), 0);
      if (name == "prefs") {
        has_table = true;
      } else {
        other_tables.emplace_back(name);
      }
    }
    if (!tables.ok()) return SqliteFailure("reading the schema");
  }
  // An empty file is a new store; one with tables of its own is someone else's.
  if (!has_table) {
    if (other_tables.empty()) return std::nullopt;
    return Failure{true, Log::Line("no prefs table (holds ", other_tables.front(), ")")};
  }

  Query columns(db_, "PRAGMA table_info(prefs)");
  std::vector<std::string> names;
  bool key_is_primary = false;
  while (columns.Next()) {
    names.emplace_back(ColumnText(columns.get(), 1));
    if (names.back() == "key") key_is_primary = sqlite3_column_int(columns.get(), 5) == 1;
  }
  if (!columns.ok()) return SqliteFailure("reading the schema");
  if (names != std::vector<std::string>{"key", "type", "value"} || !key_is_primary) {
    return Failure{true, "the prefs table has other columns"};
  }
  return std::nullopt;
}

std::optional<SqlitePrefs::Failure> SqlitePrefs::LoadRows() {
  Query rows(db_, "SELECT key, type, value FROM prefs");
  while (rows.Next()) {
    sqlite3_stmt* row = rows.get();
    // The types first: reading a column as text converts it in place.
    const bool key_is_text = sqlite3_column_type(row, 0) == SQLITE_TEXT;
    const sqlite3_int64 type = sqlite3_column_type(row, 1) == SQLITE_INTEGER ? sqlite3_column_int64(row, 1) : -1;
    const int value_type = sqlite3_column_type(row, 2);
    const std::string_view key = ColumnText(row, 0);
    auto skip = [&](const std::string& problem) {
      Log::Warning(Log::Line("Prefs: key \"", key, "\" in ", path_.string(), " ", problem,
                             "; it reads as its default"));
    };
    if (!key_is_text) {
      skip("is not text");
      continue;
    }
    if (type == kTypeInt && value_type == SQLITE_INTEGER) {
      const sqlite3_int64 value = sqlite3_column_int64(row, 2);
      if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        skip(Log::Line("holds ", value, ", too large for an int"));
        continue;
      }
      table_.Set(key, static_cast<int>(value));
    } else if (type == kTypeFloat && value_type == SQLITE_FLOAT) {
      const double value = sqlite3_column_double(row, 2);
      // Every float the store writes comes back exactly; anything beyond a
      // float's range was not written by it.
      if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        skip(Log::Line("holds ", value, ", too large for a float"));
        continue;
      }
      table_.Set(key, static_cast<float>(value));
    } else if (type == kTypeFloat && value_type == SQLITE_NULL) {
      // SQLite stores a bound NaN as NULL.
      table_.Set(key, std::numeric_limits<float>::quiet_NaN());
    } else if (type == kTypeText && value_type == SQLITE_TEXT) {
      table_.Set(key, std::string(ColumnText(row, 2)));
    } else {
      skip(Log::Line("has type ", type, " with a value of SQLite type ", value_type));
    }
  }
  if (!rows.ok()) return SqliteFailure("reading the values");
  return std::nullopt;
}

std::optional<SqlitePrefs::Failure> SqlitePrefs::Prepare(bool has_table) {
  {
    Query journal(db_, "PRAGMA journal_mode = WAL");
    if (!journal.Next()) return SqliteFailure("journal mode");
    const std::string_view mode = ColumnText(journal.get(), 0);
    // A rollback journal with synchronous=FULL is just as safe, only slower.
    if (mode != "wal") Log::Warning(Log::Line("Prefs: ", path_.string(), " keeps journal mode ", mode));
  }
  if (sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return SqliteFailure("synchronous mode");
  }
  if (!has_table && sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return SqliteFailure("creating the table");
  }

  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, kUpsert},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&delete_all_, "DELETE FROM prefs"},
  };
  for (const auto& [statement, sql] : statements) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
      return SqliteFailure("preparing statements");
    }
  }
  return std::nullopt;
}

void SqlitePrefs::Disconnect() {
  for (sqlite3_stmt** statement : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &delete_all_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  // Closing the last connection checkpoints the WAL into the file.
  sqlite3_close(db_);
  db_ = nullptr;
  in_transaction_ = false;
}

int SqlitePrefs::GetInt(std::string_view key, int fallback) const { return table_.GetInt(key, fallback); }

float SqlitePrefs::GetFloat(std::string_view key, float fallback) const { return table_.GetFloat(key, fallback); }

std::string SqlitePrefs::GetString(std::string_view key, std::string_view fallback) const {
  return table_.GetString(key, fallback);
}

bool SqlitePrefs::HasKey(std::string_view key) const { return table_.Has(key); }

void SqlitePrefs::SetInt(std::string_view key, int value) {
  if (table_.Set(key, value)) Write(key, value);
}

void SqlitePrefs::SetFloat(std::string_view key, float value) {
  if (table_.Set(key, value)) Write(key, value);
}

void SqlitePrefs::SetString(std::string_view key, std::string_view value) {
  if (table_.Set(key, std::string(value))) Write(key, value);
}

void SqlitePrefs::DeleteKey(std::string_view key) {
  if (!table_.Erase(key)) return;
  NoteUnsaved();
  if (!WritesGoOut() || !BeginIfNeeded()) return;
  BindText(delete_, 1, key);
  if (!Step(delete_)) NoteFailure(Log::Line("deleting key \"", key, "\""));
}

void SqlitePrefs::DeleteAll() {
  if (!table_.Clear()) return;
  NoteUnsaved();
  if (!WritesGoOut() || !BeginIfNeeded()) return;
  if (!Step(delete_all_)) NoteFailure("deleting all keys");
}

void SqlitePrefs::NoteUnsaved() {
  if (read_only_) unsaved_ = true;
}

bool SqlitePrefs::WritesGoOut() const {
  // After a failure the next Save writes the whole table, so single writes
  // would only repeat the error.
  return db_ != nullptr && !rewrite_needed_;
}

void SqlitePrefs::Write(std::string_view key, const ValueView& value) {
  NoteUnsaved();
  if (!WritesGoOut() || !BeginIfNeeded()) return;
  if (!Upsert(key, value)) NoteFailure(Log::Line("writing key \"", key, "\""));
}

bool SqlitePrefs::Upsert(std::string_view key, const ValueView& value) {
  BindText(upsert_, 1, key);
  sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
  switch (value.index()) {
    case kTypeInt: sqlite3_bind_int(upsert_, 3, std::get<int>(value)); break;
    case kTypeFloat: sqlite3_bind_double(upsert_, 3, static_cast<double>(std::get<float>(value))); break;
    default: BindText(upsert_, 3, std::get<std::string_view>(value)); break;
  }
  return Step(upsert_);
}

bool SqlitePrefs::Step(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) error_text_ = ErrorText(db_);
  // Bindings stay; every caller binds all parameters before the next step.
  sqlite3_reset(statement);
  return rc == SQLITE_DONE;
}

bool SqlitePrefs::BeginIfNeeded() {
  if (in_transaction_) return true;
  if (!Step(begin_)) {
    NoteFailure("starting a transaction");
    return false;
  }
  in_transaction_ = true;
  return true;
}

void SqlitePrefs::NoteFailure(std::string_view what) {
  Log::Error(Log::Line("Prefs: ", what, " in ", path_.string(), " failed: ", error_text_,
                       "; the values stay in memory and the next Save writes them all again"));
  rewrite_needed_ = true;
  // Disk full and I/O errors may roll the whole transaction back.
  in_transaction_ = !sqlite3_get_autocommit(db_);
}

void SqlitePrefs::RollBack() {
  if (!sqlite3_get_autocommit(db_)) Step(rollback_);
  in_transaction_ = false;
}

bool SqlitePrefs::RewriteAll() {
  if (!BeginIfNeeded()) return false;
  bool ok = Step(delete_all_);
  table_.ForEach([&](const std::string& key, const prefs_detail::Value& value) {
    if (ok) ok = Upsert(key, ViewOf(value));
  });
  if (!ok) {
    Log::Error(Log::Line("Prefs: writing every key to ", path_.string(), " failed: ", error_text_,
                         "; the values stay in memory and the next Save tries again"));
    RollBack();
    return false;
  }
  rewrite_needed_ = false;
  return true;
}

void SqlitePrefs::Save() {
  if (group_depth_ > 0) return;  // the group's end saves
  if (!db_) {
    last_save_failed_ = unsaved_;
    return;
  }
  if (rewrite_needed_ && !RewriteAll()) {
    last_save_failed_ = true;
    return;
  }
  if (in_transaction_ && !Step(commit_)) {
    Log::Error(Log::Line("Prefs: saving ", path_.string(), " failed: ", error_text_,
                         "; the values stay in memory and the next Save writes them all again"));
    RollBack();
    rewrite_needed_ = true;
    last_save_failed_ = true;
    return;
  }
  in_transaction_ = false;
  last_save_failed_ = false;
}

void SqlitePrefs::BeginGroup() { ++group_depth_; }

void SqlitePrefs::EndGroup() {
  if (group_depth_ > 0 && --group_depth_ == 0) Save();
}

void SqlitePrefs::SetPageLimitForTesting(long long pages) {
  if (!db_) return;
  const std::string sql = Log::Line("PRAGMA max_page_count = ", pages);
  sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace engine
