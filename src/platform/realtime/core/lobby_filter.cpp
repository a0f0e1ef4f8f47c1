/*
 * Accepts exactly one filter shape and turns it into a property name and two bounds. The text
 * passes a length and character check, is split at blanks, and must then match word by word; any
 * mismatch gives nothing.
 */
#include "platform/realtime/core/lobby_filter.h"

#include <charconv>
#include <vector>

namespace realtime {
namespace {

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The whole word must be consumed: "12a" stops early and "99999999999" overflows an int, so both
// give nothing.
std::optional<int> Integer(std::string_view word) {
  int value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LobbyFilter> LobbyFilter::Parse(std::string_view text) {
  if (text.size() > 64) return std::nullopt;
  for (char c : text) {
    if (c != ' ' && c != '-' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) {
      return std::nullopt;
    }
  }
  std::vector<std::string_view> words = Words(text);
  // Keywords match in upper case only. The bounds are not ordered: "C0 BETWEEN 5 AND 1" parses and
  // accepts no value.
  if (words.size() != 5 || words[0] != "C0" || words[1] != "BETWEEN" || words[3] != "AND") return std::nullopt;
  std::optional<int> low = Integer(words[2]);
  std::optional<int> high = Integer(words[4]);
  if (!low || !high) return std::nullopt;
  return LobbyFilter{std::string(words[0]), *low, *high};
}

}  // namespace realtime
