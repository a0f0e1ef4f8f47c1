#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/device/unbiased_clock.h"

namespace pvp {

// Reads a season date of the title configuration: ISO 8601 in UTC,
// "2027-01-31T23:59:59Z" (the "Z" may be left out; seconds too). The same
// text means the same moment on every device, whatever its language.
std::optional<device::DateTime> ParseSeasonDate(std::string_view text);

// A feature window of the title configuration.
struct PlayfabConfig {
  // A number above the one on the device starts a new season.
  int version = 0;
  std::string time_start;
  std::string timeEnd;
  int min_level = 0;

  // `time_start`, or the unbiased clock's now when it does not read.
  device::DateTime StartDate() const;
  // `timeEnd`, or the minimum date when it does not read.
  device::DateTime EndDate() const;
};

// The duel season: when its play ends, and whether it is closed (fights are
// refused and the season-ended popup is due).
struct PVP1Config : PlayfabConfig {
  std::string timeEndSeason;
  bool clampRewardPvP = false;

  // `timeEndSeason`, or the unbiased clock's now when it does not read.
  device::DateTime EndSeason() const;

  // The record of a title configuration's JSON; nothing when it is no record.
  static std::optional<PVP1Config> FromJson(std::string_view text);
};

}  // namespace pvp
