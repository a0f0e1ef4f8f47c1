/*
 * Turns colour text, as written in rich-text tags, into a Color. ParseColor strips outer spaces
 * and one pair of quotes, then sends text with a leading # to the engine's hex parser and looks up
 * anything else in a table of names, ignoring case.
 */
#include "platform/ui/colors.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/engine/data/text.h"

namespace ui {
namespace {

// The colour names rich text understands, with their usual values.
constexpr std::array<std::pair<std::string_view, uint32_t>, 22> kNamed = {{
    {"aqua", 0x00FFFFFF}, {"black", 0x000000FF}, {"blue", 0x0000FFFF}, {"brown", 0xA52A2AFF},
    {"cyan", 0x00FFFFFF}, {"darkblue", 0x0000A0FF}, {"fuchsia", 0xFF00FFFF}, {"green", 0x008000FF},
    {"grey", 0x808080FF}, {"lightblue", 0xADD8E6FF}, {"lime", 0x00FF00FF}, {"magenta", 0xFF00FFFF},
    {"maroon", 0x800000FF}, {"navy", 0x000080FF}, {"olive", 0x808000FF}, {"orange", 0xFFA500FF},
    {"purple", 0x800080FF}, {"red", 0xFF0000FF}, {"silver", 0xC0C0C0FF}, {"teal", 0x008080FF},
    {"white", 0xFFFFFFFF}, {"yellow", 0xFFFF00FF},
}};

// Unpacks red from the highest byte down to alpha in the lowest: 0xFFA500FF becomes 255, 165, 0,
// 255.
Color FromRgba(uint32_t v) {
  return Color::Bytes(static_cast<int>((v >> 24) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
                      static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
}

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // The length check keeps a lone quote from being taken as both ends of a pair. Quotes that don't
  // match are left in, so the name lookup fails.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') return engine::ParseHexColor(text);
  std::string lower(text);
  // The cast is needed because tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [name, value] : kNamed) {
    if (name == lower) return FromRgba(value);
  }
  return std::nullopt;
}

}  // namespace ui
