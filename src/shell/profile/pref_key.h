#pragma once

#include <optional>
#include <string_view>

#include "shell/profile/versioned_prefs.h"

namespace shell {

// How a key's invariant date is read when its text does not parse: strict
// keys read their default, lenient keys the minimum date.
enum class DateParse { kStrict, kLenient };

// One row of the profile's key table: a stored value's key, what it reads as
// while missing, and how a write reaches the store. The rows themselves are
// ProfileKeys (use_profile.h); UseProfile's properties read and write through
// them, and profile_properties.h lists every property with its row.
template <typename T>
struct PrefKey {
  std::string_view key;
  T fallback;
  WriteMode mode;
};
using IntKey = PrefKey<int>;
// Stored as an int; only a stored 1 is true.
using BoolKey = PrefKey<bool>;
using FloatKey = PrefKey<float>;
using TextKey = PrefKey<std::string_view>;

// A booster stock: while missing it reads the remote int `remoteKey` anew at
// each read (`fallback` when the remote has none).
struct StockKey {
  std::string_view key;
  std::string_view remoteKey;
  int fallback;
  WriteMode mode;
};

// A tick date: a missing key is filled on its first read with the clock's
// local now minus `daysBack` days, written in `mode` and flushed.
struct TickKey {
  std::string_view key;
  int daysBack;
  WriteMode mode;
};

// An invariant date text. While missing it reads the minimum date, or with
// `deviceDaysBack` the device's local time that many days back; text that
// does not parse reads as `parse` says.
struct InvariantKey {
  std::string_view key;
  std::optional<int> deviceDaysBack;
  DateParse parse;
  WriteMode mode;
};

}  // namespace shell
