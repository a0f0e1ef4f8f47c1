#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/engine/storage/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {
namespace prefs_detail {

// A stored value keeps its type: a read with another type gets the fallback.
using Value = std::variant<int, float, std::string>;
// The same, as a write binds it: text straight from the caller's view.
using ValueView = std::variant<int, float, std::string_view>;

// The keys and typed values both stores hold in memory. Every Set/Erase/Clear
// answers whether anything changed, so the SQLite store can skip writes that
// would not change the file (the profile rewrites the same values a lot).
class Table {
 public:
  int GetInt(std::string_view key, int fallback) const;
  float GetFloat(std::string_view key, float fallback) const;
  std::string GetString(std::string_view key, std::string_view fallback) const;
  bool Has(std::string_view key) const;

  bool Set(std::string_view key, Value value);
  bool Erase(std::string_view key);
  bool Clear();

  void ForEach(const std::function<void(const std::string&, const Value&)>& visit) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, Value, Hash, std::equal_to<>> values_;
};

}  // namespace prefs_detail

// The store in one SQLite file: table prefs(key TEXT PRIMARY KEY, type, value)
// in WAL mode with synchronous=FULL, so a committed Save survives a process
// crash and a power loss alike. Writes run at once inside a transaction that
// the first write after a Save opens and the next Save commits; reads come
// from the in-memory table and never touch SQLite.
//
// The destructor saves, so a clean exit keeps every write; a crash keeps only
// what was saved.
//
// When a write or a Save fails (disk full, I/O error) the value stays in
// memory, the failure is logged, and the next Save rewrites the whole table
// from memory, so nothing is reported as stored until it is.
//
// A row the store cannot take (a value that disagrees with its type code, an
// unknown code, an int beyond 32 bits, a key that is not text) is left out
// with one log line naming its key: the key reads as its default and every
// other row loads. The row stays in the file until the key is written.
class SqlitePrefs final : public Prefs {
 public:
  // Opens the store at exactly `file` (its folder must exist). A file that
  // SQLite reports as damaged or not a database (SQLITE_CORRUPT,
  // SQLITE_NOTADB, a failed integrity check) or whose tables are not a
  // store's is moved aside to "<file>.broken-<UTC time>" (with its -wal and
  // -shm files), the log names both paths, and a fresh store starts.
  //
  // Any other failure (no permission, a full disk, an I/O or locking error)
  // never moves or writes the file: the store is opened for reading only,
  // its values load, and the store runs read-only (ReadOnly()): every change
  // stays in memory for this run and the log says so. Null, with the reason
  // logged, when nothing can be read either (no file and none can be made,
  // the file unreadable).
  static std::unique_ptr<SqlitePrefs> Open(const std::filesystem::path& file);

  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  int GetInt(std::string_view key, int fallback = 0) const override;
  float GetFloat(std::string_view key, float fallback = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;

  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;

  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

  void Save() override;

  const std::filesystem::path& Path() const { return path_; }

  // Whether the last Save left writes that are not on disk yet. They stay in
  // memory and go out with the next Save that succeeds (never, read-only).
  bool LastSaveFailed() const { return last_save_failed_; }

  // The file could be read but not written when it was opened: this run
  // writes nothing to it.
  bool ReadOnly() const { return read_only_; }

  // Caps the file at `pages` pages (SQLite's max_page_count) so tests can
  // reach the disk-full path; a large number lifts the cap.
  void SetPageLimitForTesting(long long pages);

 protected:
  void BeginGroup() override;
  void EndGroup() override;

 private:
  struct Failure {
    // SQLite found the file damaged, or it is not a store: only such a file
    // is moved aside. Anything else may pass (a full disk, a permission, a
    // lock) and leaves the file alone.
    bool broken = false;
    std::string reason;
  };

  explicit SqlitePrefs(std::filesystem::path path);

  // Opens, checks and loads the file; the reason when that fails.
  std::optional<Failure> Connect();
  // Opens the file for reading only and loads it; `immutable` also skips
  // SQLite's locks and shared-memory file, for a folder nothing can be
  // created in.
  std::optional<Failure> ConnectForReading(bool immutable);
  static std::unique_ptr<SqlitePrefs> OpenForReading(std::unique_ptr<SqlitePrefs> store, const Failure& why);
  std::optional<Failure> CheckFile(bool& has_table);
  std::optional<Failure> LoadRows();
  std::optional<Failure> Prepare(bool has_table);
  Failure SqliteFailure(std::string_view step) const;
  void Disconnect();

  bool WritesGoOut() const;
  void Write(std::string_view key, const prefs_detail::ValueView& value);
  bool Upsert(std::string_view key, const prefs_detail::ValueView& value);
  // Runs a write statement; on failure keeps SQLite's message in error_text_.
  bool Step(sqlite3_stmt* statement);
  bool BeginIfNeeded();
  void NoteFailure(std::string_view what);
  void NoteUnsaved();
  void RollBack();
  bool RewriteAll();

  std::filesystem::path path_;
  prefs_detail::Table table_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* delete_all_ = nullptr;
  bool in_transaction_ = false;
  // A write failed since the last good Save: the file no longer follows the
  // table, so the next Save writes the table out whole.
  bool rewrite_needed_ = false;
  bool last_save_failed_ = false;
  bool read_only_ = false;
  // Read-only: a change was made that the file will never see.
  bool unsaved_ = false;
  int group_depth_ = 0;
  std::string error_text_;
};

}  // namespace engine
