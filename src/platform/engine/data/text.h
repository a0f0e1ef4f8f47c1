/*
 * Reads small pieces of ASCII text: hex digits, prefixes in either case, and colours.
 * ParseHexColor packs the digits into one integer, and their count then decides how it splits into
 * channels.
 */
#pragma once

#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/core/math.h"

namespace engine {

// Value of one hexadecimal digit, or -1.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `text` starts with `prefix`, ignoring ASCII case; `prefix` is lower case.
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // tolower is undefined for negative values other than EOF, hence the cast.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// "#RGB", "#RRGGBB" or "#RRGGBBAA"; nothing for any other text.
inline std::optional<Color> ParseHexColor(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  const std::string_view hex = text.substr(1);
  uint32_t v = 0;
  for (char c : hex) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    // Text over eight digits pushes the first ones out of the 32 bits, which does no harm because
    // the switch rejects that length.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  auto byte = [&](int shift) { return static_cast<int>((v >> shift) & 0xFF); };
  switch (hex.size()) {
    case 3: {
      // Times 17 doubles a digit: F becomes 255 (FF) and 8 becomes 136 (88).
      const int r = static_cast<int>((v >> 8) & 0xF), g = static_cast<int>((v >> 4) & 0xF), b = static_cast<int>(v & 0xF);
      return Color::Bytes(r * 17, g * 17, b * 17);
    }
    case 6:
      return Color::Bytes(byte(16), byte(8), byte(0));
    case 8:
      return Color::Bytes(byte(24), byte(16), byte(8), byte(0));
    default:
      return std::nullopt;
  }
}

}  // namespace engine
