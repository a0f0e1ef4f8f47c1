#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/device/unbiased_clock.h"
#include "shell/profile/prefs_codec.h"

namespace economy {

// The remote record of a seasonal sale (a JSON feature record read by field
// name): whether it runs, from which level, and the dates its countdowns run
// to. A sale runs only while the record is active and carries the version
// its controller accepts.
struct SalePackConfig {
  int version = 0;
  int version_accept = 0;
  bool is_active = false;
  int min_level = 0;
  std::string str_start_date;
  std::string str_end_date;
  // Parsed from the texts; the minimum date when a text does not parse.
  device::DateTime start_date;
  device::DateTime end_date;

  bool IsActive(int acceptedVersion) const { return is_active && version_accept == acceptedVersion; }
  // The two dates from their texts; false when either did not parse.
  bool ParseDates();
};
SHELL_JSON_RECORD(SalePackConfig, version, version_accept, is_active, min_level, str_start_date, str_end_date)

// A date and time written the many ways a remote record's author may write
// one: year first ("2022/11/15 00:00:00", "2022-11-15T08:30", "2022/10/1")
// or month first as the invariant culture reads it ("11/15/2022 8:30 PM");
// the time is optional, seconds too. Nothing when it is no such date.
std::optional<device::DateTime> ParseLenientDate(std::string_view text);

}  // namespace economy
