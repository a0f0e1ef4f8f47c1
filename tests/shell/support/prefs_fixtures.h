#pragma once

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/storage/prefs.h"
#include "support/log_capture.h"

namespace shell::testing {

// An in-memory store that remembers whether every write has been saved and
// how often Save ran, so tests can check that a setter flushed.
class RecordingPrefs final : public engine::Prefs {
 public:
  int GetInt(std::string_view key, int fallback = 0) const override { return inner_->GetInt(key, fallback); }
  float GetFloat(std::string_view key, float fallback = 0.0f) const override { return inner_->GetFloat(key, fallback); }
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override {
    return inner_->GetString(key, fallback);
  }
  void SetInt(std::string_view key, int value) override {
    Wrote(key);
    inner_->SetInt(key, value);
  }
  void SetFloat(std::string_view key, float value) override {
    Wrote(key);
    inner_->SetFloat(key, value);
  }
  void SetString(std::string_view key, std::string_view value) override {
    Wrote(key);
    inner_->SetString(key, value);
  }
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  void DeleteKey(std::string_view key) override {
    Wrote(key);
    inner_->DeleteKey(key);
  }
  void DeleteAll() override {
    Wrote("*");
    inner_->DeleteAll();
  }
  void Save() override {
    ++saves_;
    unsaved_.clear();
  }

  // Keys written since the last Save, in order.
  const std::vector<std::string>& unsaved() const { return unsaved_; }
  int saves() const { return saves_; }
  // Keys written, in order, over the store's life.
  const std::vector<std::string>& written() const { return written_; }

 private:
  void Wrote(std::string_view key) {
    unsaved_.emplace_back(key);
    written_.emplace_back(key);
  }

  std::unique_ptr<engine::Prefs> inner_ = engine::Prefs::InMemory();
  std::vector<std::string> unsaved_;
  std::vector<std::string> written_;
  int saves_ = 0;
};

// The shared capture under its older name and count, for the tests still
// written against them; new tests use test_support::LogCapture.
class LogCapture : public test_support::LogCapture {
 public:
  size_t CountMentioning(std::string_view text) const { return static_cast<size_t>(Count(text)); }
};

// Puts the process in a time zone for the life of the scope. `available` is
// false when the system has no rules for the zone (no tzdata installed).
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = getenv("TZ")) previous_ = old;
    available_ = std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone);
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

  bool available() const { return available_; }

 private:
  std::optional<std::string> previous_;
  bool available_ = false;
};

}  // namespace shell::testing
