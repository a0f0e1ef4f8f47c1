#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/graphic.h"

namespace ui {

class TextMeasurer;

enum class TextAnchor {
  kUpperLeft, kUpperCenter, kUpperRight,
  kMiddleLeft, kMiddleCenter, kMiddleRight,
  kLowerLeft, kLowerCenter, kLowerRight,
};
// 0 left / 1 centre / 2 right, and 0 upper / 1 middle / 2 lower.
inline int HorizontalOf(TextAnchor a) { return static_cast<int>(a) % 3; }
inline int VerticalOf(TextAnchor a) { return static_cast<int>(a) / 3; }

// A stretch of text with one look, as rich text splits it.
struct TextSpan {
  std::string text;
  Color color;
  float size = 0;
  bool bold = false;
  bool italic = false;
  // Coloured by a tag (else it has the text's own colour).
  bool tagged = false;
  bool operator==(const TextSpan&) const = default;
};

// Splits rich text into spans. Tags: <color=#RRGGBB[AA]> / <color=name> /
// <color="yellow">, <size=N> / <size="N">, <b>, <i>, each closed by its end
// tag; they nest. A tag that is malformed or closes nothing stays as text.
std::vector<TextSpan> ParseRichText(std::string_view text, Color color, float size, bool bold);

// One laid-out run: a span's words on one line.
struct TextRun {
  std::string text;
  Color color;
  float size = 0;
  bool bold = false;
  // Coloured by a tag; other runs take the text's colour when drawn.
  bool tagged = false;
  // Top-left of the run's line box, in the text rectangle's space (y up).
  Vec2 topLeft;
  float width = 0;
  float height = 0;
};

struct TextLayout {
  std::vector<TextRun> runs;
  int lineCount = 0;
  // Widest line and total height.
  Vec2 extent;
  // The size the text was laid out at (best fit can lower it).
  float fontSize = 0;
  // Some word was wider than the box and was broken across lines.
  bool splitWords = false;
};

struct TextSettings {
  std::string_view text;
  float fontSize = 40;
  Color color = Color::White();
  bool bold = false;
  bool richText = true;
  TextAnchor alignment = TextAnchor::kMiddleCenter;
  bool wrap = true;
  float lineSpacing = 1;
  bool bestFit = false;
  float minSize = 10, maxSize = 40;
};

// Lays text out in `rect` (wrapping at its width when `wrap`).
TextLayout LayoutText(const TextSettings& settings, const Rect& rect, const TextMeasurer& measurer);

// A label. Shows `text` (rich text unless switched off) in the object's rectangle.
class Text : public Graphic {
 public:
  enum class Overflow { kWrap, kOverflow };

  std::string text;
  int fontSize = 40;
  bool bold = false;
  TextAnchor alignment = TextAnchor::kMiddleCenter;
  bool richText = true;
  Overflow horizontalOverflow = Overflow::kWrap;
  float lineSpacing = 1;
  // Best fit: the largest size from min to max at which the text fits.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  void SetText(std::string value) { text = std::move(value); }
  // The layout for the current rectangle, cached until something changes.
  const TextLayout& Layout();
  Vec2 PreferredSize() override;

 private:
  TextSettings Settings() const;
  TextLayout layout_;
  std::string cachedText_;
  TextSettings cachedSettings_;
  Rect cachedRect_;
  const TextMeasurer* cachedMeasurer_ = nullptr;
  bool cached_ = false;
};

}  // namespace ui
