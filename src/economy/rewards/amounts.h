#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace economy {

// Balances, stocks and counters are 32-bit, and what is added to them comes
// from designer tables, remote values and stored profiles. A sum that does
// not fit stays at the nearest end of the range instead of wrapping, so a
// huge grant can never turn a balance negative (or a payment into a gain).
inline int SaturatingAdd(int value, int amount) {
  const int64_t sum = static_cast<int64_t>(value) + amount;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace economy
