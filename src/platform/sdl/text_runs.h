#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sdl {

enum class TextDirection { kLeftToRight, kRightToLeft };

// A stretch of one line drawn with one font face in one direction.
struct FontRun {
  std::string text;  // UTF-8, in reading order
  int face = 0;      // which face of the font set draws it
  TextDirection direction = TextDirection::kLeftToRight;
  // The script the shaper joins and places marks for ("Arab", "Thai"), or
  // empty for the shaper's default.
  std::string script;
  bool operator==(const FontRun&) const = default;
};

// How a font set picks the face of a letter.
struct FaceChooser {
  // The face to draw `cp` with: the first, in the set's order of preference,
  // that has its glyph.
  std::function<int(char32_t cp)> faceFor;
  std::function<bool(int face, char32_t cp)> hasGlyph;
};

// Splits one line of text into font runs, in the order they appear on screen
// from left to right.
//
// Letters take the face `faces` picks; blanks and punctuation stay with the
// face of the letters before (else after) them when it has them, so a
// sentence is not cut into runs at every blank.
//
// Direction follows a reduced form of the Unicode bidirectional rules, enough
// for the game's texts: Arabic and Hebrew letters read right to left, every
// other letter and the digits left to right; the first of them sets the
// line's direction. Blanks and punctuation between two stretches of the
// same direction take it, others the line's. On a right-to-left line the
// stretches are laid out from the right, a left-to-right stretch inside it
// ("Perchline", a number) keeping its own order.
std::vector<FontRun> SplitFontRuns(std::string_view utf8, const FaceChooser& faces);

// The letters that read right to left, and those of the scripts the shaper
// must be told about.
bool IsRightToLeft(char32_t cp);
bool IsThai(char32_t cp);
bool IsHangul(char32_t cp);
bool IsKana(char32_t cp);
bool IsHan(char32_t cp);

}  // namespace sdl
