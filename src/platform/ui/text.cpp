/*
 * Turns a string with optional tags into runs placed in a rectangle. ParseRichText cuts the string
 * into spans of one look; LayoutAt measures them as tokens, fills lines and joins tokens back into
 * positioned runs. LayoutText does this once at the given size or, for best fit, repeatedly while
 * it searches for a size. Text gathers its fields into TextSettings and keeps the last layout
 * until its text, settings, rectangle or measurer differ.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/colors.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui_system.h"

namespace ui {
namespace {

// One open tag on the parser's stack; color counts only for kColor and size only for kSize.
struct Style {
  enum Kind { kColor, kSize, kBold, kItalic } kind;
  Color color;
  float size = 0;
};

std::string_view TagName(Style::Kind k) {
  switch (k) {
    case Style::kColor:
      return "color";
    case Style::kSize:
      return "size";
    case Style::kBold:
      return "b";
    case Style::kItalic:
      return "i";
  }
  return "";
}

// Accepts plain digits, optionally in matching quotes: "48" becomes 4 * 10 + 8 = 48. Signs,
// decimal points, zero and empty values are refused, and the tag then stays visible as text.
std::optional<float> ParseSize(std::string_view v) {
  // The length test keeps a lone quote from counting as both its own opening and closing mark.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (v.empty()) return std::nullopt;
  float n = 0;
  bool digits = false;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<float>(c - '0');
    digits = true;
  }
  if (!digits || n <= 0) return std::nullopt;
  return n;
}

// An opening tag at `text[0] == '<'`: its style and length, or nullopt.
std::optional<std::pair<Style, size_t>> OpeningTag(std::string_view text) {
  // For `<size=48>` close is 8, the body is the 7 characters between the brackets, and the length
  // returned is 9.
  const size_t close = text.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view body = text.substr(1, close - 1);
  if (body == "b") return std::pair{Style{Style::kBold, {}, 0}, close + 1};
  if (body == "i") return std::pair{Style{Style::kItalic, {}, 0}, close + 1};
  const size_t eq = body.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view name = body.substr(0, eq), value = body.substr(eq + 1);
  if (name == "color") {
    if (auto c = ParseColor(value)) return std::pair{Style{Style::kColor, *c, 0}, close + 1};
    return std::nullopt;
  }
  if (name == "size") {
    if (auto s = ParseSize(value)) return std::pair{Style{Style::kSize, {}, *s}, close + 1};
  }
  return std::nullopt;
}

}  // namespace

// Fills one span at a time and starts a new one whenever a tag opens or closes. A tag still open
// at the end styles the rest of the text.
std::vector<TextSpan> ParseRichText(std::string_view text, Color color, float size, bool bold) {
  std::vector<TextSpan> spans;
  std::vector<Style> stack;
  TextSpan current{"", color, size, bold, false, false};

  // Rebuilds the look from the base values through the whole stack, so the innermost tag wins and
  // closing it brings the outer one back: sizes 40, then 60 inside it, then 40 again. Empty spans
  // between adjacent tags are not stored.
  const auto restyle = [&] {
    TextSpan next{"", color, size, bold, false, false};
    for (const Style& s : stack) {
      switch (s.kind) {
        case Style::kColor:
          next.color = s.color;
          next.tagged = true;
          break;
        case Style::kSize:
          next.size = s.size;
          break;
        case Style::kBold:
          next.bold = true;
          break;
        case Style::kItalic:
          next.italic = true;
          break;
      }
    }
    if (!current.text.empty()) spans.push_back(std::move(current));
    current = std::move(next);
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      const size_t next = text.find('<', i);
      const size_t end = next == std::string_view::npos ? text.size() : next;
      current.text.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (rest.size() > 2 && rest[1] == '/') {
      const size_t close = rest.find('>');
      if (close != std::string_view::npos) {
        const std::string_view name = rest.substr(2, close - 2);
        // Only the innermost open tag can be closed: in `<b><i>x</b>` the end tag stays as text,
        // since i is on top.
        if (!stack.empty() && TagName(stack.back().kind) == name) {
          stack.pop_back();
          restyle();
          i += close + 1;
          continue;
        }
      }
    } else if (auto tag = OpeningTag(rest)) {
      stack.push_back(tag->first);
      restyle();
      i += tag->second;
      continue;
    }
    // Not a usable tag, so just this one character is taken as text and scanning resumes behind
    // it. In `<<b>x` the first bracket is shown and the tag after it still works.
    current.text.push_back('<');
    ++i;
  }
  if (!current.text.empty()) spans.push_back(std::move(current));
  return spans;
}

namespace {

// The smallest unit a line is built from: a word or piece of one, a stretch of blanks, or a
// newline. The span index leads back to its style.
struct Token {
  size_t span;
  std::string text;
  float width;
  bool space;
  bool newline;
};

struct Line {
  std::vector<Token> tokens;
  // Kept equal to the sum of the token widths, as alignment depends on it.
  float width = 0;
};

// What a line never starts with: marks drawn on the letter before them
// (accents, Thai vowels above and below and tone marks, Arabic vowel signs)
// and closing punctuation, Chinese and Japanese included.
bool SitsOnPrevious(char32_t cp) {
  if ((cp >= 0x0300 && cp <= 0x036F) || cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) ||
      (cp >= 0x0E47 && cp <= 0x0E4E) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670) {
    return true;
  }
  for (const char32_t closing : {U'!', U'?', U'.', U',', U':', U';', U')', U'\u3001', U'\u3002', U'\uFF01',
                                 U'\uFF1F', U'\uFF09', U'\uFF0C', U'\u300D', U'\u300F', U'\u2026', U'\u30FC'}) {
    if (cp == closing) return true;
  }
  return false;
}

// Thai vowels written before the consonant they follow in speech: a line
// never ends with one.
bool LeadsNext(char32_t cp) { return cp >= 0x0E40 && cp <= 0x0E44; }

// Splits a word that is wider than the line into pieces that fit (scripts
// without blanks between words, such as Chinese, Japanese and Thai, break
// between letters).
std::vector<std::string> SplitWord(const std::string& word, float maxWidth, float size, bool bold,
                                   const TextMeasurer& m) {
  // Greedy: with letters 10 wide and a maximum of 25, "abcde" gives "ab", "cd", "e". A piece may
  // still be too wide when a single letter is, or when the rules above forbid a break.
  std::vector<std::string> pieces;
  std::string piece;
  char32_t last = 0;
  for (size_t i = 0; i < word.size();) {
    const size_t start = i;
    // This call also advances i, which the loop relies on; the bytes from start to i are one code
    // point, so a cut never falls inside one.
    const char32_t cp = NextCodePoint(word, i);
    std::string candidate = piece + word.substr(start, i - start);
    const bool mayBreak = !SitsOnPrevious(cp) && !LeadsNext(last);
    last = cp;
    if (!piece.empty() && mayBreak && m.Width(candidate, size, bold) > maxWidth) {
      pieces.push_back(piece);
      piece = word.substr(start, i - start);
    } else {
      piece = std::move(candidate);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// Works in three passes: spans to tokens, tokens to lines, then lines to runs with positions.
// Later passes depend on the widths measured in the first.
TextLayout LayoutAt(const std::vector<TextSpan>& spans, const TextSettings& s, const Rect& rect,
                    const TextMeasurer& m) {
  // Without wrapping the limit is infinite, so no width test below can succeed.
  const float maxWidth = s.wrap ? rect.width : INFINITY;
  bool splitWords = false;
  std::vector<Token> tokens;
  for (size_t si = 0; si < spans.size(); ++si) {
    const TextSpan& span = spans[si];
    const std::string& t = span.text;
    size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        tokens.push_back({si, "", 0, false, true});
        ++i;
      } else if (t[i] == ' ') {
        size_t j = i;
        while (j < t.size() && t[j] == ' ') ++j;
        std::string sp = t.substr(i, j - i);
        tokens.push_back({si, sp, m.Width(sp, span.size, span.bold), true, false});
        i = j;
      } else {
        size_t j = i;
        while (j < t.size() && t[j] != ' ' && t[j] != '\n') ++j;
        std::string word = t.substr(i, j - i);
        const float w = m.Width(word, span.size, span.bold);
        // With a rectangle of no width, words are kept whole instead of being split into letters.
        if (w > maxWidth && maxWidth > 0) {
          splitWords = true;
          for (auto& piece : SplitWord(word, maxWidth, span.size, span.bold, m)) {
            const float pw = m.Width(piece, span.size, span.bold);
            tokens.push_back({si, std::move(piece), pw, false, false});
          }
        } else {
          tokens.push_back({si, std::move(word), w, false, false});
        }
        i = j;
      }
    }
  }

  // Starts with one line, so an empty text still has a line count of 1 and the height of one line.
  std::vector<Line> lines(1);
  for (Token& tok : tokens) {
    Line& line = lines.back();
    if (tok.newline) {
      lines.emplace_back();
      continue;
    }
    // Blanks never cause a wrap, and a token on an empty line is placed even if too wide. The
    // small slack absorbs rounding in the sums. With a limit of 100, a line of 60 plus a blank of
    // 10 cannot take a word of 40; it wraps and the line goes back to 60.
    if (!tok.space && !line.tokens.empty() && line.width + tok.width > maxWidth + 0.01f) {
      // Wrap: the spaces at the end of the line are dropped.
      while (!line.tokens.empty() && line.tokens.back().space) {
        line.width -= line.tokens.back().width;
        line.tokens.pop_back();
      }
      lines.emplace_back();
    }
    // Looked up again because emplace_back may have moved the lines and left the reference above
    // dangling.
    Line& target = lines.back();
    // Applies after a newline as well; blanks that open the first line are kept.
    if (tok.space && target.tokens.empty() && lines.size() > 1 && s.wrap) continue;  // no leading space after a wrap
    target.width += tok.width;
    target.tokens.push_back(std::move(tok));
  }

  TextLayout out;
  out.fontSize = s.fontSize;
  out.splitWords = splitWords;
  out.lineCount = static_cast<int>(lines.size());
  struct Metrics {
    float height, ascent;
  };
  std::vector<Metrics> metrics;
  float total = 0, widest = 0;
  for (const Line& line : lines) {
    float size = 0;
    for (const Token& tok : line.tokens) size = std::max(size, spans[tok.span].size);
    // A blank line has no tokens to take a size from, so it gets the height of the base size.
    if (size == 0) size = s.fontSize;
    // The line's largest size sets both values; line spacing stretches the height but not the
    // ascent.
    const Metrics mt{m.LineHeight(size) * s.lineSpacing, m.Ascent(size)};
    metrics.push_back(mt);
    total += mt.height;
    widest = std::max(widest, line.width);
  }
  out.extent = {widest, total};

  const int h = HorizontalOf(s.alignment), v = VerticalOf(s.alignment);
  // y points up, so this is the upper edge of the whole block. Centred in a rectangle from 0 to
  // 100, a block 40 high starts at 50 + 20 = 70 and ends at 30.
  float top = v == 0 ? rect.yMax() : v == 1 ? rect.y + rect.height * 0.5f + total * 0.5f : rect.y + total;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float x = h == 0 ? rect.x : h == 1 ? rect.x + (rect.width - line.width) * 0.5f : rect.xMax() - line.width;
    for (size_t ti = 0; ti < line.tokens.size();) {
      const size_t si = line.tokens[ti].span;
      const TextSpan& span = spans[si];
      TextRun run;
      run.color = span.color;
      run.tagged = span.tagged;
      run.size = span.size;
      run.bold = span.bold;
      // Neighbouring tokens of one span become a single run, blanks included.
      while (ti < line.tokens.size() && line.tokens[ti].span == si) {
        run.text += line.tokens[ti].text;
        run.width += line.tokens[ti].width;
        ++ti;
      }
      run.height = m.LineHeight(span.size);
      // Puts all runs of a line on one baseline: where the line's ascent is 32 and the run's is
      // 16, the run starts 16 lower.
      run.topLeft = {x, top - (metrics[li].ascent - m.Ascent(span.size))};
      x += run.width;
      if (!run.text.empty()) out.runs.push_back(std::move(run));
    }
    top -= metrics[li].height;
  }
  return out;
}

// The size passed in is only the base: a size tag keeps its own number, so best fit does not scale
// tagged text.
std::vector<TextSpan> SpansFor(const TextSettings& s, float size) {
  if (s.richText) return ParseRichText(s.text, s.color, size, s.bold);
  return {TextSpan{std::string(s.text), s.color, size, s.bold, false, false}};
}

// Height is checked in both modes. With wrapping, width is checked run by run; without it, the
// widest line must fit.
bool Fits(const TextLayout& layout, const Rect& rect, bool wrap) {
  if (layout.extent.y > rect.height + 0.01f) return false;
  if (wrap) {
    for (const TextRun& run : layout.runs) {
      // A single piece can only overflow when even one letter is too wide.
      if (run.width > rect.width + 0.01f) return false;
    }
    return true;
  }
  return layout.extent.x <= rect.width + 0.01f;
}

}  // namespace

TextLayout LayoutText(const TextSettings& s, const Rect& rect, const TextMeasurer& m) {
  if (!s.bestFit) return LayoutAt(SpansFor(s, s.fontSize), s, rect, m);
  // A working copy whose font size each trial overwrites; the limits are still read from s.
  TextSettings at = s;
  const auto layoutAt = [&](int size) {
    at.fontSize = static_cast<float>(size);
    return LayoutAt(SpansFor(at, at.fontSize), at, rect, m);
  };
  // The largest whole size that fits, by bisection (fit is monotonic in
  // size). A size that keeps every word whole wins over a larger one that
  // has to break a word, when there is one.
  const auto largest = [&](auto fits) -> std::optional<int> {
    // The lower bound is at least 1, and a maximum below the minimum is raised to the minimum.
    int lo = static_cast<int>(std::max(1.0f, s.minSize));
    int hi = static_cast<int>(std::max(s.minSize, s.maxSize));
    if (!fits(layoutAt(lo))) return std::nullopt;
    while (lo < hi) {
      // Rounds up so the range always shrinks: for 10 and 11 it tries 11, while rounding down
      // would try 10 forever.
      const int mid = (lo + hi + 1) / 2;
      if (fits(layoutAt(mid))) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    return lo;
  };
  if (auto whole = largest([&](const TextLayout& l) { return Fits(l, rect, s.wrap) && !l.splitWords; })) {
    return layoutAt(*whole);
  }
  if (auto any = largest([&](const TextLayout& l) { return Fits(l, rect, s.wrap); })) return layoutAt(*any);
  // Nothing fits even at the smallest size, so that size is used and the text overflows.
  return layoutAt(static_cast<int>(std::max(1.0f, s.minSize)));
}

TextSettings Text::Settings() const {
  TextSettings s;
  // A view of the member, valid only until text is next changed.
  s.text = text;
  s.fontSize = static_cast<float>(fontSize);
  s.color = Color::White();  // runs without a tag take the colour when drawn
  s.bold = bold;
  s.richText = richText;
  s.alignment = alignment;
  s.wrap = horizontalOverflow == Overflow::kWrap;
  s.lineSpacing = lineSpacing;
  s.bestFit = resizeTextForBestFit;
  s.minSize = static_cast<float>(resizeTextMinSize);
  s.maxSize = static_cast<float>(resizeTextMaxSize);
  return s;
}

namespace {
// Leaves out the text, which Layout compares with its own copy, and the colour, which Settings
// sets to white each time. Any new setting that affects layout must be added here, or stale
// layouts will be returned.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
  return a.fontSize == b.fontSize && a.bold == b.bold && a.richText == b.richText && a.alignment == b.alignment &&
         a.wrap == b.wrap && a.lineSpacing == b.lineSpacing && a.bestFit == b.bestFit && a.minSize == b.minSize &&
         a.maxSize == b.maxSize;
}
}  // namespace

// The reference is to the cached member, so a later call can change what it shows.
const TextLayout& Text::Layout() {
  const TextMeasurer& m = UiSystem::Of(engine()).measurer();
  const Rect r = rectTransform().rect();
  const TextSettings s = Settings();
  if (cached_ && cachedText_ == text && SameSettings(s, cachedSettings_) && r == cachedRect_ && cachedMeasurer_ == &m) {
    return layout_;
  }
  layout_ = LayoutText(s, r, m);
  cachedText_ = text;
  cachedSettings_ = s;
  // The view would dangle once text is reassigned; cachedText_ holds the characters for
  // comparison.
  cachedSettings_.text = {};
  cachedRect_ = r;
  cachedMeasurer_ = &m;
  cached_ = true;
  return layout_;
}

// Measures at the full font size with lines broken only at newlines, so the empty rectangle has no
// effect on the extent. The cached layout is left alone.
Vec2 Text::PreferredSize() {
  const TextMeasurer& m = UiSystem::Of(engine()).measurer();
  TextSettings s = Settings();
  s.wrap = false;
  s.bestFit = false;
  const TextLayout layout = LayoutText(s, Rect{0, 0, 0, 0}, m);
  // Rounded up so that a box of this size is not a fraction too narrow for its own text.
  return {std::ceil(layout.extent.x), std::ceil(layout.extent.y)};
}

}  // namespace ui
