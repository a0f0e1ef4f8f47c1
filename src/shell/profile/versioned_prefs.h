#pragma once

#include <string>
#include <string_view>

namespace engine {
class Prefs;
}

namespace shell {

// How a value reaches the store: versioned writes raise the save version
// "version_data" (the cloud conflict rule compares it), raw writes go straight
// to the store and never move it.
enum class WriteMode { kVersioned, kRaw };

// The preference store as the game writes it: every versioned write adds 1 to
// the save version, except while downloaded cloud data is being applied.
//
// A light view over an engine store; make one wherever it is needed. Reads
// are the store's own, except that a key holding a value of another type than
// the one asked for reads as the caller's default and is reported once in the
// log, naming the key.
//
// Main thread only, like the store and the flag below.
class VersionedPrefs {
 public:
  static constexpr std::string_view kVersionKey = "version_data";
  static constexpr int kNoVersion = -1;

  // While true, versioned writes leave the save version alone. Raised only by
  // the cloud-save records for the time they apply downloaded data (use
  // ApplyingCloudData); false at the start of every run. The running
  // engine's (engine::RunState).
  static bool& isCanChangeVersion();

  // Raises isCanChangeVersion for its life and puts back the value before.
  class ApplyingCloudData {
   public:
    ApplyingCloudData() : previous_(isCanChangeVersion()) { isCanChangeVersion() = true; }
    ~ApplyingCloudData() { isCanChangeVersion() = previous_; }
    ApplyingCloudData(const ApplyingCloudData&) = delete;
    ApplyingCloudData& operator=(const ApplyingCloudData&) = delete;

   private:
    bool previous_;
  };

  explicit VersionedPrefs(engine::Prefs& store) : store_(&store) {}
  // Over the store of the running engine.
  static VersionedPrefs Current();

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // Stored: whether the stored int is 1 (a stored 2 is false). Not stored: the default.
  bool GetBool(std::string_view key, bool defaultValue) const;
  bool HasKey(std::string_view key) const;

  // Forwarded; the save version does not move.
  void DeleteKey(std::string_view key);
  void DeleteAll();
  void Save();

  // Versioned writes: the value, then the save version's bump, which flushes
  // the store.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void SetBool(std::string_view key, bool value);

  // A write in either mode. None of them flushes by itself in raw mode.
  void Write(WriteMode mode, std::string_view key, int value);
  void Write(WriteMode mode, std::string_view key, float value);
  void Write(WriteMode mode, std::string_view key, std::string_view value);
  void WriteBool(WriteMode mode, std::string_view key, bool value);

  // The save version, read and written straight through the store (so
  // setting it never bumps it); the setter flushes.
  int VersionData() const;
  void SetVersionData(int value);

  engine::Prefs& store() const { return *store_; }

  // One log line naming the key, the first time a key is reported in this run.
  static void ReportBadValue(std::string_view key, std::string_view problem);
  // Forgets which keys were reported (tests).
  static void ForgetReportedKeysForTesting();

 private:
  void BumpVersion();

  engine::Prefs* store_;
};

}  // namespace shell
