/*
 * Validates a typed name by trimming it and decoding it one code point at a time, stopping at the
 * first malformed, disallowed or surplus character. The outcome maps to the key of a toast.
 */
#include "pvp/labels/player_name.h"

#include <cstdint>

namespace pvp {

namespace {

// The length in bytes of the UTF-8 sequence at `text[i]` and its code
// point, or 0 when it is not a valid, shortest-form sequence.
size_t DecodeOne(std::string_view text, size_t i, uint32_t& point) {
  // Plain char may be signed, and then a byte such as 0xC3 would be negative and pass for ASCII.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    point = (point << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by length. C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, so it is refused
  // as an overlong form.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

bool Allowed(uint32_t point) {
  if (point < 0x20 || (point >= 0x7F && point < 0xA0)) return false;  // control characters
  if (point == '<' || point == '>') return false;
  if (point == 0x2028 || point == 0x2029 || point == 0xFEFF) return false;  // line breaks, byte-order mark
  return true;
}

}  // namespace

CheckedName CheckPlayerName(std::string_view typed) {
  size_t begin = 0;
  size_t end = typed.size();
  while (begin < end && typed[begin] == ' ') ++begin;
  while (end > begin && typed[end - 1] == ' ') --end;
  const std::string_view name = typed.substr(begin, end - begin);
  if (name.empty()) return {NameCheck::kEmpty, {}};
  int chars = 0;
  // `i` advances in bytes while `chars` counts code points, so sixteen two-byte letters, 32 bytes
  // in all, still pass.
  for (size_t i = 0; i < name.size();) {
    uint32_t point = 0;
    const size_t length = DecodeOne(name, i, point);
    if (length == 0 || !Allowed(point) || ++chars > kMaxNameChars) return {NameCheck::kInvalid, {}};
    i += length;
  }
  return {NameCheck::kOk, std::string(name)};
}

std::string_view NameCheckToast(NameCheck check) {
  switch (check) {
    case NameCheck::kOk:
      return "";
    case NameCheck::kEmpty:
      return "s_please_enter_name";
    case NameCheck::kInvalid:
      return "s_name_invalid";
  }
  return "s_name_invalid";
}

}  // namespace pvp
