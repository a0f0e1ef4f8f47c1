/*
 * Adds typed reads and version-counting writes to the engine's key-value store. A read that gets
 * its own default back for an existing key asks the store again with a different default; if that
 * one is echoed too, the key holds another type and is reported. A versioned write stores its
 * value first and then goes through BumpVersion, so the flush that saves the new counter covers
 * the value as well. The cloud flag and the set of reported keys live in per-run state, so
 * separate views share them.
 */
#include "shell/profile/versioned_prefs.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <set>
#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/core/run_state.h"

namespace shell {
namespace {

// What the store views keep of a run.
struct VersionedRun {
  bool applyingCloudData = false;
  // The transparent comparator lets a string_view be looked up without building a string.
  std::set<std::string, std::less<>> reportedKeys;
};

VersionedRun& Run() { return engine::RunState<VersionedRun>(); }

std::set<std::string, std::less<>>& ReportedKeys() { return Run().reportedKeys; }

}  // namespace

bool& VersionedPrefs::isCanChangeVersion() { return Run().applyingCloudData; }

VersionedPrefs VersionedPrefs::Current() { return VersionedPrefs(engine::Engine::Current().prefs()); }

// The store answers the fallback both for a missing key and for one that
// holds another type; asking again with another fallback tells them apart,
// and only when the first answer was the fallback.
int VersionedPrefs::GetInt(std::string_view key, int defaultValue) const {
  const int value = store_->GetInt(key, defaultValue);
  if (value != defaultValue || !store_->HasKey(key)) return value;
  // Flipping the lowest bit gives a different int without overflow, even at INT_MAX. With default
  // 0 the probe is 1: a stored 0 answers 0 again and passes, while stored text answers 1 and is
  // reported.
  const int probe = defaultValue ^ 1;
  if (store_->GetInt(key, probe) == probe) ReportBadValue(key, "does not hold an int");
  return value;
}

float VersionedPrefs::GetFloat(std::string_view key, float defaultValue) const {
  const float value = store_->GetFloat(key, defaultValue);
  // Bits are compared instead of floats so that a NaN default equals itself and -0.0 stays
  // distinct from 0.0.
  const uint32_t fallbackBits = std::bit_cast<uint32_t>(defaultValue);
  if (std::bit_cast<uint32_t>(value) != fallbackBits || !store_->HasKey(key)) return value;
  const float probe = std::bit_cast<float>(fallbackBits ^ 1u);
  if (std::bit_cast<uint32_t>(store_->GetFloat(key, probe)) == (fallbackBits ^ 1u)) {
    ReportBadValue(key, "does not hold a float");
  }
  return value;
}

std::string VersionedPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string value = store_->GetString(key, defaultValue);
  if (value != defaultValue || !store_->HasKey(key)) return value;
  // The probe has to differ from the default, so an empty default is tested with a one-character
  // text and any other default with an empty one.
  const std::string_view probe = defaultValue.empty() ? std::string_view("\x01") : std::string_view();
  if (store_->GetString(key, probe) == probe) ReportBadValue(key, "does not hold text");
  return value;
}

bool VersionedPrefs::GetBool(std::string_view key, bool defaultValue) const {
  if (!store_->HasKey(key)) return defaultValue;
  // A key of another type comes back as 1 or 0 from the default, so the comparison returns that
  // default.
  return GetInt(key, defaultValue ? 1 : 0) == 1;
}

bool VersionedPrefs::HasKey(std::string_view key) const { return store_->HasKey(key); }

void VersionedPrefs::DeleteKey(std::string_view key) { store_->DeleteKey(key); }
void VersionedPrefs::DeleteAll() { store_->DeleteAll(); }
void VersionedPrefs::Save() { store_->Save(); }

void VersionedPrefs::SetInt(std::string_view key, int value) { Write(WriteMode::kVersioned, key, value); }
void VersionedPrefs::SetFloat(std::string_view key, float value) { Write(WriteMode::kVersioned, key, value); }
void VersionedPrefs::SetString(std::string_view key, std::string_view value) {
  Write(WriteMode::kVersioned, key, value);
}
void VersionedPrefs::SetBool(std::string_view key, bool value) { WriteBool(WriteMode::kVersioned, key, value); }

void VersionedPrefs::Write(WriteMode mode, std::string_view key, int value) {
  store_->SetInt(key, value);
  if (mode == WriteMode::kVersioned) BumpVersion();
}

void VersionedPrefs::Write(WriteMode mode, std::string_view key, float value) {
  store_->SetFloat(key, value);
  if (mode == WriteMode::kVersioned) BumpVersion();
}

void VersionedPrefs::Write(WriteMode mode, std::string_view key, std::string_view value) {
  store_->SetString(key, value);
  if (mode == WriteMode::kVersioned) BumpVersion();
}

void VersionedPrefs::WriteBool(WriteMode mode, std::string_view key, bool value) {
  Write(mode, key, value ? 1 : 0);
}

int VersionedPrefs::VersionData() const { return GetInt(kVersionKey, kNoVersion); }

void VersionedPrefs::SetVersionData(int value) {
  // Goes to the store directly; a versioned write here would call BumpVersion, which calls this
  // method again.
  store_->SetInt(kVersionKey, value);
  store_->Save();
}

// Every versioned write counts, whether or not the value changed. The counter
// stops at INT_MAX rather than wrapping to a number that would lose every
// later cloud comparison.
void VersionedPrefs::BumpVersion() {
  // Leaving here also skips the flush, so code that applies cloud data has to call Save itself.
  if (isCanChangeVersion()) return;
  // A missing counter reads as -1, so the first versioned write stores 0.
  const int current = VersionData();
  SetVersionData(current == INT_MAX ? INT_MAX : current + 1);
}

void VersionedPrefs::ReportBadValue(std::string_view key, std::string_view problem) {
  auto& reported = ReportedKeys();
  if (reported.contains(key)) return;
  reported.emplace(key);
  engine::Log::Warning(engine::Log::Line("Prefs: key \"", key, "\" ", problem, "; it reads as its default"));
}

void VersionedPrefs::ForgetReportedKeysForTesting() { ReportedKeys().clear(); }

}  // namespace shell
