// One line of text cut into the runs each font face draws, in screen order:
// the fallback faces for the letters the main font lacks, and right-to-left
// stretches laid out from the right.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/text_runs.h"

namespace sdl {
namespace {

constexpr int kMain = 0, kCjk = 1, kThai = 2;

// A main font with Latin, Arabic and punctuation, a CJK face that also has
// Latin and punctuation, and a Thai face.
FaceChooser Faces() {
  FaceChooser faces;
  // The three faces split the code points between them. Han, kana, Hangul and the two punctuation
  // blocks go to the CJK face, Thai to the Thai face and everything else to the main one, Arabic
  // included.
  faces.hasGlyph = [](int face, char32_t cp) {
    const bool cjk = IsHan(cp) || IsKana(cp) || IsHangul(cp) || (cp >= 0x3000 && cp <= 0x303F) ||
                     (cp >= 0xFF00 && cp <= 0xFFEF);
    if (face == kMain) return !cjk && !IsThai(cp);
    // ASCII counts as covered here too, so the space and digits of "レベル 12" can stay in the CJK
    // run although the main font has them.
    if (face == kCjk) return cjk || cp < 0x80;
    // The Thai face has a space but no "!", which is why the "!" after the Thai word is expected
    // as a run of its own in the main face.
    return IsThai(cp) || cp == ' ';
  };
  // The capture copies faces, so the lambda still works after Faces() returns. The copy is made
  // after hasGlyph is set; set it later and the copy would hold an empty function.
  faces.faceFor = [faces](char32_t cp) {
    // The order is the preference: "1" is in both the main and the CJK face and gives kMain.
    for (int face : {kMain, kCjk, kThai}) {
      if (faces.hasGlyph(face, cp)) return face;
    }
    return kMain;
  };
  return faces;
}

using Dir = TextDirection;
constexpr Dir L = Dir::kLeftToRight, R = Dir::kRightToLeft;

TEST(TextRunsTest, EachLineIsCutWhereTheFaceOrTheDirectionChangesAndOrderedAsOnScreen) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<FontRun> runs;
  };
  // Runs are listed from left to right on screen, while the text inside each stays in reading
  // order. In the Arabic line with 12, the last word read therefore comes first, and each space
  // goes with its Arabic word.
  const Case cases[] = {
      {"plain Latin is one run of the main face", "Level 12", {{"Level 12", kMain, L, ""}}},
      {"Japanese with a number stays in its face", "レベル 12", {{"レベル 12", kCjk, L, ""}}},
      {"a Latin name inside Chinese",
       "喜欢 Perchline 吗？",
       {{"喜欢 ", kCjk, L, ""}, {"Perchline ", kMain, L, ""}, {"吗？", kCjk, L, ""}}},
      {"Thai is told its script", "นกของฉัน!", {{"นกของฉัน", kThai, L, "Thai"}, {"!", kMain, L, ""}}},
      {"Arabic reads from the right, spaces and all",
       "\u0637\u064a\u0648\u0631\u064a \u062c\u062f\u064a\u062f\u0629",
       {{"\u0637\u064a\u0648\u0631\u064a \u062c\u062f\u064a\u062f\u0629", kMain, R, "Arab"}}},
      {"a number inside Arabic keeps its own order and sits where it is read",
       "\u0627\u0644\u0645\u0633\u062a\u0648\u0649 12 \u0627\u0644\u0622\u0646",
       {{" \u0627\u0644\u0622\u0646", kMain, R, "Arab"},
        {"12", kMain, L, ""},
        {"\u0627\u0644\u0645\u0633\u062a\u0648\u0649 ", kMain, R, "Arab"}}},
      {"a Latin word first makes the line left to right",
       "Perchline \u0631\u0627\u0626\u0639\u0629!",
       {{"Perchline ", kMain, L, ""}, {"\u0631\u0627\u0626\u0639\u0629", kMain, R, "Arab"}, {"!", kMain, L, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FontRun> runs = SplitFontRuns(c.text, Faces());
    // An assert, since the loop below indexes both lists by the same i.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text) << i;
      EXPECT_EQ(runs[i].face, c.runs[i].face) << i;
      EXPECT_EQ(runs[i].direction, c.runs[i].direction) << i;
      EXPECT_EQ(runs[i].script, c.runs[i].script) << i;
    }
  }
}

TEST(TextRunsTest, EmptyAndBlankLinesNeedNoFaceSwitch) {
  EXPECT_TRUE(SplitFontRuns("", Faces()).empty());
  // All three faces have the space, so it is the preference order that gives kMain.
  const std::vector<FontRun> blank = SplitFontRuns("  ", Faces());
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_EQ(blank[0].face, kMain);
}

}  // namespace
}  // namespace sdl
