/*
 * Measures text without a font: the UTF-8 input is decoded one code point at a time and a tabled
 * or typical advance is added for each. Width and NextCodePoint share a byte index, and the
 * decoder has to move it forward on every call or the loop in Width would not end. Advances are
 * simply summed, with no kerning between letters.
 */
#include "platform/ui/text_measure.h"

#include <array>
#include <cstdint>

namespace ui {
namespace {

// Advances per 1000 units of font size for U+0020..U+007E.
constexpr std::array<uint16_t, 95> kRegular = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,
    603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,
    500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};
constexpr std::array<uint16_t, 95> kBold = {
    348, 456, 521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415, 380, 365,
    696, 696, 696, 696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 580,
    1000, 774, 762, 734, 830, 683, 683, 821, 837, 372, 372, 775, 637, 995, 837, 850,
    733, 850, 770, 720, 682, 812, 774, 1103, 771, 724, 725, 457, 365, 457, 838, 500,
    500, 675, 716, 593, 716, 678, 435, 716, 712, 343, 343, 665, 343, 1042, 712, 687,
    716, 716, 493, 595, 478, 712, 652, 924, 645, 652, 582, 712, 365, 712, 838};

}  // namespace

// Needs i < s.size(), since the lead byte is read at once.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The sequence is cut off by the end of the text: a two-byte lead at index 4 of a 5-byte string
  // gives 4 + 1 >= 5. This has to come before the loop, which reads up to s[i + extra].
  if (i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh and
      // an ASCII letter there is kept.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

float BuiltinTextMeasurer::Width(std::string_view utf8, float size, bool bold) const {
  const auto& table = bold ? kBold : kRegular;
  float units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp >= 0x20 && cp < 0x7F) {
      // Regular "Hi" at size 20 adds 752 + 278 = 1030 units, which makes a width of 20.6.
      units += table[cp - 0x20];
    } else if (cp >= 0x300 && cp < 0x370) {
      // Combining marks sit on the previous letter.
    } else if (cp >= 0x2E80) {
      units += 1000;  // CJK and wide symbols
    } else {
      units += bold ? 700 : 640;
    }
  }
  return units * size / 1000.0f;
}

}  // namespace ui
