/*
 * Checks rich text in two stages: parsing tags into styled spans, and laying the text out as
 * positioned runs inside a box. Parsing is compared span by span with a table. Layout uses the
 * built-in measurer and covers word wrap, breaks between letters, best fit and runs of mixed size.
 * The box has y pointing up, so the first line starts at the top edge and later lines have smaller
 * y values.
 */
#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "platform/ui/text_measure.h"
#include "ui_fixture.h"

namespace {

using ui::Color;
using ui::TextSpan;

// The colour handed to the parser as the default; text outside a colour tag must come back with
// it.
const Color kBase = Color::White();
const Color kYellow = Color::Bytes(255, 255, 0);

// Spans are listed in text order as text, colour, size, bold, italic and tagged. The last flag is
// set by a colour tag alone; size, bold and italic leave it false.
struct ParseCase {
  const char* name;
  const char* input;
  std::vector<TextSpan> expected;
};

TEST(RichText, ParsesTheTagsTheGameUses) {
  // In the nested case, closing size returns to 40 while yellow stays in force, so the percent
  // sign is a span of its own. A tag that cannot be understood is kept as plain text, and after a
  // bad opening colour its closing tag is kept too, because nothing is open for it to close.
  const ParseCase cases[] = {
      {"plain", "Hello", {{"Hello", kBase, 40, false, false, false}}},
      {"named colour", "a<color=yellow>b</color>c",
       {{"a", kBase, 40, false, false, false}, {"b", kYellow, 40, false, false, true}, {"c", kBase, 40, false, false, false}}},
      {"quoted colour and size, nested", "<color=\"yellow\"><size=\"90\">9</size>%</color>",
       {{"9", kYellow, 90, false, false, true}, {"%", kYellow, 40, false, false, true}}},
      {"hex colour", " <color=#FFFF33>+5</color>",
       {{" ", kBase, 40, false, false, false}, {"+5", Color::Bytes(255, 255, 0x33), 40, false, false, true}}},
      {"hex with alpha", "<color=#FF000080>x</color>", {{"x", Color::Bytes(255, 0, 0, 128), 40, false, false, true}}},
      {"bold and italic", "<b>B</b><i>I</i>", {{"B", kBase, 40, true, false, false}, {"I", kBase, 40, false, true, false}}},
      {"line break kept", "%\nOFF", {{"%\nOFF", kBase, 40, false, false, false}}},
      {"unknown tag stays text", "<blink>x", {{"<blink>x", kBase, 40, false, false, false}}},
      {"bad colour stays text", "<color=nope>x</color>", {{"<color=nope>x</color>", kBase, 40, false, false, false}}},
      {"unmatched close stays text", "a</b>", {{"a</b>", kBase, 40, false, false, false}}},
      {"unclosed tag runs to the end", "<size=20>small", {{"small", kBase, 20, false, false, false}}},
      {"less-than sign", "1 < 2", {{"1 < 2", kBase, 40, false, false, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::ParseRichText(c.input, kBase, 40, false), c.expected);
  }
}

TEST(TextLayout, WrapsAtWordsAndAlignsLines) {
  ui::BuiltinTextMeasurer m;
  ui::TextSettings s;
  s.text = "one two three";
  s.fontSize = 100;
  s.alignment = ui::TextAnchor::kUpperLeft;
  // "one two" is 388 wide at 100; "one two three" does not fit in 500.
  const ui::Rect box{0, 0, 500, 1000};
  ui::TextLayout layout = ui::LayoutText(s, box, m);
  ASSERT_EQ(layout.lineCount, 2);
  ASSERT_EQ(layout.runs.size(), 2u);
  // The blank at the break belongs to neither run.
  EXPECT_EQ(layout.runs[0].text, "one two");
  EXPECT_EQ(layout.runs[1].text, "three");
  EXPECT_FLOAT_EQ(layout.runs[0].topLeft.y, 1000);
  // One line height below the first, as y points up.
  EXPECT_FLOAT_EQ(layout.runs[1].topLeft.y, 1000 - m.LineHeight(100));
  s.alignment = ui::TextAnchor::kMiddleRight;
  layout = ui::LayoutText(s, box, m);
  EXPECT_FLOAT_EQ(layout.runs[1].topLeft.x + layout.runs[1].width, 500);
  // Two lines centred about the middle at 500 reach one line height above it, so that is where the
  // first one starts.
  EXPECT_FLOAT_EQ(layout.runs[0].topLeft.y, 500 + m.LineHeight(100));
  // An explicit line break always breaks.
  s.text = "a\nb";
  EXPECT_EQ(ui::LayoutText(s, box, m).lineCount, 2);
}

TEST(TextLayout, AWordWiderThanTheLineBreaksBetweenLettersButNeverOffAMark) {
  // Thai, Chinese and Japanese have no blanks between words, so a long
  // sentence breaks between letters; a vowel or tone mark stays on its
  // consonant, a leading vowel on the consonant after it, and closing
  // punctuation on the line it closes.
  ui::BuiltinTextMeasurer m;
  ui::TextSettings s;
  const std::string thai = "\u0e01\u0e14\u0e22\u0e49\u0e2d\u0e19\u0e01\u0e25\u0e31\u0e1a\u0e2d\u0e35\u0e01"
                           "\u0e04\u0e23\u0e31\u0e49\u0e07\u0e40\u0e1e\u0e37\u0e48\u0e2d\u0e2d\u0e2d\u0e01";
  s.text = thai;
  s.fontSize = 40;
  s.alignment = ui::TextAnchor::kUpperLeft;
  const auto first = [](const std::string& t) {
    size_t i = 0;
    return ui::NextCodePoint(t, i);
  };
  // UTF-8 characters differ in length, so the last one is found by decoding from the front. An
  // empty string gives 0.
  const auto lastOf = [](const std::string& t) {
    char32_t cp = 0;
    for (size_t i = 0; i < t.size();) cp = ui::NextCodePoint(t, i);
    return cp;
  };
  const std::string japanese = "\u7206\u5f3e\u306e\u9ce5\u306e\u8272\u3092\u305d\u308d\u3048\u3088\u3046\uff01";
  // Neither text contains a blank, so wrapping has nothing to drop and the runs joined together
  // must equal the input.
  for (const std::string& text : {thai, japanese}) {
    s.text = text;
    // 28 widths, from 60 to 681, move the breaks through the text so that many different letters
    // end up next to one.
    for (float width = 60; width < 700; width += 23) {
      SCOPED_TRACE(width);
      const ui::TextLayout layout = ui::LayoutText(s, {0, 0, width, 2000}, m);
      std::string joined;
      for (const ui::TextRun& run : layout.runs) {
        const char32_t head = first(run.text), tail = lastOf(run.text);
        // These ranges are the Thai vowel signs and tone marks written above or below a consonant.
        // At the head of a line they would have nothing to sit on.
        EXPECT_FALSE(head == 0x0E31 || (head >= 0x0E34 && head <= 0x0E3A) || (head >= 0x0E47 && head <= 0x0E4E))
            << "a line starts with a mark";
        // The full-width exclamation mark that ends the Japanese sentence.
        EXPECT_NE(head, 0xFF01u) << "a line starts with a closing mark";
        // Thai vowels written before their consonant, which must move to the next line along with
        // it.
        EXPECT_FALSE(tail >= 0x0E40 && tail <= 0x0E44) << "a line ends with a leading vowel";
        joined += run.text;
      }
      EXPECT_EQ(joined, text) << "nothing lost or doubled";
    }
  }
}

TEST(TextLayout, BestFitPicksTheLargestSizeThatFits) {
  ui::BuiltinTextMeasurer m;
  ui::TextSettings s;
  s.text = "Congratulations";
  // With wrapping off the text stays on one line, so the width of 600 is what limits the size.
  s.wrap = false;
  s.bestFit = true;
  s.minSize = 10;
  s.maxSize = 120;
  const ui::Rect box{0, 0, 600, 200};
  const ui::TextLayout layout = ui::LayoutText(s, box, m);
  EXPECT_LE(layout.extent.x, 600);
  s.bestFit = false;
  // One size larger must overflow; this is what shows the chosen size to be the largest and not
  // merely one that fits.
  s.fontSize = layout.fontSize + 1;
  EXPECT_GT(ui::LayoutText(s, box, m).extent.x, 600);
  // Had the size stopped at maxSize, the checks above would say nothing about fitting the box.
  EXPECT_LT(layout.fontSize, 120);
}

TEST(TextLayout, BestFitShrinksALongWordRatherThanBreakIt) {
  ui::BuiltinTextMeasurer m;
  ui::TextSettings s;
  s.text = "Datenschutzoptionen";
  s.bestFit = true;
  s.minSize = 10;
  s.maxSize = 60;
  // Two lines would fit a larger size with the word broken in two.
  const ui::Rect box{0, 0, 220, 150};
  const ui::TextLayout layout = ui::LayoutText(s, box, m);
  // Best fit prefers a smaller size with the word whole on one line to a larger size with the word
  // split.
  EXPECT_FALSE(layout.splitWords);
  EXPECT_EQ(layout.lineCount, 1);
  EXPECT_LE(layout.extent.x, 220);
  // A word that no allowed size fits is still broken, at the smallest size.
  s.minSize = 50;
  const ui::TextLayout tight = ui::LayoutText(s, box, m);
  EXPECT_TRUE(tight.splitWords);
  EXPECT_EQ(tight.fontSize, 50);
}

TEST(TextLayout, TaggedRunsKeepTheirColourAndMixedSizesShareABaseline) {
  ui::BuiltinTextMeasurer m;
  ui::TextSettings s;
  s.text = "<size=80>9</size>% <color=red>OFF</color>";
  s.fontSize = 40;
  const ui::TextLayout layout = ui::LayoutText(s, {0, 0, 1000, 200}, m);
  // The runs are the 9 at size 80, the percent sign with its blank at 40, and the red word.
  ASSERT_EQ(layout.runs.size(), 3u);
  EXPECT_FALSE(layout.runs[0].tagged);
  EXPECT_TRUE(layout.runs[2].tagged);
  // Taking the ascent for its own size from a run's top gives its baseline. The tops differ
  // between sizes 80 and 40, but the baselines must agree.
  const float baseline0 = layout.runs[0].topLeft.y - m.Ascent(80);
  const float baseline1 = layout.runs[1].topLeft.y - m.Ascent(40);
  EXPECT_FLOAT_EQ(baseline0, baseline1);
}

}  // namespace
