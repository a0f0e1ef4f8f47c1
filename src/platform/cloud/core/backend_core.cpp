/*
 * Answers the game backend's calls from one SQLite store: accounts, player data, statistics,
 * leaderboards, linked identities and shop items. A typical call checks its request, takes
 * `mutex_`, turns the ticket into a player id, does its SQL inside a Transaction and, once that
 * has committed, updates what is held in memory. Two things live in memory beside the store: the
 * sessions, which end with the process, and the leaderboards, which are copies that can be thrown
 * away and read again. SQL failures travel upwards as return codes through Statement and
 * Transaction and leave as a Reply with an error.
 */
#include "platform/cloud/core/backend_core.h"

#include <openssl/evp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include "platform/engine/data/json.h"

namespace cloud {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// This text runs at every open, so each statement in it must be harmless on a store that already
// has the tables. A change to an existing table belongs in kSchemaSteps, because IF NOT EXISTS
// leaves an old table as it is. The counter starts at the highest `seq` already stored, or 0 in an
// empty store, so the first statistic written there gets 1.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " player_id TEXT PRIMARY KEY NOT NULL,"
    " custom_id TEXT NOT NULL UNIQUE,"
    " created_ms INTEGER NOT NULL,"
    " data_version INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS user_data ("
    " player_id TEXT NOT NULL,"
    " key TEXT NOT NULL,"
    " value TEXT NOT NULL,"
    " permission INTEGER NOT NULL,"
    " updated_ms INTEGER NOT NULL,"
    " PRIMARY KEY (player_id, key)) WITHOUT ROWID;"
    // `seq` orders equal values by who reached them first.
    "CREATE TABLE IF NOT EXISTS statistics ("
    " player_id TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " value INTEGER NOT NULL,"
    " seq INTEGER NOT NULL,"
    " PRIMARY KEY (player_id, name)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS statistics_board ON statistics (name, value DESC, seq);"
    "CREATE TABLE IF NOT EXISTS display_names ("
    " player_id TEXT PRIMARY KEY NOT NULL,"
    " name TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS profiles ("
    " player_id TEXT PRIMARY KEY NOT NULL,"
    " avatar_url TEXT,"
    " country_code TEXT) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS counters ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO counters (name, value)"
    " VALUES ('statistic_seq', (SELECT IFNULL(MAX(seq), 0) FROM statistics));"
    // Only a digest of each token the social network would accept.
    "CREATE TABLE IF NOT EXISTS social_tokens ("
    " token_sha256 TEXT PRIMARY KEY NOT NULL,"
    " social_id TEXT NOT NULL) WITHOUT ROWID;"
    // The social network's own people, as its stand-in shows them.
    "CREATE TABLE IF NOT EXISTS social_identities ("
    " social_id TEXT PRIMARY KEY NOT NULL,"
    " name TEXT NOT NULL,"
    " picture_url TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS social_links ("
    " social_id TEXT PRIMARY KEY NOT NULL,"
    " player_id TEXT NOT NULL UNIQUE) WITHOUT ROWID;"
    // Only a salted, slow digest of each password.
    "CREATE TABLE IF NOT EXISTS email_accounts ("
    " email TEXT PRIMARY KEY NOT NULL COLLATE NOCASE,"
    " username TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " player_id TEXT NOT NULL UNIQUE,"
    " salt TEXT NOT NULL,"
    " password_digest TEXT NOT NULL) WITHOUT ROWID;";

// The steps from one schema version to the next (PRAGMA user_version), in
// order: a store opened at version N runs steps N+1 onwards, each in its
// own transaction with the version it reaches, so a crash leaves the store
// at one version or the next. Version 1 is kSchema itself.
struct SchemaStep {
  // The user_version a store carries once this step has committed. Versions must rise through the
  // array, as Migrate walks it in order and skips what is not above the store's version.
  int version;
  const char* sql;
};
// A new file has user_version 0 and takes both steps, the first of which only stamps the version;
// a store at 1 takes step 2 alone, and a store at 2 takes none.
constexpr SchemaStep kSchemaSteps[] = {
    {1, ""},
    // Google accounts: one per account and one account per Google identity,
    // and the sign-in's one-time codes, kept only as digests.
    {2,
     "CREATE TABLE IF NOT EXISTS google_links ("
     " google_id TEXT PRIMARY KEY NOT NULL,"
     " player_id TEXT NOT NULL UNIQUE) WITHOUT ROWID;"
     "CREATE TABLE IF NOT EXISTS google_auth_codes ("
     " code_sha256 TEXT PRIMARY KEY NOT NULL,"
     " google_id TEXT NOT NULL,"
     " expires_ms INTEGER NOT NULL) WITHOUT ROWID;"},
};

// A record is members, lists of values and lists of small records; deeper
// text is not a record and is not read (reading recurses once a level).
constexpr int kDeepestRecordLevel = 16;
// Bounds the keys named in one GetUserData call. A call that names no key reads the player's whole
// data and is not held to it.
constexpr size_t kMaxKeysPerRead = 100;

// The machine's own clock, used for the stored created and updated times. It does not follow
// SetClock; code that must do so uses ClockMs.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

CloudError Error(ErrorCode code, std::string message) { return CloudError{code, std::move(message)}; }

// Result cannot be deduced from the arguments, so the caller names it, as in
// Fail<LoginResult>(...).
template <typename Result>
Reply<Result> Fail(ErrorCode code, std::string message) {
  return Reply<Result>::Fail(Error(code, std::move(message)));
}

// Writes two digits for a byte, the high half first: 0x2f becomes "2f", or "2F" with `upper`.
std::string Hex(const unsigned char* bytes, size_t size, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xf];
  }
  return text;
}

// `bytes` random bytes from the system's generator, as hex; empty when it
// cannot give them (nothing guessable is made up in their place).
std::string RandomHex(size_t bytes, bool upper) {
  // The text is twice as long as `bytes`: 8 bytes give a 16-digit player id, 32 bytes a 64-digit
  // ticket. Callers must test for an empty answer before they use it as a key or a secret.
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) return {};
  return Hex(buffer.data(), buffer.size(), upper);
}

// 64 lower-case hex digits, or empty when OpenSSL fails. Social tokens and Google codes are stored
// and looked up in this form, so a change to it would orphan the rows already in the store.
std::string Sha256Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) return {};
  return Hex(digest.data(), size, false);
}

// The count is not stored beside the digests. With another value here the passwords already kept
// would no longer match.
constexpr int kPasswordRounds = 20'000;

// PBKDF2-HMAC-SHA256 of a password under its salt, as hex; empty when
// OpenSSL cannot make it.
std::string PasswordDigest(std::string_view password, std::string_view salt) {
  std::array<unsigned char, 32> digest{};
  // The salt goes in as its hex text, not as the bytes that text stands for. Registration and
  // login both come through here, so they agree; decoding it would invalidate the stored digests.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        kPasswordRounds, EVP_sha256(), static_cast<int>(digest.size()), digest.data()) != 1) {
    return {};
  }
  return Hex(digest.data(), digest.size(), false);
}

// A plain address: something, one at sign, a domain with a dot; no spaces
// or control characters.
bool IsEmailAddress(std::string_view email) {
  if (email.size() < 5 || email.size() > Limits::kMaxEmailBytes) return false;
  const size_t at = email.find('@');
  // Refuses a missing at sign, one with nothing before it, and a second one.
  if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = email.substr(at + 1);
  const size_t dot = domain.find('.');
  // The first dot of the domain needs text on both sides: "b.c" has it at 1 of 3 bytes and passes,
  // while ".bc" and "bcd." are refused.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == domain.size()) return false;
  // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text, would
  // otherwise be negative and count as control characters.
  return std::none_of(email.begin(), email.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// ASCII is tested by hand, so the result does not depend on the locale. It also suits the NOCASE
// columns, since SQLite folds ASCII letters only.
bool IsUsername(std::string_view name) {
  if (name.size() < Limits::kMinUsernameBytes || name.size() > Limits::kMaxUsernameBytes) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Counts bytes, not characters, and puts no condition on which bytes they are. Login applies the
// same test, so a tighter range would also lock out accounts made under the wider one.
bool IsPassword(std::string_view password) {
  return password.size() >= Limits::kMinPasswordBytes && password.size() <= Limits::kMaxPasswordBytes;
}

// Capitals only: "DE" passes, "de" does not.
bool IsCountryCode(std::string_view code) {
  return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

// The members of a record that anyone may read, as JSON text; nothing when
// the stored text is not a JSON object.
std::optional<std::string> PublicPart(const std::string& value, const std::vector<std::string>& fields) {
  // Bad JSON, excessive depth and a failure while writing the text all arrive as exceptions and
  // all become "nothing to show", so one odd record does not fail the whole read.
  try {
    // The parser calls this at each step with the current depth. Throwing from it stops the parse
    // at once, before deeper text is read; returning false would only discard a value and go on.
    const Json json = Json::parse(value, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kDeepestRecordLevel) throw std::length_error("nested deeper than a record");
      return true;
    });
    if (!json.is_object()) return std::nullopt;
    engine::OrderedJson shown = engine::OrderedJson::object();
    // Copies just the listed members and skips those the record lacks: fields `a` and `c` of
    // {"a":1,"b":2,"c":3} give 1 and 3, and `b` stays hidden. A record with none of them shows as
    // an empty object.
    for (const std::string& field : fields) {
      if (auto it = json.find(field); it != json.end()) shown[field] = *it;
    }
    // Compact text. The replace handler substitutes bytes that are not valid UTF-8 where the
    // default would throw.
    return shown.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// One prepared statement; every value goes in through a bound parameter.
class Statement {
 public:
  // The first failure is remembered in `ok_`. After a failed prepare or bind, further binds do
  // nothing and Step answers SQLITE_MISUSE, which is neither a row nor done, so callers need to
  // check only Step's result.
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK; }
  // Finalising a null statement, as left by a failed prepare, does nothing.
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  Statement& Bind(int index, std::string_view text) {
    // Indexes start at 1, matching ?1 in the SQL. SQLITE_TRANSIENT makes SQLite copy the text
    // during the call, which callers rely on when they bind a temporary such as the result of
    // Sha256Hex.
    ok_ = ok_ && sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
                     SQLITE_OK;
    return *this;
  }
  Statement& Bind(int index, int64_t value) {
    ok_ = ok_ && sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return ok_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }
  // Ready to run again with new values.
  void Reset() {
    // A reset keeps the old bindings, so they are cleared separately. The code it returns repeats
    // the last Step's error and is not needed. `ok_` stays as it was: a failed bind is not
    // forgiven here.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  std::string Text(int column) const {
    // Valid only while a row is current. The text is fetched before its byte count, because
    // fetching may convert the column and change its size. NULL reads as an empty string; callers
    // that must tell the two apart ask IsNull.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool ok_ = false;
};

// A leftover side file alone makes the name count as taken, since SQLite could match it to a
// database later moved there. The error-code overloads do not throw; a path that cannot be
// examined counts as absent.
bool AnyExists(const std::string& base) {
  std::error_code ec;
  return fs::exists(base, ec) || fs::exists(base + "-journal", ec) || fs::exists(base + "-wal", ec);
}

// Renames an unreadable store (with a journal SQLite would replay into the
// fresh one) to "<file>.unreadable", or "-2", "-3", ... when an earlier copy
// holds that name: every copy is kept.
std::optional<std::string> MoveAside(const std::string& file, std::string& problem) {
  const std::string base = file + ".unreadable";
  std::string target = base;
  for (int n = 2; AnyExists(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    problem = "rename to " + target + ": " + ec.message();
    return std::nullopt;
  }
  // The side files follow the database under its new name, so the copy stays complete. One that
  // cannot be moved is deleted instead; if that fails too the call fails, as SQLite would apply
  // the file to the fresh store.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::string from = file + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, target + suffix, ec);
    if (ec && !fs::remove(from, ec)) {
      problem = "move or remove " + from + ": " + ec.message();
      return std::nullopt;
    }
  }
  return target;
}

}  // namespace

// ---------------------------------------------------------------------------

class BackendCore::Database {
 public:
  // Null with `error` set on failure. `movedTo` is filled only when an unreadable file was renamed
  // and a new store was made in its place.
  static std::unique_ptr<Database> Open(const std::string& path, std::string& error, std::string& movedTo) {
    auto db = std::make_unique<Database>();
    int rc = db->Connect(path);
    // SQLite's extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff is 11, SQLITE_CORRUPT. Other failures, such as a locked or forbidden file, do
    // not cause the store to be set aside.
    const int primary = rc & 0xff;
    if ((primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) && path != kInMemory) {
      // The connection is closed first so that no open handle holds the file while it is renamed.
      // The second Connect then finds nothing at `path` and creates the store anew.
      db->Close();
      std::string problem;
      const std::optional<std::string> aside = MoveAside(path, problem);
      if (!aside) {
        error = path + " is not a database and cannot be moved aside (" + problem + ")";
        return nullptr;
      }
      movedTo = *aside;
      rc = db->Connect(path);
    }
    if (rc != SQLITE_OK) {
      // A failed open usually still yields a handle that holds the message. Without one, the text
      // for the code has to do. The message is copied before `db` goes and closes the handle.
      error = db->db_ ? sqlite3_errmsg(db->db_) : sqlite3_errstr(rc);
      return nullptr;
    }
    return db;
  }

  ~Database() { Close(); }

  sqlite3* get() const { return db_; }
  // Constant statements with no values in them.
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // Takes the message of the connection's latest call, so it must be read before another statement
  // runs. In `return ...Fail(StorageError())` it is read before the Transaction's destructor
  // issues its ROLLBACK.
  CloudError StorageError() const { return Error(ErrorCode::kStorageError, sqlite3_errmsg(db_)); }
  // Changes whenever another connection (another process on the same file)
  // commits.
  int64_t DataVersion() {
    // Commits made through this connection do not change the number, so the core has to keep its
    // boards in step with its own writes. The answer is -1 when the number cannot be read.
    Statement version(db_, "PRAGMA data_version");
    return version.Step() == SQLITE_ROW ? version.Int(0) : -1;
  }

 private:
  int Connect(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection: two threads must not use it at
    // once, and the core's `mutex_` is what ensures that. The path is created when absent.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return rc;
    // Two processes on one machine may share the folder.
    sqlite3_busy_timeout(db_, 2000);
    // A commit is on disk before its call answers.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    // The base tables come first, because the later steps build on version 1.
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    return Migrate();
  }
  int Migrate() {
    int version = 0;
    {
      // The inner block finalises this read before the first step begins its transaction.
      Statement read(db_, "PRAGMA user_version");
      if (read.Step() != SQLITE_ROW) return sqlite3_errcode(db_);
      version = static_cast<int>(read.Int(0));
    }
    for (const SchemaStep& step : kSchemaSteps) {
      if (step.version <= version) continue;
      // The version was read before this lock, so two processes that open one store together may
      // both run a step, one after the other. A step's SQL must therefore withstand a second run,
      // as CREATE TABLE IF NOT EXISTS does.
      int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return rc;
      const std::string sql = std::string(step.sql) + "PRAGMA user_version = " + std::to_string(step.version) + ";";
      rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
      }
      version = step.version;
    }
    return SQLITE_OK;
  }
  void Close() {
    // Closing a null handle does nothing, so Close may run before the destructor does. SQLite
    // refuses to close while a statement is not yet finalised, so Statements must end before their
    // Database.
    sqlite3_close(db_);
    db_ = nullptr;
  }

  sqlite3* db_ = nullptr;
};

namespace {

// BEGIN IMMEDIATE now, ROLLBACK unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock now and not at the first write, so what is read inside stays
    // true until the commit, even with a second process on the file. The wait for the lock is
    // bounded by the busy timeout; after it began() is false, and the caller must stop there.
    began_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    // Early returns rely on this to undo their work. Statements declared after the Transaction are
    // destroyed before it, so they are finalised by the time the ROLLBACK runs.
    if (began_ && !committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool began() const { return began_; }
  bool Commit() {
    // A COMMIT that fails leaves `committed_` false, and the destructor then rolls back.
    committed_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    return committed_;
  }

 private:
  sqlite3* db_;
  bool began_ = false;
  bool committed_ = false;
};

struct FoundPlayer {
  std::string playerId;
  // True only when this very call made the account, not when it found one.
  bool newlyCreated = false;
};

// The account of a custom id, made when new and `create`.
Reply<FoundPlayer> FindOrMakePlayer(sqlite3* db, const std::string& customId, bool create, CloudError storage) {
  // Must run inside the caller's transaction: its write lock keeps another process from adding the
  // same custom id between this look and the insert below.
  Statement find(db, "SELECT player_id FROM players WHERE custom_id = ?1");
  find.Bind(1, customId);
  const int rc = find.Step();
  if (rc == SQLITE_ROW) return Reply<FoundPlayer>::Of({find.Text(0), false});
  if (rc != SQLITE_DONE) return Reply<FoundPlayer>::Fail(storage);
  if (!create) return Fail<FoundPlayer>(ErrorCode::kAccountNotFound, "No account has this custom id");
  // OR IGNORE leaves an existing row alone when the random id is already taken, and
  // sqlite3_changes then does not report 1, so another id is drawn. The custom id cannot be the
  // cause, as it was just found to be absent. After five clashes the call gives up.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string id = RandomHex(8, true);
    if (id.empty()) break;
    Statement insert(db, "INSERT OR IGNORE INTO players (player_id, custom_id, created_ms) VALUES (?1, ?2, ?3)");
    insert.Bind(1, id).Bind(2, customId).Bind(3, NowMs());
    if (insert.Step() != SQLITE_DONE) return Reply<FoundPlayer>::Fail(storage);
    if (sqlite3_changes(db) == 1) return Reply<FoundPlayer>::Of({id, true});
  }
  return Fail<FoundPlayer>(ErrorCode::kStorageError, "Cannot make a new player id");
}

bool PlayerExists(sqlite3* db, const std::string& playerId) {
  Statement find(db, "SELECT 1 FROM players WHERE player_id = ?1");
  find.Bind(1, playerId);
  // An SQL error also counts as "no such player".
  return find.Step() == SQLITE_ROW;
}

struct StatisticRow {
  int32_t value = 0;
  // The place among equal values: the lower number got there first.
  int64_t seq = 0;
};

std::optional<StatisticRow> ReadStatistic(sqlite3* db, const std::string& playerId, const std::string& name,
                                          bool& failed) {
  Statement read(db, "SELECT value, seq FROM statistics WHERE player_id = ?1 AND name = ?2");
  read.Bind(1, playerId).Bind(2, name);
  const int rc = read.Step();
  // An empty answer has two meanings, told apart by `failed`: false when the player has no such
  // statistic, true when the read went wrong. Callers check it before they treat the row as new.
  failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  if (rc != SQLITE_ROW) return std::nullopt;
  return StatisticRow{static_cast<int32_t>(read.Int(0)), read.Int(1)};
}

// Sets one statistic; `old` is the row before, if any. The new row.
std::optional<StatisticRow> WriteStatistic(sqlite3* db, const std::string& playerId, const std::string& name,
                                           int32_t value, const std::optional<StatisticRow>& old) {
  // `old` must have been read in the same transaction, or the comparison below could be against a
  // value that has since changed.
  StatisticRow row{value, old ? old->seq : 0};
  // Reaching a value one already has keeps one's place among equals.
  if (!old || old->value != value) {
    // One counter serves all statistics and only rises, so no two rows of a board share a `seq`.
    // Say A reaches 50 with 7 and B reaches 50 with 8: A is ahead. If A goes to 60 (9) and back to
    // 50 (10), B is ahead; posting 50 again keeps A's 10.
    Statement next(db, "UPDATE counters SET value = value + 1 WHERE name = 'statistic_seq' RETURNING value");
    if (next.Step() != SQLITE_ROW) return std::nullopt;
    row.seq = next.Int(0);
    // RETURNING has handed over its single row; this second Step runs the update to its end and
    // reports an error that shows up only there.
    if (next.Step() != SQLITE_DONE) return std::nullopt;
  }
  Statement upsert(db,
                   "INSERT INTO statistics (player_id, name, value, seq) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, seq = excluded.seq");
  upsert.Bind(1, playerId).Bind(2, name).Bind(3, static_cast<int64_t>(value)).Bind(4, row.seq);
  if (upsert.Step() != SQLITE_DONE) return std::nullopt;
  return row;
}

// Names are not unique: two players may carry the same one.
bool SetDisplayName(sqlite3* db, const std::string& playerId, const std::string& name) {
  Statement upsert(db,
                   "INSERT INTO display_names (player_id, name) VALUES (?1, ?2) "
                   "ON CONFLICT (player_id) DO UPDATE SET name = excluded.name");
  upsert.Bind(1, playerId).Bind(2, name);
  return upsert.Step() == SQLITE_DONE;
}

}  // namespace

// One statistic's board in rank order, kept in memory so that a position is
// a binary search rather than a count over the table; rebuilt from the store
// when another process has written it.
struct BackendCore::Board {
  struct Row {
    int32_t value;
    int64_t seq;
    std::string playerId;
  };
  // Sorted by value from high to low, then by `seq` from low to high. Before, the ORDER BY in
  // BoardOf and the statistics_board index state the same order and must change together, as the
  // binary search is wrong on rows sorted otherwise.
  std::vector<Row> rows;

  static bool Before(const Row& a, int32_t value, int64_t seq) {
    return a.value > value || (a.value == value && a.seq < seq);
  }
  // The number of rows ahead of (value, seq), which is the row's index when the board has it and
  // its insertion point when not. With rows (90,3), (50,7), (50,8), the key (50,8) gives 2 and
  // (40,9) gives 3, one past the end, so callers check before they index.
  size_t PositionOf(int32_t value, int64_t seq) const {
    return static_cast<size_t>(std::lower_bound(rows.begin(), rows.end(), std::pair(value, seq),
                                                [](const Row& row, const std::pair<int32_t, int64_t>& key) {
                                                  return Before(row, key.first, key.second);
                                                }) -
                               rows.begin());
  }
  void Move(const std::string& playerId, const std::optional<StatisticRow>& old, const StatisticRow& now) {
    // The old row goes first, and the new position is worked out after that; counted before, it
    // would be one too far for a player who drops. The player id is compared so that another
    // player's row is not erased when the board lacks the expected one.
    if (old) {
      const size_t at = PositionOf(old->value, old->seq);
      if (at < rows.size() && rows[at].playerId == playerId) rows.erase(rows.begin() + static_cast<long>(at));
    }
    // For rows (90,3), (50,7), (40,2), a rise of the middle player to 95 with `seq` 9 erases index
    // 1 and inserts at 0.
    rows.insert(rows.begin() + static_cast<long>(PositionOf(now.value, now.seq)), Row{now.value, now.seq, playerId});
  }
};

// ---------------------------------------------------------------------------

std::unique_ptr<BackendCore> BackendCore::Open(const std::string& path, BackendRules rules, std::string& error) {
  std::string movedTo;
  std::unique_ptr<Database> db = Database::Open(path, error, movedTo);
  if (!db) return nullptr;
  // `error` is also filled on success when the old file was set aside, so callers judge failure by
  // the null pointer and not by the text.
  if (!movedTo.empty()) error = path + " was not a database; moved to " + movedTo;
  return std::unique_ptr<BackendCore>(new BackendCore(std::move(db), std::move(rules)));
}

BackendCore::BackendCore(std::unique_ptr<Database> db, BackendRules rules)
    : db_(std::move(db)), rules_(std::move(rules)), clock_([] { return std::chrono::system_clock::now(); }) {}

BackendCore::~BackendCore() = default;

void BackendCore::SetClock(Clock clock) {
  std::lock_guard lock(mutex_);
  // An empty function brings the system clock back. GetTime and the life of Google codes follow
  // this clock; the stored created and updated times do not.
  clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); });
}

// Takes no lock: the caller holds `mutex_`. An empty ticket and an unknown one get the same
// answer.
Reply<std::string> BackendCore::Session(std::string_view ticket) const {
  if (!ticket.empty()) {
    if (auto it = sessions_.find(std::string(ticket)); it != sessions_.end()) return Reply<std::string>::Of(it->second);
  }
  return Fail<std::string>(ErrorCode::kNotLoggedIn, "No session: log in first");
}

std::string BackendCore::PlayerOf(std::string_view ticket) const {
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  // Empty when the ticket opens no session.
  return session.ok() ? *session.result : std::string();
}

void BackendCore::EndSession(std::string_view ticket) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(ticket));
  if (it == sessions_.end()) return;
  // The per-player list is cleaned while `it` still points to the ticket and its player; erasing
  // the session first would leave nothing to read them from. A ticket that is not known was
  // ignored above.
  std::erase(ticketsOf_[it->second], it->first);
  sessions_.erase(it);
}

// The last step of every login. Callers hold `mutex_` and have already committed the account, so
// no ticket is handed out for a player the store does not have.
Reply<LoginResult> BackendCore::StartSession(LoginResult result) {
  std::string ticket = RandomHex(32, false);
  if (ticket.empty()) return Fail<LoginResult>(ErrorCode::kServiceUnavailable, "Cannot make a session ticket");
  std::vector<std::string>& held = ticketsOf_[result.playerId];
  // Tickets are appended, so the front one is the oldest. A player at the limit loses that
  // session, and its holder gets kNotLoggedIn on the next call.
  if (held.size() >= kSessionsPerPlayer) {
    sessions_.erase(held.front());
    held.erase(held.begin());
  }
  // The ticket is copied into both maps before it is moved into the result; the order matters,
  // since a moved-from string would be stored otherwise.
  held.push_back(ticket);
  sessions_[ticket] = result.playerId;
  result.sessionTicket = std::move(ticket);
  return Reply<LoginResult>::Of(std::move(result));
}

Reply<LoginResult> BackendCore::LoginWithCustomId(const LoginWithCustomIdRequest& request) {
  if (request.customId.empty() || request.customId.size() > Limits::kMaxCustomIdBytes) {
    return Fail<LoginResult>(ErrorCode::kInvalidParams, "A custom id has 1 to 100 bytes");
  }
  std::lock_guard lock(mutex_);
  // The write lock is taken for a known custom id too, since only the look-up inside tells whether
  // an account has to be made.
  Transaction transaction(db_->get());
  if (!transaction.began()) return Reply<LoginResult>::Fail(db_->StorageError());
  Reply<FoundPlayer> found = FindOrMakePlayer(db_->get(), request.customId, request.createAccount, db_->StorageError());
  if (!found.ok()) return Reply<LoginResult>::Fail(found.error);
  if (!transaction.Commit()) return Reply<LoginResult>::Fail(db_->StorageError());
  return StartSession(LoginResult{found.result->playerId, found.result->newlyCreated, {}});
}

Reply<LoginResult> BackendCore::LoginWithFacebook(const LoginWithFacebookRequest& request) {
  if (request.accessToken.empty() || request.accessToken.size() > Limits::kMaxTokenBytes) {
    return Fail<LoginResult>(ErrorCode::kInvalidSocialToken, "The social-network token is not valid");
  }
  std::lock_guard lock(mutex_);
  sqlite3* db = db_->get();
  Transaction transaction(db);
  if (!transaction.began()) return Reply<LoginResult>::Fail(db_->StorageError());
  // One read tells three cases apart: no row means the token is unknown, a row with a null player
  // means an identity without an account, and a full row gives the account to log in.
  Statement token(db,
                  "SELECT t.social_id, l.player_id FROM social_tokens t "
                  "LEFT JOIN social_links l ON l.social_id = t.social_id WHERE t.token_sha256 = ?1");
  token.Bind(1, Sha256Hex(request.accessToken));
  const int rc = token.Step();
  if (rc == SQLITE_DONE) return Fail<LoginResult>(ErrorCode::kInvalidSocialToken, "The social-network token is not valid");
  if (rc != SQLITE_ROW) return Reply<LoginResult>::Fail(db_->StorageError());
  const std::string socialId = token.Text(0);
  LoginResult result;
  if (!token.IsNull(1)) {
    result.playerId = token.Text(1);
  } else {
    if (!request.createAccount) return Fail<LoginResult>(ErrorCode::kAccountNotFound, "No account has this identity");
    // The account's custom id is a secret nobody holds, so that only the
    // social login reaches it.
    const std::string secret = RandomHex(32, false);
    if (secret.empty()) return Fail<LoginResult>(ErrorCode::kServiceUnavailable, "Cannot make an account id");
    Reply<FoundPlayer> made = FindOrMakePlayer(db, "social-" + secret, true, db_->StorageError());
    if (!made.ok()) return Reply<LoginResult>::Fail(made.error);
    // Account and link are made in one transaction, so a failure here also takes back the new
    // account, which nobody could reach without the link.
    Statement link(db, "INSERT INTO social_links (social_id, player_id) VALUES (?1, ?2)");
    link.Bind(1, socialId).Bind(2, made.result->playerId);
    if (link.Step() != SQLITE_DONE) return Reply<LoginResult>::Fail(db_->StorageError());
    result.playerId = made.result->playerId;
    result.newlyCreated = true;
  }
  if (!transaction.Commit()) return Reply<LoginResult>::Fail(db_->StorageError());
  return StartSession(std::move(result));
}

Reply<LoginResult> BackendCore::RegisterPlayFabUser(const RegisterPlayFabUserRequest& request) {
  if (!IsEmailAddress(request.email)) return Fail<LoginResult>(ErrorCode::kInvalidParams, "The e-mail address is not valid");
  if (!IsUsername(request.username)) {
    return Fail<LoginResult>(ErrorCode::kInvalidParams, "A user name has 3 to 20 letters, digits, '_' or '-'");
  }
  if (!IsPassword(request.password)) return Fail<LoginResult>(ErrorCode::kInvalidParams, "A password has 6 to 100 bytes");
  // Salt and digest are made before the lock is taken: the digest is slow on purpose and would
  // hold up the other calls.
  const std::string salt = RandomHex(16, false);
  const std::string digest = salt.empty() ? std::string() : PasswordDigest(request.password, salt);
  if (digest.empty()) return Fail<LoginResult>(ErrorCode::kServiceUnavailable, "Cannot keep the password");
  std::lock_guard lock(mutex_);
  sqlite3* db = db_->get();
  Transaction transaction(db);
  if (!transaction.began()) return Reply<LoginResult>::Fail(db_->StorageError());
  Statement taken(db, "SELECT email = ?1 COLLATE NOCASE FROM email_accounts WHERE email = ?1 OR username = ?2");
  taken.Bind(1, request.email).Bind(2, request.username);
  const int rc = taken.Step();
  if (rc == SQLITE_ROW) {
    return taken.Int(0) ? Fail<LoginResult>(ErrorCode::kEmailAddressNotAvailable, "The e-mail address is taken")
                        : Fail<LoginResult>(ErrorCode::kUsernameNotAvailable, "The user name is taken");
  }
  if (rc != SQLITE_DONE) return Reply<LoginResult>::Fail(db_->StorageError());
  // As with a social account, the custom id is a secret nobody holds.
  const std::string secret = RandomHex(32, false);
  if (secret.empty()) return Fail<LoginResult>(ErrorCode::kServiceUnavailable, "Cannot make an account id");
  Reply<FoundPlayer> made = FindOrMakePlayer(db, "email-" + secret, true, db_->StorageError());
  if (!made.ok()) return Reply<LoginResult>::Fail(made.error);
  Statement insert(db,
                   "INSERT INTO email_accounts (email, username, player_id, salt, password_digest) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, request.email).Bind(2, request.username).Bind(3, made.result->playerId).Bind(4, salt).Bind(5, digest);
  // The commit is reached only if the insert succeeded; otherwise the new player row is rolled
  // back with it.
  if (insert.Step() != SQLITE_DONE || !transaction.Commit()) return Reply<LoginResult>::Fail(db_->StorageError());
  return StartSession(LoginResult{made.result->playerId, true, {}});
}

Reply<LoginResult> BackendCore::LoginWithEmailAddress(const LoginWithEmailAddressRequest& request) {
  // One and the same answer for a malformed address, an unknown one and a wrong password, so that
  // the reply does not tell them apart.
  const CloudError refused{ErrorCode::kInvalidEmailOrPassword, "The e-mail address or the password is wrong"};
  if (!IsEmailAddress(request.email) || !IsPassword(request.password)) return Reply<LoginResult>::Fail(refused);
  std::string playerId, salt, stored;
  {
    // The lock covers just the read. It is released for the slow digest below and taken again to
    // start the session.
    std::lock_guard lock(mutex_);
    Statement find(db_->get(), "SELECT player_id, salt, password_digest FROM email_accounts WHERE email = ?1");
    find.Bind(1, request.email);
    const int rc = find.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Reply<LoginResult>::Fail(db_->StorageError());
    if (rc == SQLITE_ROW) {
      playerId = find.Text(0);
      salt = find.Text(1);
      stored = find.Text(2);
    }
  }
  // The digest is worked out for an unknown address too, so that the time
  // of the answer does not tell which addresses have accounts.
  const std::string digest = PasswordDigest(request.password, salt.empty() ? std::string(32, '0') : salt);
  // The player id is tested on its own, because an unknown address leaves `stored` empty and a
  // failed digest is empty as well: the two would match. Sizes must be equal before CRYPTO_memcmp,
  // whose time does not depend on where the bytes differ.
  if (playerId.empty() || digest.size() != stored.size() ||
      CRYPTO_memcmp(digest.data(), stored.data(), digest.size()) != 0) {
    return Reply<LoginResult>::Fail(refused);
  }
  std::lock_guard lock(mutex_);
  return StartSession(LoginResult{playerId, false, {}});
}

Reply<Empty> BackendCore::LinkFacebookAccount(std::string_view ticket, const LinkFacebookAccountRequest& request) {
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<Empty>::Fail(session.error);
  const std::string& me = *session.result;
  if (request.accessToken.empty() || request.accessToken.size() > Limits::kMaxTokenBytes) {
    return Fail<Empty>(ErrorCode::kInvalidSocialToken, "The social-network token is not valid");
  }
  sqlite3* db = db_->get();
  Transaction transaction(db);
  if (!transaction.began()) return Reply<Empty>::Fail(db_->StorageError());
  Statement token(db,
                  "SELECT t.social_id, l.player_id FROM social_tokens t "
                  "LEFT JOIN social_links l ON l.social_id = t.social_id WHERE t.token_sha256 = ?1");
  token.Bind(1, Sha256Hex(request.accessToken));
  const int rc = token.Step();
  if (rc == SQLITE_DONE) return Fail<Empty>(ErrorCode::kInvalidSocialToken, "The social-network token is not valid");
  if (rc != SQLITE_ROW) return Reply<Empty>::Fail(db_->StorageError());
  const std::string socialId = token.Text(0);
  const std::optional<std::string> holder = token.IsNull(1) ? std::nullopt : std::optional(token.Text(1));
  // An identity without a holder does not equal any id, so this is true only for a link the player
  // already has. It succeeds without a write.
  if (holder == me) return Reply<Empty>::Of({});
  if (holder && !request.forceLink) {
    return Fail<Empty>(ErrorCode::kLinkedAccountAlreadyClaimed, "Another account holds this social identity");
  }
  // One identity per account and one account per identity.
  Statement unlink(db, "DELETE FROM social_links WHERE social_id = ?1 OR player_id = ?2");
  unlink.Bind(1, socialId).Bind(2, me);
  Statement link(db, "INSERT INTO social_links (social_id, player_id) VALUES (?1, ?2)");
  link.Bind(1, socialId).Bind(2, me);
  // The delete must run before the insert, as both columns are unique. With links S1 to A and S2
  // to B, B forcing S1 removes both rows and leaves S1 to B: A keeps no social identity and S2 is
  // free again. The && order hidden in these tests stops at the first failure, and the rollback
  // restores the old links.
  if (unlink.Step() != SQLITE_DONE || link.Step() != SQLITE_DONE || !transaction.Commit()) {
    return Reply<Empty>::Fail(db_->StorageError());
  }
  return Reply<Empty>::Of({});
}

// Reads `clock_`, which SetClock may replace, so the caller holds `mutex_`.
int64_t BackendCore::ClockMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_().time_since_epoch()).count();
}

// Runs inside the caller's transaction and does not use the code up. UseGoogleAuthCode does that
// once the call is about to succeed, so a link refused because another account holds the identity
// leaves the code good for a login.
Reply<std::string> BackendCore::GoogleIdentityOf(const std::string& serverAuthCode) {
  const CloudError refused{ErrorCode::kInvalidSocialToken, "The Google sign-in code is not valid"};
  if (serverAuthCode.empty() || serverAuthCode.size() > Limits::kMaxTokenBytes) return Reply<std::string>::Fail(refused);
  sqlite3* db = db_->get();
  // Old codes are swept out first, so the look-up below needs no test of time. The limit itself
  // counts as expired: a code with expires_ms 5000 is gone when the clock reads 5000. If the
  // caller rolls back, the sweep is undone and simply happens again next time.
  Statement expired(db, "DELETE FROM google_auth_codes WHERE expires_ms <= ?1");
  expired.Bind(1, ClockMs());
  if (expired.Step() != SQLITE_DONE) return Reply<std::string>::Fail(db_->StorageError());
  Statement code(db, "SELECT google_id FROM google_auth_codes WHERE code_sha256 = ?1");
  code.Bind(1, Sha256Hex(serverAuthCode));
  const int rc = code.Step();
  if (rc == SQLITE_DONE) return Reply<std::string>::Fail(refused);
  if (rc != SQLITE_ROW) return Reply<std::string>::Fail(db_->StorageError());
  return Reply<std::string>::Of(code.Text(0));
}

bool BackendCore::UseGoogleAuthCode(const std::string& serverAuthCode) {
  Statement use(db_->get(), "DELETE FROM google_auth_codes WHERE code_sha256 = ?1");
  use.Bind(1, Sha256Hex(serverAuthCode));
  // True means the delete ran, not that a code was there. The callers have just found the code in
  // the same transaction.
  return use.Step() == SQLITE_DONE;
}

Reply<Empty> BackendCore::LinkGoogleAccount(std::string_view ticket, const LinkGoogleAccountRequest& request) {
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<Empty>::Fail(session.error);
  const std::string& me = *session.result;
  sqlite3* db = db_->get();
  Transaction transaction(db);
  if (!transaction.began()) return Reply<Empty>::Fail(db_->StorageError());
  Reply<std::string> identity = GoogleIdentityOf(request.serverAuthCode);
  if (!identity.ok()) return Reply<Empty>::Fail(identity.error);
  const std::string& googleId = *identity.result;
  Statement holder(db, "SELECT player_id FROM google_links WHERE google_id = ?1");
  holder.Bind(1, googleId);
  const int rc = holder.Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Reply<Empty>::Fail(db_->StorageError());
  // A link the player already has passes this test: its row is deleted and written again below,
  // and the code is used up. Unlike the social link, this call has no way to force the identity
  // away from another account.
  if (rc == SQLITE_ROW && holder.Text(0) != me) {
    return Fail<Empty>(ErrorCode::kLinkedAccountAlreadyClaimed, "Another account holds this Google identity");
  }
  // One Google identity per account and one account per identity.
  Statement unlink(db, "DELETE FROM google_links WHERE google_id = ?1 OR player_id = ?2");
  unlink.Bind(1, googleId).Bind(2, me);
  Statement link(db, "INSERT INTO google_links (google_id, player_id) VALUES (?1, ?2)");
  link.Bind(1, googleId).Bind(2, me);
  // The steps run from left to right and stop at the first failure. The code is spent in the same
  // transaction as the link, so it cannot be lost without a link or stay good after one.
  if (unlink.Step() != SQLITE_DONE || link.Step() != SQLITE_DONE || !UseGoogleAuthCode(request.serverAuthCode) ||
      !transaction.Commit()) {
    return Reply<Empty>::Fail(db_->StorageError());
  }
  return Reply<Empty>::Of({});
}

Reply<LoginResult> BackendCore::LoginWithGoogleAccount(const LoginWithGoogleAccountRequest& request) {
  std::lock_guard lock(mutex_);
  sqlite3* db = db_->get();
  Transaction transaction(db);
  if (!transaction.began()) return Reply<LoginResult>::Fail(db_->StorageError());
  Reply<std::string> identity = GoogleIdentityOf(request.serverAuthCode);
  if (!identity.ok()) return Reply<LoginResult>::Fail(identity.error);
  Statement holder(db, "SELECT player_id FROM google_links WHERE google_id = ?1");
  holder.Bind(1, *identity.result);
  const int rc = holder.Step();
  // No account is made here. The early return rolls back before the code is spent, so it can still
  // be used to link the identity until it expires.
  if (rc == SQLITE_DONE) return Fail<LoginResult>(ErrorCode::kAccountNotFound, "No account has this Google identity");
  if (rc != SQLITE_ROW) return Reply<LoginResult>::Fail(db_->StorageError());
  LoginResult result{holder.Text(0), false, {}};
  if (!UseGoogleAuthCode(request.serverAuthCode) || !transaction.Commit()) {
    return Reply<LoginResult>::Fail(db_->StorageError());
  }
  return StartSession(std::move(result));
}

Reply<UpdateUserDataResult> BackendCore::UpdateUserData(std::string_view ticket, const UpdateUserDataRequest& request) {
  using R = UpdateUserDataResult;
  // Sets and removals share one limit, and a key listed twice for removal counts twice.
  const size_t keys = request.data.size() + request.keysToRemove.size();
  if (keys == 0) return Fail<R>(ErrorCode::kInvalidParams, "Nothing to update");
  if (keys > Limits::kMaxKeysPerUpdate) {
    return Fail<R>(ErrorCode::kInvalidParams, "At most " + std::to_string(Limits::kMaxKeysPerUpdate) + " keys per update");
  }
  // A set makes the check against `data` below quick.
  const std::set<std::string> removed(request.keysToRemove.begin(), request.keysToRemove.end());
  if (removed.count(std::string())) return Fail<R>(ErrorCode::kInvalidParams, "A key is empty");
  for (const std::string& key : removed) {
    if (key.size() > Limits::kMaxKeyBytes) return Fail<R>(ErrorCode::kInvalidParams, "A key has at most 100 bytes");
  }
  for (const auto& [key, value] : request.data) {
    if (key.empty()) return Fail<R>(ErrorCode::kInvalidParams, "A key is empty");
    if (key.size() > Limits::kMaxKeyBytes) return Fail<R>(ErrorCode::kInvalidParams, "A key has at most 100 bytes");
    // Removals run after the writes below, so such a key would be stored and deleted again in one
    // call.
    if (removed.count(key)) return Fail<R>(ErrorCode::kInvalidParams, "A key is both set and removed");
    if (value.size() > Limits::kMaxValueBytes) return Fail<R>(ErrorCode::kDataTooLarge, "The value of a key is too large");
  }
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<R>::Fail(session.error);
  const std::string& me = *session.result;
  sqlite3* db = db_->get();
  Transaction transaction(db);
  if (!transaction.began()) return Reply<R>::Fail(db_->StorageError());
  // Taken once, so the keys of one update carry the same time.
  const int64_t now = NowMs();
  for (const auto& [key, value] : request.data) {
    Statement upsert(db,
                     "INSERT INTO user_data (player_id, key, value, permission, updated_ms) "
                     "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (player_id, key) DO UPDATE SET "
                     "value = excluded.value, permission = excluded.permission, updated_ms = excluded.updated_ms");
    upsert.Bind(1, me).Bind(2, key).Bind(3, value).Bind(4, static_cast<int64_t>(request.permission)).Bind(5, now);
    if (upsert.Step() != SQLITE_DONE) return Reply<R>::Fail(db_->StorageError());
  }
  // Removing a key the player does not have is no error: the delete affects no row and still ends
  // as done.
  for (const std::string& key : request.keysToRemove) {
    Statement remove(db, "DELETE FROM user_data WHERE player_id = ?1 AND key = ?2");
    remove.Bind(1, me).Bind(2, key);
    if (remove.Step() != SQLITE_DONE) return Reply<R>::Fail(db_->StorageError());
  }
  // The version rises by one per request, however many keys it touches: at 4, an update of three
  // keys gives 5. A request that only removes absent keys raises it too.
  Statement bump(db, "UPDATE players SET data_version = data_version + 1 WHERE player_id = ?1 RETURNING data_version");
  bump.Bind(1, me);
  if (bump.Step() != SQLITE_ROW) return Reply<R>::Fail(db_->StorageError());
  R result{static_cast<uint32_t>(bump.Int(0))};
  // The statement has to be stepped to its end first, since SQLite refuses to commit while a
  // writing statement is still in progress.
  if (bump.Step() != SQLITE_DONE || !transaction.Commit()) return Reply<R>::Fail(db_->StorageError());
  return Reply<R>::Of(result);
}

Reply<GetUserDataResult> BackendCore::GetUserData(std::string_view ticket, const GetUserDataRequest& request) {
  using R = GetUserDataResult;
  if (request.keys.size() > kMaxKeysPerRead) return Fail<R>(ErrorCode::kInvalidParams, "At most 100 keys per read");
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<R>::Fail(session.error);
  // An empty player id means the caller's own data.
  const std::string& whose = request.playerId.empty() ? *session.result : request.playerId;
  const bool own = whose == *session.result;
  sqlite3* db = db_->get();
  // Asked separately so that an unknown player is told apart from one who has stored nothing.
  Statement player(db, "SELECT data_version FROM players WHERE player_id = ?1");
  player.Bind(1, whose);
  const int rc = player.Step();
  if (rc == SQLITE_DONE) return Fail<R>(ErrorCode::kAccountNotFound, "No such player");
  if (rc != SQLITE_ROW) return Reply<R>::Fail(db_->StorageError());
  R result;
  result.dataVersion = static_cast<uint32_t>(player.Int(0));

  // Used by both forms of the read. It drains the rows into `result` and is false when the
  // stepping ended in an error.
  auto take = [&](Statement& rows) -> bool {
    int step;
    while ((step = rows.Step()) == SQLITE_ROW) {
      const std::string key = rows.Text(0);
      // A stored 1 means public; other numbers read as private.
      UserDataRecord record{rows.Text(1), rows.Int(2) == 1 ? UserDataPermission::kPublic : UserDataPermission::kPrivate,
                            std::chrono::system_clock::time_point(std::chrono::milliseconds(rows.Int(3)))};
      if (!own) {
        // For another player's data the rules decide what shows, not the stored permission: a key
        // they do not list is left out, as is a listed one whose text is no JSON object. The
        // caller sees a missing key and no error.
        auto fields = rules_.publicFields.find(key);
        if (fields == rules_.publicFields.end()) continue;
        std::optional<std::string> shown = PublicPart(record.value, fields->second);
        if (!shown) continue;
        record.value = std::move(*shown);
        record.permission = UserDataPermission::kPublic;
      }
      result.data[key] = std::move(record);
    }
    return step == SQLITE_DONE;
  };
  if (request.keys.empty()) {
    Statement rows(db, "SELECT key, value, permission, updated_ms FROM user_data WHERE player_id = ?1");
    rows.Bind(1, whose);
    if (!take(rows)) return Reply<R>::Fail(db_->StorageError());
    return Reply<R>::Of(std::move(result));
  }
  Statement rows(db, "SELECT key, value, permission, updated_ms FROM user_data WHERE player_id = ?1 AND key = ?2");
  for (const std::string& key : request.keys) {
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
    // comes first; before the first key it does nothing. A key that is not stored adds nothing to
    // the result.
    rows.Reset();
    rows.Bind(1, whose).Bind(2, key);
    if (!take(rows)) return Reply<R>::Fail(db_->StorageError());
  }
  return Reply<R>::Of(std::move(result));
}

Reply<UpdatePlayerStatisticsResult> BackendCore::UpdatePlayerStatistics(std::string_view ticket,
                                                                        const UpdatePlayerStatisticsRequest& request) {
  using R = UpdatePlayerStatisticsResult;
  if (request.statistics.empty() || request.statistics.size() > Limits::kMaxStatisticsPerUpdate) {
    return Fail<R>(ErrorCode::kInvalidParams,
                   "One to " + std::to_string(Limits::kMaxStatisticsPerUpdate) + " statistics per update");
  }
  for (const StatisticUpdate& update : request.statistics) {
    // One statistic that is unlisted or out of range refuses the whole request before anything is
    // written. Both bounds are allowed values.
    auto bounds = rules_.statistics.find(update.statisticName);
    if (bounds == rules_.statistics.end()) {
      return Fail<R>(ErrorCode::kInvalidParams, "No statistic of that name may be posted");
    }
    if (update.value < bounds->second.min || update.value > bounds->second.max) {
      return Fail<R>(ErrorCode::kInvalidParams, "\"" + update.statisticName + "\" takes " +
                                                    std::to_string(bounds->second.min) + " to " +
                                                    std::to_string(bounds->second.max));
    }
  }
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<R>::Fail(session.error);
  const std::string& me = *session.result;
  sqlite3* db = db_->get();
  // One change to replay on the boards. The list is filled during the transaction and used after
  // it, so a rollback leaves the boards untouched.
  struct Moved {
    std::string name;
    std::optional<StatisticRow> old;
    StatisticRow now;
  };
  std::vector<Moved> moved;
  {
    Transaction transaction(db);
    if (!transaction.began()) return Reply<R>::Fail(db_->StorageError());
    for (const StatisticUpdate& update : request.statistics) {
      bool failed = false;
      // Reads what earlier updates of this request wrote. For one name sent with 10 and then 20,
      // the first entry goes from no row to 10 and the second from 10 to 20.
      std::optional<StatisticRow> old = ReadStatistic(db, me, update.statisticName, failed);
      if (failed) return Reply<R>::Fail(db_->StorageError());
      std::optional<StatisticRow> now = WriteStatistic(db, me, update.statisticName, update.value, old);
      if (!now) return Reply<R>::Fail(db_->StorageError());
      moved.push_back({update.statisticName, old, *now});
    }
    if (!transaction.Commit()) return Reply<R>::Fail(db_->StorageError());
  }
  // Written: the boards in memory follow. A name twice in one request moves
  // twice, from the row the first move left.
  for (const Moved& move : moved) {
    // A board that is not loaded needs nothing: BoardOf will read it from the store, with these
    // values in it.
    if (auto it = boards_.find(move.name); it != boards_.end()) it->second->Move(me, move.old, move.now);
  }
  return Reply<R>::Of({});
}

// Needs `mutex_`. The pointer is good until the boards are next cleared, so it must not outlive
// the lock. Null, with `error` set, when the store cannot be read.
BackendCore::Board* BackendCore::BoardOf(const std::string& statisticName, CloudError& error) {
  const int64_t version = db_->DataVersion();
  // The number does not say which statistic another process wrote, so all boards go. Writes made
  // here do not change it; for those, Move and ForgetBoards keep the copies right.
  if (version != boardsVersion_) {
    boards_.clear();
    boardsVersion_ = version;
  }
  if (auto it = boards_.find(statisticName); it != boards_.end()) return it->second.get();
  auto board = std::make_unique<Board>();
  // The sort must match Board::Before exactly.
  Statement rows(db_->get(), "SELECT player_id, value, seq FROM statistics WHERE name = ?1 ORDER BY value DESC, seq ASC");
  rows.Bind(1, statisticName);
  int step;
  while ((step = rows.Step()) == SQLITE_ROW) {
    board->rows.push_back({static_cast<int32_t>(rows.Int(1)), rows.Int(2), rows.Text(0)});
  }
  // A board read only in part is dropped and not kept, so the next call tries again.
  if (step != SQLITE_DONE) {
    error = db_->StorageError();
    return nullptr;
  }
  return boards_.emplace(statisticName, std::move(board)).first->second.get();
}

// For writes that are not replayed row by row: the next read of a board loads it from the store.
// The caller holds `mutex_`.
void BackendCore::ForgetBoards() { boards_.clear(); }

Reply<GetLeaderboardResult> BackendCore::Rows(const Board& board, size_t start, size_t count,
                                              const std::optional<ProfileConstraints>& constraints) {
  GetLeaderboardResult result;
  // With 50 rows, start 40 and count 20 end at 50 and give ten rows. A start of 60 is past the end
  // and gives an empty page, which is a success.
  const size_t end = std::min(board.rows.size(), start + count);
  if (start >= end) return Reply<GetLeaderboardResult>::Of(std::move(result));
  // Prepared once and run again for each row. The LEFT JOINs still give a row for a player without
  // a name or a profile, with NULL in those columns.
  Statement profile(db_->get(),
                    "SELECT d.name, p.avatar_url, p.country_code FROM players pl "
                    "LEFT JOIN display_names d ON d.player_id = pl.player_id "
                    "LEFT JOIN profiles p ON p.player_id = pl.player_id WHERE pl.player_id = ?1");
  result.leaderboard.reserve(end - start);
  for (size_t i = start; i < end; ++i) {
    const Board::Row& row = board.rows[i];
    // The position is the zero-based index on the whole board, not within the page.
    PlayerLeaderboardEntry entry{row.playerId, {}, static_cast<int>(i), row.value, std::nullopt};
    profile.Reset();
    profile.Bind(1, row.playerId);
    const int rc = profile.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Reply<GetLeaderboardResult>::Fail(db_->StorageError());
    if (rc == SQLITE_ROW) {
      entry.displayName = profile.Text(0);
      // The profile stays unset unless the request asks for some part of it. A part that was asked
      // for but is NULL in the store keeps its default.
      if (constraints && constraints->any()) {
        PlayerProfile shown;
        shown.playerId = row.playerId;
        if (constraints->showDisplayName && !profile.IsNull(0)) shown.displayName = profile.Text(0);
        if (constraints->showAvatarUrl && !profile.IsNull(1)) shown.avatarUrl = profile.Text(1);
        if (constraints->showLocations && !profile.IsNull(2)) shown.locations.push_back({profile.Text(2)});
        entry.profile = std::move(shown);
      }
    }
    result.leaderboard.push_back(std::move(entry));
  }
  return Reply<GetLeaderboardResult>::Of(std::move(result));
}

namespace {

// The check shared by both leaderboard reads; no value means the request is in order.
std::optional<CloudError> CheckBoardRead(const std::string& statisticName, int maxResultsCount) {
  if (statisticName.empty() || statisticName.size() > Limits::kMaxNameBytes || maxResultsCount < 1 ||
      maxResultsCount > Limits::kMaxLeaderboardRows) {
    return Error(ErrorCode::kInvalidParams, "A leaderboard read names a statistic and 1 to 100 rows");
  }
  return std::nullopt;
}

}  // namespace

Reply<GetLeaderboardResult> BackendCore::GetLeaderboard(std::string_view ticket, const GetLeaderboardRequest& request) {
  using R = GetLeaderboardResult;
  if (auto bad = CheckBoardRead(request.statisticName, request.maxResultsCount)) return Reply<R>::Fail(*bad);
  // Tested before the cast to size_t below, which would turn -1 into a huge position.
  if (request.startPosition < 0) return Fail<R>(ErrorCode::kInvalidParams, "A start position is 0 or more");
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<R>::Fail(session.error);
  CloudError error;
  Board* board = BoardOf(request.statisticName, error);
  if (!board) return Reply<R>::Fail(error);
  return Rows(*board, static_cast<size_t>(request.startPosition), static_cast<size_t>(request.maxResultsCount),
              request.profileConstraints);
}

Reply<GetLeaderboardResult> BackendCore::GetLeaderboardAroundPlayer(std::string_view ticket,
                                                                    const GetLeaderboardAroundPlayerRequest& request) {
  using R = GetLeaderboardResult;
  if (auto bad = CheckBoardRead(request.statisticName, request.maxResultsCount)) return Reply<R>::Fail(*bad);
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<R>::Fail(session.error);
  const std::string& whose = request.playFabId.empty() ? *session.result : request.playFabId;
  CloudError error;
  Board* board = BoardOf(request.statisticName, error);
  if (!board) return Reply<R>::Fail(error);
  bool failed = false;
  // The board is searched by value and `seq`, not by player id, so the player's own row is fetched
  // from the store to get that key.
  std::optional<StatisticRow> own = ReadStatistic(db_->get(), whose, request.statisticName, failed);
  if (failed) return Reply<R>::Fail(db_->StorageError());
  // A player without the statistic has no neighbourhood.
  if (!own) return Reply<R>::Of({});
  const size_t total = board->rows.size();
  // With 100 rows and 11 asked for, `half` is 5. Position 50 starts at 45 and shows 45 to 55;
  // position 2 starts at 0; position 98 would start at 93 but is held to 100 - 11 = 89, so the
  // page stays full. On a board of 4 rows `count` is 4 and the start is 0.
  const size_t position = std::min(board->PositionOf(own->value, own->seq), total);
  const size_t count = std::min(static_cast<size_t>(request.maxResultsCount), total);
  const size_t half = static_cast<size_t>(request.maxResultsCount / 2);
  const size_t start = std::min(position > half ? position - half : 0, total - count);
  return Rows(*board, start, count, request.profileConstraints);
}

Reply<Empty> BackendCore::UpdateUserTitleDisplayName(std::string_view ticket,
                                                     const UpdateUserTitleDisplayNameRequest& request) {
  if (request.displayName.empty() || request.displayName.size() > Limits::kMaxNameBytes) {
    return Fail<Empty>(ErrorCode::kInvalidParams, "A display name has 1 to 100 bytes");
  }
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<Empty>::Fail(session.error);
  // A single statement is its own transaction in SQLite, so none is opened here.
  if (!SetDisplayName(db_->get(), *session.result, request.displayName)) return Reply<Empty>::Fail(db_->StorageError());
  return Reply<Empty>::Of({});
}

Reply<Empty> BackendCore::UpdateAvatarUrl(std::string_view ticket, const UpdateAvatarUrlRequest& request) {
  if (request.imageUrl.size() > Limits::kMaxUrlBytes) {
    return Fail<Empty>(ErrorCode::kInvalidParams, "An avatar address has at most 1000 bytes");
  }
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<Empty>::Fail(session.error);
  // Changes the address alone: the country in the same row stays as it was. An empty address is
  // accepted and stored as empty text.
  Statement upsert(db_->get(),
                   "INSERT INTO profiles (player_id, avatar_url) VALUES (?1, ?2) "
                   "ON CONFLICT (player_id) DO UPDATE SET avatar_url = excluded.avatar_url");
  upsert.Bind(1, *session.result).Bind(2, request.imageUrl);
  if (upsert.Step() != SQLITE_DONE) return Reply<Empty>::Fail(db_->StorageError());
  return Reply<Empty>::Of({});
}

Reply<GetTimeResult> BackendCore::GetTime(std::string_view ticket) {
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<GetTimeResult>::Fail(session.error);
  return Reply<GetTimeResult>::Of({clock_()});
}

Reply<GetStoreItemsResult> BackendCore::GetStoreItems(std::string_view ticket, const GetStoreItemsRequest& request) {
  std::lock_guard lock(mutex_);
  Reply<std::string> session = Session(ticket);
  if (!session.ok()) return Reply<GetStoreItemsResult>::Fail(session.error);
  // Points into `rules_`, whose items SetItemCustomData can change, so the items are copied out
  // while the lock is held.
  const BackendRules::Store* store = rules_.FindStore(request.catalogVersion, request.storeId);
  if (!store) return Fail<GetStoreItemsResult>(ErrorCode::kInvalidParams, "No such store in that catalogue");
  GetStoreItemsResult result;
  for (const BackendRules::Item& item : store->items) result.store.push_back({item.itemId, item.customData});
  return Reply<GetStoreItemsResult>::Of(std::move(result));
}

// ---- Tools and tests -------------------------------------------------------

bool BackendCore::SetItemCustomData(std::string_view catalogVersion, std::string_view storeId,
                                    std::string_view itemId, std::string customData) {
  // Changes the rules in memory and not the store, so the new data lasts as long as this object.
  // False when no such item exists.
  std::lock_guard lock(mutex_);
  for (BackendRules::Store& store : rules_.stores) {
    if (store.catalogVersion != catalogVersion || store.storeId != storeId) continue;
    for (BackendRules::Item& item : store.items) {
      if (item.itemId != itemId) continue;
      item.customData = std::move(customData);
      return true;
    }
  }
  return false;
}

// All or nothing: on a failure the transaction is rolled back and the list is empty. A custom id
// that already exists is reused, with its name and the given statistics overwritten. Ids come back
// in the order of the input. The bounds in `rules_` are not applied here.
std::vector<std::string> BackendCore::AddPlayers(const std::vector<SeedPlayer>& players) {
  std::lock_guard lock(mutex_);
  sqlite3* db = db_->get();
  Transaction transaction(db);
  if (!transaction.began()) return {};
  std::vector<std::string> ids;
  ids.reserve(players.size());
  for (const SeedPlayer& seed : players) {
    Reply<FoundPlayer> found = FindOrMakePlayer(db, seed.customId, true, db_->StorageError());
    if (!found.ok()) return {};
    const std::string& id = found.result->playerId;
    // An empty name leaves the one a reused account already has.
    if (!seed.displayName.empty() && !SetDisplayName(db, id, seed.displayName)) return {};
    for (const auto& [name, value] : seed.statistics) {
      bool failed = false;
      std::optional<StatisticRow> old = ReadStatistic(db, id, name, failed);
      if (failed || !WriteStatistic(db, id, name, value, old)) return {};
    }
    ids.push_back(id);
  }
  if (!transaction.Commit()) return {};
  // After the commit, and for every board at once, since any number of statistics may have
  // changed.
  ForgetBoards();
  return ids;
}

std::string BackendCore::AddPlayer(const std::string& customId, const std::string& displayName) {
  std::vector<std::string> ids = AddPlayers({SeedPlayer{customId, displayName, {}}});
  return ids.empty() ? std::string() : ids.front();
}

bool BackendCore::SetStatistic(const std::string& playerId, const std::string& statisticName, int32_t value) {
  std::lock_guard lock(mutex_);
  sqlite3* db = db_->get();
  Transaction transaction(db);
  // The tables declare no foreign keys, so SQLite would accept a statistic for a player who does
  // not exist; this check prevents that.
  if (!transaction.began() || !PlayerExists(db, playerId)) return false;
  bool failed = false;
  std::optional<StatisticRow> old = ReadStatistic(db, playerId, statisticName, failed);
  if (failed || !WriteStatistic(db, playerId, statisticName, value, old) || !transaction.Commit()) return false;
  ForgetBoards();
  return true;
}

bool BackendCore::SetCountry(const std::string& playerId, const std::string& countryCode) {
  if (!IsCountryCode(countryCode)) return false;
  std::lock_guard lock(mutex_);
  Statement upsert(db_->get(),
                   "INSERT INTO profiles (player_id, country_code) VALUES (?1, ?2) "
                   "ON CONFLICT (player_id) DO UPDATE SET country_code = excluded.country_code");
  upsert.Bind(1, playerId).Bind(2, countryCode);
  // The player is checked first; the upsert was prepared and bound above but writes nothing until
  // it is stepped.
  return PlayerExists(db_->get(), playerId) && upsert.Step() == SQLITE_DONE;
}

bool BackendCore::AddSocialToken(const std::string& accessToken, const std::string& socialId) {
  if (accessToken.empty() || socialId.empty()) return false;
  const std::string digest = Sha256Hex(accessToken);
  // A failed digest is empty, and storing it would make different tokens share one row.
  if (digest.empty()) return false;
  std::lock_guard lock(mutex_);
  // A token already known is pointed at the new identity. One identity may have several tokens.
  Statement upsert(db_->get(),
                   "INSERT INTO social_tokens (token_sha256, social_id) VALUES (?1, ?2) "
                   "ON CONFLICT (token_sha256) DO UPDATE SET social_id = excluded.social_id");
  upsert.Bind(1, digest).Bind(2, socialId);
  return upsert.Step() == SQLITE_DONE;
}

bool BackendCore::AddSocialIdentity(const SocialIdentity& identity) {
  if (identity.socialId.empty()) return false;
  std::lock_guard lock(mutex_);
  // Adding a known identity again refreshes its name and picture.
  Statement upsert(db_->get(),
                   "INSERT INTO social_identities (social_id, name, picture_url) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (social_id) DO UPDATE SET name = excluded.name, picture_url = excluded.picture_url");
  upsert.Bind(1, identity.socialId).Bind(2, identity.name).Bind(3, identity.pictureUrl);
  return upsert.Step() == SQLITE_DONE;
}

std::vector<SocialIdentity> BackendCore::SocialIdentities() const {
  std::lock_guard lock(mutex_);
  std::vector<SocialIdentity> identities;
  Statement all(db_->get(), "SELECT social_id, name, picture_url FROM social_identities ORDER BY social_id");
  while (all.Step() == SQLITE_ROW) identities.push_back({all.Text(0), all.Text(1), all.Text(2)});
  return identities;
}

std::string BackendCore::IssueSocialToken(const std::string& socialId) {
  {
    // The block ends the lock before AddSocialToken, which takes `mutex_` itself.
    std::lock_guard lock(mutex_);
    Statement known(db_->get(), "SELECT 1 FROM social_identities WHERE social_id = ?1");
    known.Bind(1, socialId);
    if (known.Step() != SQLITE_ROW) return {};
  }
  std::string token = RandomHex(32, false);
  if (token.empty() || !AddSocialToken(token, socialId)) return {};
  // The one time the token is available in the clear: the store has just its digest.
  return token;
}

std::optional<SocialIdentity> BackendCore::SocialIdentityOf(const std::string& accessToken) const {
  if (accessToken.empty() || accessToken.size() > Limits::kMaxTokenBytes) return std::nullopt;
  std::lock_guard lock(mutex_);
  // The inner join needs a row in social_identities, so a token added for an identity without one
  // finds nobody here, although LoginWithFacebook accepts it.
  Statement who(db_->get(),
                "SELECT i.social_id, i.name, i.picture_url FROM social_tokens t "
                "JOIN social_identities i ON i.social_id = t.social_id WHERE t.token_sha256 = ?1");
  who.Bind(1, Sha256Hex(accessToken));
  if (who.Step() != SQLITE_ROW) return std::nullopt;
  return SocialIdentity{who.Text(0), who.Text(1), who.Text(2)};
}

void BackendCore::RevokeSocialToken(const std::string& accessToken) {
  const std::string digest = Sha256Hex(accessToken);
  if (digest.empty()) return;
  std::lock_guard lock(mutex_);
  // Ends later logins with this token. The link to the account and the sessions already open stay,
  // and an unknown token changes nothing.
  Statement drop(db_->get(), "DELETE FROM social_tokens WHERE token_sha256 = ?1");
  drop.Bind(1, digest);
  drop.Step();
}

std::string BackendCore::IssueGoogleAuthCode(const std::string& googleId) {
  if (googleId.empty() || googleId.size() > Limits::kMaxCustomIdBytes) return {};
  std::string code = RandomHex(32, false);
  const std::string digest = Sha256Hex(code);
  // `code` is tested as well as `digest`: empty text has a digest of its own, so a failed
  // RandomHex would not show there.
  if (code.empty() || digest.empty()) return {};
  std::lock_guard lock(mutex_);
  // Uses the replaceable clock, the same one GoogleIdentityOf compares with, so SetClock can bring
  // a code to its end.
  const int64_t expires =
      ClockMs() + std::chrono::duration_cast<std::chrono::milliseconds>(kGoogleAuthCodeLifetime).count();
  Statement insert(db_->get(), "INSERT INTO google_auth_codes (code_sha256, google_id, expires_ms) VALUES (?1, ?2, ?3)");
  insert.Bind(1, digest).Bind(2, googleId).Bind(3, expires);
  if (insert.Step() != SQLITE_DONE) return {};
  return code;
}

}  // namespace cloud
