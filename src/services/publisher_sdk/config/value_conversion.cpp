/*
 * Turns a JSON value into the type a configuration field holds, or into nothing when it does not
 * fit. Texts read as numbers or booleans are trimmed first, and numbers go through from_chars,
 * which ignores the locale, so "2.5" means the same on every device. Ranges are checked before
 * narrowing, because casting a double that is out of range to int is undefined behaviour.
 */
#include "services/publisher_sdk/config/value_conversion.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace publisher_sdk {
namespace {

using engine::Json;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The whole text must be a number, so "12abc" gives nothing. from_chars does not accept a leading
// plus, hence its removal; it does accept "inf" and "nan", hence the isfinite test.
std::optional<double> ParseNumber(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Parsing stops at a decimal point, so "2.5" and even "2.0" give nothing, as does a number beyond
// 64 bits.
std::optional<int64_t> ParseWhole(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Gives the fewest digits that read back as the same double: 3.0 becomes "3" and 0.1 becomes
// "0.1".
std::string Shortest(double value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return Json(value).dump();
  return std::string(buffer.data(), end);
}

}  // namespace

// Numbers and texts differ here: the number 2.5 becomes 2 and 3.5 becomes 4, while the text "2.5"
// gives nothing because ParseWhole takes no fractions.
std::optional<int> ToInt32(const Json& value) {
  double number;
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer() || value.is_number_unsigned()) {
    // Unsigned values are tested in their own type, since a large one read as int64_t would wrap:
    // 18446744073709551615 would come out as -1 and pass the range check.
    if (value.is_number_unsigned()) {
      const auto n = value.get<uint64_t>();
      if (n > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(n);
    }
    const auto n = value.get<int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
  }
  if (value.is_number_float()) {
    number = value.get<double>();
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    const std::optional<int64_t> whole = ParseWhole(text);
    if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(*whole);
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(number)) return std::nullopt;
  const double rounded = std::nearbyint(number);  // half to even in the default rounding mode
  // The range is tested after rounding, since rounding can cross the limit: 2147483647.4 rounds
  // down and fits, 2147483647.5 becomes 2147483648 and is refused.
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(rounded);
}

std::optional<float> ToFloat(const Json& value) {
  double number;
  if (value.is_boolean()) {
    number = value.get<bool>() ? 1 : 0;
  } else if (value.is_number()) {
    number = value.get<double>();
  } else if (value.is_string()) {
    const std::optional<double> parsed = ParseNumber(value.get<std::string>());
    if (!parsed) return std::nullopt;
    number = *parsed;
  } else {
    return std::nullopt;
  }
  // A finite double can still be too large for a float: 1e39 gives nothing.
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(number);
}

std::optional<std::string> ToText(const Json& value) {
  // Null must be refused here, because InvariantText turns it into "" and a null in a reply would
  // then blank the field.
  if (value.is_null() || value.is_object() || value.is_array()) return std::nullopt;
  return InvariantText(value);
}

// Any number but zero is true. Texts count only as the words, in any letter case, so the text "1"
// gives nothing.
std::optional<bool> ToBool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const std::string_view text = Trimmed(value.get_ref<const std::string&>());
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
  }
  return std::nullopt;
}

std::string InvariantText(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
  // Floats must be caught before the general number test below, which holds for them too.
  if (value.is_number_float()) return Shortest(value.get<double>());
  if (value.is_number()) return value.dump();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace publisher_sdk
