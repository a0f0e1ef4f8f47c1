#include "shell/localization/string_formatter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace shell {
namespace {

// The value's magnitude rounded half away from zero to `decimals` places, as
// digits with a '.' when decimals > 0. Works on the 15 significant digits a
// double carries, as the number formats of the original runtime did, so that
// 10.05 rounds to 10.1 although the double lies a hair below it.
std::string RoundedDigits(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

  // Digits kept: the integer digits and `decimals` more.
  const int intDigits = exponent + 1;
  const int keep = intDigits + decimals;
  std::string kept;
  if (keep <= 0) {
    // Everything is below the last kept place; only a first digit of 5 or
    // more (at exactly that place) rounds up.
    kept.assign(1, keep == 0 && digits[0] >= '5' ? '1' : '0');
  } else {
    kept = digits.substr(0, std::min<size_t>(static_cast<size_t>(keep), digits.size()));
    const bool roundUp = static_cast<size_t>(keep) < digits.size() && digits[static_cast<size_t>(keep)] >= '5';
    kept.append(static_cast<size_t>(keep) > kept.size() ? static_cast<size_t>(keep) - kept.size() : 0, '0');
    if (roundUp) {
      int i = static_cast<int>(kept.size()) - 1;
      while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++kept[static_cast<size_t>(i)];
      } else {
        kept.insert(kept.begin(), '1');
      }
    }
  }
  // kept holds the value x 10^decimals as an integer; put the point back.
  if (kept.size() <= static_cast<size_t>(decimals)) {
    std::string padded(static_cast<size_t>(decimals) + 1 - kept.size(), '0');
    padded.append(kept);
    kept.swap(padded);
  }
  std::string whole = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
  const std::string fraction = kept.substr(kept.size() - static_cast<size_t>(decimals));
  const size_t firstNonZero = whole.find_first_not_of('0');
  whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
  if (decimals > 0) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // operator+ chains of strings.
    whole.push_back('.');
    whole.append(fraction);
  }
  return whole;
}

std::string Grouped(const std::string& whole) {
  std::string out;
  const size_t n = whole.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return out;
}

// "#,0" (grouped whole number) or "0.#" (one optional decimal, no grouping).
std::string Format(double value, bool oneOptionalDecimal) {
  std::string digits = RoundedDigits(value, oneOptionalDecimal ? 1 : 0);
  if (oneOptionalDecimal) {
    if (digits.back() == '0') digits.erase(digits.size() - 2);
  } else {
    digits = Grouped(digits);
  }
  const bool zero = digits.find_first_not_of("0.,") == std::string::npos;
  if (value < 0 && !zero) digits.insert(digits.begin(), '-');
  return digits;
}

}  // namespace

std::string StringFormatter::FormatNumberSIF(double number) {
  if (number < 10000) return Format(number, false);
  if (number < 100000) return Format(number / 1000, true) + "K";
  if (number < 1000000) return Format(number / 1000, false) + "K";
  if (number < 10000000) return Format(number / 1000000, true) + "M";
  return Format(number / 1000000, false) + "M";
}

}  // namespace shell
