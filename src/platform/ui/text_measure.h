#pragma once

#include <string_view>

namespace ui {

// Widths and heights of text, in the same units as the font size. The UI lays
// text out with it (wrapping, alignment, best fit, preferred sizes). The
// default one knows the advances of the bundled font for ASCII, so headless
// layout matches the window; the window installs the real font's measurer.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual float Width(std::string_view utf8, float size, bool bold) const = 0;
  // Distance between baselines of two lines, and the part above the baseline.
  virtual float LineHeight(float size) const { return size * 1.165f; }
  virtual float Ascent(float size) const { return size * 0.929f; }
};

// Advance widths of DejaVu Sans (regular and bold) for printable ASCII; other
// characters get a typical width.
class BuiltinTextMeasurer final : public TextMeasurer {
 public:
  float Width(std::string_view utf8, float size, bool bold) const override;
};

// Decodes one UTF-8 code point at `i` and moves `i` past it (invalid bytes
// count as one U+FFFD each).
char32_t NextCodePoint(std::string_view utf8, size_t& i);

}  // namespace ui
