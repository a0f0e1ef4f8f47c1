/*
 * Turns the text of configuration values into typed readings and looks keys up in the active
 * configuration. A lookup takes the current snapshot and wraps the text it finds in a value, which
 * is parsed only when a typed reading is asked for. Text that does not fit the type as a whole
 * gives no value rather than a partial one.
 */
#include "platform/remote/remote_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace remote {
namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  // The result is a view into the caller's text, not a copy. For " 12 " first is 1 and last is 2,
  // so two characters are kept.
  return text.substr(first, last - first + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal would otherwise read past a shorter b. The casts
  // matter because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips one leading '+', which the parser does not take; "+-1" stays invalid.
std::string_view WithoutPlus(std::string_view text) {
  // "+5" becomes "5", while a lone "+" is kept and then fails to parse.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

// Blanks are not trimmed here, unlike in the number readings, so " true" has no reading. A missing
// key has empty text and therefore reads as false.
std::optional<bool> ConfigValue::BooleanValue() const {
  static constexpr std::array<std::string_view, 6> kTrue{"1", "true", "t", "yes", "y", "on"};
  static constexpr std::array<std::string_view, 7> kFalse{"0", "false", "f", "no", "n", "off", ""};
  for (std::string_view word : kTrue) {
    if (EqualsNoCase(text_, word)) return true;
  }
  for (std::string_view word : kFalse) {
    if (EqualsNoCase(text_, word)) return false;
  }
  return std::nullopt;
}

std::optional<int64_t> ConfigValue::LongValue() const {
  const std::string_view text = WithoutPlus(Trimmed(text_));
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit: "12x" yields 12 with end at the "x",
  // so the end must be checked too. Numbers beyond 64 bits are reported through error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ConfigValue::DoubleValue() const {
  const std::string_view text = WithoutPlus(Trimmed(text_));
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan", so finiteness needs its own test.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

ConfigValue RemoteConfig::GetValue(std::string_view key) const {
  // Holding the pointer keeps this snapshot alive while it is read, even if an activation
  // publishes another meanwhile.
  const auto snapshot = active();
  const auto it = snapshot->values.find(key);
  if (it == snapshot->values.end()) return {};
  return ConfigValue(it->second, ValueSource::kRemote);
}

std::vector<std::string> RemoteConfig::Keys() const {
  const auto snapshot = active();
  std::vector<std::string> keys;
  keys.reserve(snapshot->values.size());
  for (const auto& [key, value] : snapshot->values) keys.push_back(key);
  return keys;
}

std::string_view LastFetchStatusName(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::kSuccess: return "Success";
    case LastFetchStatus::kFailure: return "Failure";
    case LastFetchStatus::kPending: return "Pending";
  }
  return "?";
}

std::string_view FetchFailureReasonName(FetchFailureReason reason) {
  switch (reason) {
    case FetchFailureReason::kNone: return "None";
    case FetchFailureReason::kThrottled: return "Throttled";
    case FetchFailureReason::kError: return "Error";
  }
  return "?";
}

}  // namespace remote
