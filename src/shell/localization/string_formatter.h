#pragma once

#include <string>

namespace shell {

// Compact numbers for price labels: 9,999 / 12.3K / 1,000K / 1.3M / 12M.
class StringFormatter {
 public:
  StringFormatter() = delete;

  // Below 10 000 the whole number with thousands separators; then thousands
  // with one optional decimal ("K") below 100 000, whole thousands below a
  // million, millions with one optional decimal below ten million, and whole
  // millions above. Halves round away from zero.
  static std::string FormatNumberSIF(double number);
};

}  // namespace shell
