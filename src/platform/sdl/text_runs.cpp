/*
 * Cuts one line of UTF-8 text into runs that share a font face and a direction, and puts them in
 * screen order from the left. SplitFontRuns decodes the line into letters, settles their
 * directions, then their faces, then groups neighbours into runs and reorders those. Directions
 * and faces take separate passes because neutral and common letters depend on what their
 * neighbours got. Text inside a run stays in reading order.
 */
#include "platform/sdl/text_runs.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/text_measure.h"

namespace sdl {
namespace {

enum class Strength { kLeft, kRight, kNeutral };

bool IsArabic(char32_t cp) {
  return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
         (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

// Blanks, ASCII and general punctuation, symbols: they read in whichever
// direction surrounds them and draw in any face.
bool IsNeutral(char32_t cp) {
  if (cp < 0x80) return !((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9'));
  return (cp >= 0x00A0 && cp <= 0x00BF) || cp == 0x00D7 || cp == 0x00F7 || (cp >= 0x2000 && cp <= 0x2BFF) ||
         cp == 0x060C || cp == 0x061B || cp == 0x061F;
}

// Arabic-Indic digits: a number reads left to right inside Arabic text.
bool IsArabicDigit(char32_t cp) { return (cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06F0 && cp <= 0x06F9); }

// Letters every face has: they draw in the face of the letters around them.
bool IsCommon(char32_t cp) { return IsNeutral(cp) || (cp >= '0' && cp <= '9'); }

Strength StrengthOf(char32_t cp) {
  // Tested first, since the Arabic comma 0x060C is neutral yet lies in the right-to-left range.
  if (IsNeutral(cp)) return Strength::kNeutral;
  return IsRightToLeft(cp) && !IsArabicDigit(cp) ? Strength::kRight : Strength::kLeft;
}

std::string ScriptOf(char32_t cp) {
  if (IsArabic(cp)) return "Arab";
  if (cp >= 0x0590 && cp <= 0x05FF) return "Hebr";
  if (IsThai(cp)) return "Thai";
  // With no script named here, the run takes one from a later letter, if that has it.
  return "";
}

void Append(std::string& out, std::string_view utf8, size_t from, size_t to) { out.append(utf8.substr(from, to - from)); }

}  // namespace

bool IsRightToLeft(char32_t cp) { return IsArabic(cp) || (cp >= 0x0590 && cp <= 0x05FF); }
bool IsThai(char32_t cp) { return cp >= 0x0E00 && cp <= 0x0E7F; }
bool IsHangul(char32_t cp) {
  return (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F);
}
bool IsKana(char32_t cp) { return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF); }
bool IsHan(char32_t cp) { return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF); }

std::vector<FontRun> SplitFontRuns(std::string_view utf8, const FaceChooser& faces) {
  struct Letter {
    size_t begin, end;
    char32_t cp;
    Strength strength;
    bool common;
    bool rtl = false;
    int face = -1;
  };
  std::vector<Letter> letters;
  for (size_t i = 0; i < utf8.size();) {
    const size_t begin = i;
    const char32_t cp = ui::NextCodePoint(utf8, i);
    letters.push_back({begin, i, cp, StrengthOf(cp), IsCommon(cp)});
  }
  if (letters.empty()) return {};

  // The line's direction, then each neutral stretch's.
  bool lineRtl = false;
  // The first letter with a direction decides; digits count as left to right, and a line of
  // neutrals alone stays left to right.
  for (const Letter& l : letters) {
    if (l.strength != Strength::kNeutral) {
      lineRtl = l.strength == Strength::kRight;
      break;
    }
  }
  for (size_t i = 0; i < letters.size();) {
    if (letters[i].strength != Strength::kNeutral) {
      letters[i].rtl = letters[i].strength == Strength::kRight;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < letters.size() && letters[j].strength == Strength::kNeutral) ++j;
    // The letter before a stretch is never neutral, or the stretch would have begun earlier.
    // Between two Hebrew words a comma and blank read right to left; between a Latin and a Hebrew
    // word they take the line's direction.
    const bool before = i > 0 ? letters[i - 1].strength == Strength::kRight : lineRtl;
    const bool after = j < letters.size() ? letters[j].strength == Strength::kRight : lineRtl;
    for (size_t k = i; k < j; ++k) letters[k].rtl = before == after ? before : lineRtl;
    i = j;
  }

  // Faces: letters by their glyphs, blanks, digits and punctuation by their
  // neighbours.
  for (Letter& l : letters) {
    if (!l.common) l.face = faces.faceFor(l.cp);
  }
  for (size_t i = 0; i < letters.size(); ++i) {
    if (!letters[i].common) continue;
    int near = -1;
    // Earlier letters have been through this loop, so common ones among them can pass their face
    // on.
    for (size_t k = i; k-- > 0;) {
      if (letters[k].face >= 0) {
        near = letters[k].face;
        break;
      }
    }
    if (near < 0) {
      // Common letters ahead have no face yet, so a leading blank or digit looks for the first
      // other letter.
      for (size_t k = i + 1; k < letters.size(); ++k) {
        if (!letters[k].common) {
          near = letters[k].face;
          break;
        }
      }
    }
    letters[i].face = near >= 0 && faces.hasGlyph(near, letters[i].cp) ? near : faces.faceFor(letters[i].cp);
  }

  // Runs in reading order.
  std::vector<FontRun> runs;
  std::vector<int> levels;
  for (const Letter& l : letters) {
    const TextDirection dir = l.rtl ? TextDirection::kRightToLeft : TextDirection::kLeftToRight;
    if (runs.empty() || runs.back().face != l.face || runs.back().direction != dir) {
      runs.push_back({"", l.face, dir, ""});
      // Odd levels read right to left, even ones left to right. A Latin word inside a
      // right-to-left line gets 2, so its runs are reversed twice and keep their order.
      levels.push_back(lineRtl ? (l.rtl ? 1 : 2) : (l.rtl ? 1 : 0));
    }
    Append(runs.back().text, utf8, l.begin, l.end);
    if (runs.back().script.empty()) runs.back().script = ScriptOf(l.cp);
  }

  // Screen order: every stretch at a level reversed, from the highest level
  // down to 1.
  const int highest = *std::max_element(levels.begin(), levels.end());
  for (int level = highest; level >= 1; --level) {
    for (size_t i = 0; i < runs.size();) {
      if (levels[i] < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && levels[j] >= level) ++j;
      // In a right-to-left line, runs A, 12, B at levels 1, 2, 1 become B, 12, A. The levels turn
      // with the runs so that the next lower pass still matches them.
      std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
      std::reverse(levels.begin() + static_cast<long>(i), levels.begin() + static_cast<long>(j));
      i = j;
    }
  }
  return runs;
}

}  // namespace sdl
