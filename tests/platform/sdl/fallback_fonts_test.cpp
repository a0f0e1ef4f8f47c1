// Every language's letters draw: the letters the main font lacks come from
// the Chinese, Japanese, Korean and Thai fallbacks, and Arabic is joined.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/draw_list.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/renderer.h"
#include "platform/ui/text_measure.h"

namespace sdl {
namespace {

class FallbackFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    renderer = Renderer::CreateSoftware(240, 200, "", &error);
    ASSERT_NE(renderer, nullptr) << error;
  }

  // The pixels of `text` drawn black on white.
  ui::Picture Draw(const std::string& text) {
    render::DrawList list;
    list.background = engine::Color::White();
    render::TextCmd t;
    t.text = text;
    t.box = {0, 0, 240, 200};
    t.size = 120;
    t.color = engine::Color::Black();
    list.Add(t);
    renderer->Draw(list);
    return renderer->ReadPixels();
  }

  std::unique_ptr<Renderer> renderer;
};

TEST_F(FallbackFontsTest, TheCjkAndThaiFallbacksAreInstalledAndFound) {
  const auto files = FindFonts();
  ASSERT_TRUE(files.has_value());
  bool ja = false, ko = false, zh = false, th = false;
  for (const FallbackFace& face : files->fallbacks) {
    ja = ja || face.language == "ja";
    ko = ko || face.language == "ko";
    zh = zh || face.language == "zh";
    th = th || face.language == "th";
  }
  EXPECT_TRUE(ja && ko && zh) << "fonts-noto-cjk is missing (scripts/install-deps installs it)";
  EXPECT_TRUE(th) << "fonts-thai-tlwg is missing (scripts/install-deps installs it)";
}

TEST_F(FallbackFontsTest, LettersTheMainFontLacksDrawAsThemselvesNotAsTheMissingGlyphBox) {
  // U+E000 is in no font: every font draws its missing-glyph box for it.
  const ui::Picture missing = Draw("\ue000");
  for (const char* letter : {"\u4e2d", "\u3042", "\uac00", "\u0e01"}) {
    SCOPED_TRACE(letter);
    const ui::Picture drawn = Draw(letter);
    EXPECT_NE(drawn.rgba, missing.rgba);
    EXPECT_NE(drawn.rgba, Draw(" ").rgba) << "something is drawn";
  }
}

TEST_F(FallbackFontsTest, ArabicLettersJoin) {
  // Joined, beh takes its narrow initial and medial forms: a word of four is
  // narrower than four letters apart.
  const ui::TextMeasurer& m = *renderer->measurer();
  const float word = m.Width("\u0628\u0628\u0628\u0628", 60, false);
  const float apart = 4 * m.Width("\u0628", 60, false);
  EXPECT_LT(word, apart * 0.8f);
}

}  // namespace
}  // namespace sdl
