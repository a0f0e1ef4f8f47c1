#pragma once

#include <string>
#include <string_view>

namespace pvp {

// What a player may type as the name other players see: trimmed of spaces
// at both ends, 1 to kMaxNameChars characters of valid UTF-8, with no
// control characters and no angle brackets (names are shown as plain text
// everywhere, and a bracket would read as markup to any rich-text view).
inline constexpr int kMaxNameChars = 16;

enum class NameCheck { kOk, kEmpty, kInvalid };

struct CheckedName {
  NameCheck check = NameCheck::kEmpty;
  std::string name;  // the trimmed name when kOk
};

CheckedName CheckPlayerName(std::string_view typed);

// The localisation key of the toast for a refused name ("" for kOk).
std::string_view NameCheckToast(NameCheck check);

}  // namespace pvp
