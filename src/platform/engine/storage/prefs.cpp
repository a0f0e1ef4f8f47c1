/*
 * Keeps preferences in a typed in-memory table and chooses which store the caller gets. The
 * getters never convert between types, and the table's changing methods report whether anything
 * changed, which lets SqlitePrefs skip needless disk writes. OpenFile tries the SQLite store first
 * and falls back to a purely in-memory one, so it returns a usable store on each of its paths.
 */
#include "platform/engine/storage/prefs.h"

#include <bit>
#include <cstdint>
#include <system_error>
#include <utility>

#include "platform/engine/logging/log.h"
#include "platform/engine/storage/sqlite_prefs.h"

namespace engine {
namespace prefs_detail {
namespace {

// Floats compare by bit pattern: writing -0 over 0 (or one NaN over another)
// is a change that must reach the file.
bool SameValue(const Value& a, const Value& b) {
  // A change of type counts as a change even when the numbers agree, such as int 1 over float 1.
  // Past this check, reading b as a float cannot throw.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

// A key held under another type gives the fallback, as a missing key does: with int 3 stored,
// GetFloat with fallback 0.5 returns 0.5.
int Table::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : fallback;
}

float Table::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : fallback;
}

std::string Table::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(fallback);
}

// Ignores the type, so this can be true for a key whose getter still returns the fallback.
bool Table::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

// Returns true when the key is new or its value or type differs; SqlitePrefs writes a row only
// then.
bool Table::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
    return true;
  }
  if (SameValue(it->second, value)) return false;
  it->second = std::move(value);
  return true;
}

bool Table::Erase(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

bool Table::Clear() {
  if (values_.empty()) return false;
  values_.clear();
  return true;
}

// The visitor must not add or erase keys, since the loop is walking the live container.
void Table::ForEach(const std::function<void(const std::string&, const Value&)>& visit) const {
  for (const auto& [key, value] : values_) visit(key, value);
}

}  // namespace prefs_detail

namespace {

// Ignores the table's changed/unchanged results because there is no file to update, and inherits
// the empty group hooks for the same reason.
class MemoryPrefs final : public Prefs {
 public:
  int GetInt(std::string_view key, int fallback) const override { return table_.GetInt(key, fallback); }
  float GetFloat(std::string_view key, float fallback) const override { return table_.GetFloat(key, fallback); }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    return table_.GetString(key, fallback);
  }

  void SetInt(std::string_view key, int value) override { table_.Set(key, value); }
  void SetFloat(std::string_view key, float value) override { table_.Set(key, value); }
  // The text is copied because the view may not outlive the call.
  void SetString(std::string_view key, std::string_view value) override { table_.Set(key, std::string(value)); }

  bool HasKey(std::string_view key) const override { return table_.Has(key); }
  void DeleteKey(std::string_view key) override { table_.Erase(key); }
  void DeleteAll() override { table_.Clear(); }

  void Save() override {}

 private:
  prefs_detail::Table table_;
};

}  // namespace

std::unique_ptr<Prefs> Prefs::InMemory() { return std::make_unique<MemoryPrefs>(); }

std::unique_ptr<Prefs> Prefs::OpenFile(const std::filesystem::path& folder) {
  // The game keeps running without a writable data folder; the player only
  // loses what this session changes, and the log says so.
  std::error_code error;
  // An existing folder is not an error here, and passing the error code makes a failure come back
  // as a value instead of an exception.
  std::filesystem::create_directories(folder, error);
  if (error) {
    Log::Error(Log::Line("Prefs: could not create the folder ", folder.string(), " (", error.message(),
                         "); preferences are kept in memory only"));
    return InMemory();
  }
  // Null means no file could be used at all. A store that can be read but not written still comes
  // back non-null, in its read-only mode, so its saved values are not lost to the fallback below.
  std::unique_ptr<SqlitePrefs> store = SqlitePrefs::Open(folder / "prefs.db");
  if (!store) {
    Log::Error(Log::Line("Prefs: no store in ", folder.string(), "; preferences are kept in memory only"));
    return InMemory();
  }
  return store;
}

}  // namespace engine
