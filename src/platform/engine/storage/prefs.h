#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The key-value preference store: the only place the player's state is kept.
//
// Writes are visible to reads at once but are durable only after Save(). A
// crash at any moment keeps every value saved before it; the store on disk is
// never left unreadable. Main thread only.
class Prefs {
 public:
  virtual ~Prefs() = default;

  virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;

  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Makes every write so far durable. Inside a Group it is held back until
  // the outermost group closes.
  virtual void Save() = 0;

  // Writes that belong together: while one lives, Save() commits nothing, and
  // its end saves every write made so far at once, so a crash leaves the
  // store as it was before the group or as it is after it, never a part.
  // Groups nest; only the outermost one saves.
  class Group {
   public:
    explicit Group(Prefs& prefs) : prefs_(prefs) { prefs_.BeginGroup(); }
    ~Group() { prefs_.EndGroup(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

   private:
    Prefs& prefs_;
  };

  // A store that lives in memory only (tests, tools).
  static std::unique_ptr<Prefs> InMemory();

  // The store in `folder`/prefs.db, created when missing. A file that SQLite
  // finds damaged, or that is not a store at all, is moved aside (the log
  // names both paths) and a fresh store is started. A file that is fine but
  // cannot be used now (no permission, a full disk, an I/O or locking error)
  // is never moved: the log says why, this run reads what it can from it and
  // keeps its own changes in memory, and the file is left as it was.
  // Destroying the store saves, so a clean exit keeps every write. When no
  // file can be used at all (the folder cannot be created) the log says so
  // and the store lives in memory for this run.
  static std::unique_ptr<Prefs> OpenFile(const std::filesystem::path& folder);

 protected:
  // Stores without a file commit nothing, so grouping is theirs to ignore.
  virtual void BeginGroup() {}
  virtual void EndGroup() {}
};

}  // namespace engine
