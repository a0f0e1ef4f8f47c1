/*
 * Draws through the software renderer and checks the pixels read back, so no display is needed.
 * The first tests fill a DrawList by hand and pass it to a 400 x 300 renderer. The screenshot test
 * goes the whole way from a widget tree to a picture and a PNG file, and the last one covers the
 * errors for a missing font. Points are given with y up, as in the draw list, and At converts them
 * to picture rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/core/headless_app.h"
#include "platform/render/draw_list.h"
#include "platform/render/frame.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/renderer.h"
#include "platform/ui/builders.h"
#include "support/temp_folder.h"

namespace {

using engine::Color;

// Channels of a pixel, 0..255; rows of a Picture run top to bottom.
struct Rgba {
  int r, g, b, a;
};
Rgba At(const ui::Picture& p, int x, int yFromBottom) {
  // Four bytes per pixel. In a picture 300 high, yFromBottom = 0 is row 299, the last one stored.
  const size_t i = (static_cast<size_t>(p.height - 1 - yFromBottom) * p.width + x) * 4;
  return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
}
// Compares red, green and blue but not alpha. The tolerance is in byte steps and takes up rounding
// and smoothed edges.
bool Near(Rgba c, Color want, int tolerance = 6) {
  const auto ch = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
  return std::abs(c.r - ch(want.r)) <= tolerance && std::abs(c.g - ch(want.g)) <= tolerance &&
         std::abs(c.b - ch(want.b)) <= tolerance;
}

class SoftwareRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    renderer_ = sdl::Renderer::CreateSoftware(400, 300, "", &error);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use renderer_
    // unchecked.
    ASSERT_NE(renderer_, nullptr) << error;
  }
  std::unique_ptr<sdl::Renderer> renderer_;
};

TEST_F(SoftwareRenderTest, DrawsShapesClipsAndFades) {
  render::DrawList list(400, 300);
  list.background = Color::Bytes(10, 20, 30);
  list.FillRect({0, 0, 200, 300}, Color::Bytes(200, 0, 0));
  // The clip spans x = 200..300 and the circle is centred on its right edge. The points at x = 250
  // and x = 350 are both 50 px from the centre, so only the clip can make them differ.
  list.PushClip({200, 0, 100, 300});
  list.Circle({300, 150}, 80, Color::Bytes(0, 200, 0));  // its right half is clipped away
  list.PopClip();
  // At half alpha, blue 255 over red 200 gives 200 / 2 = 100 red and 255 / 2, rounded to 128,
  // blue.
  list.PushAlpha(0.5f);
  list.RoundedRect({20, 20, 100, 60}, 20, Color::Bytes(0, 0, 255));
  list.PopAlpha();
  renderer_->Draw(list);
  const ui::Picture p = renderer_->ReadPixels();
  EXPECT_TRUE(Near(At(p, 100, 200), Color::Bytes(200, 0, 0)));
  EXPECT_TRUE(Near(At(p, 250, 150), Color::Bytes(0, 200, 0)));
  EXPECT_TRUE(Near(At(p, 350, 150), Color::Bytes(10, 20, 30)));  // clipped
  EXPECT_TRUE(Near(At(p, 70, 50), Color::Bytes(100, 0, 128)));   // half blue over red
  EXPECT_TRUE(Near(At(p, 21, 21), Color::Bytes(200, 0, 0), 30));  // the rounded corner is cut
}

TEST_F(SoftwareRenderTest, DrawsTextInItsColour) {
  render::DrawList list(400, 300);
  list.background = Color::Black();
  list.Text("HHHH", {0, 100, 400, 100}, 80, Color::Bytes(255, 255, 0), 1, 1, true);
  renderer_->Draw(list);
  const ui::Picture p = renderer_->ReadPixels();
  int yellow = 0, outside = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const Rgba c = At(p, x, y);
      const bool lit = c.r > 200 && c.g > 200 && c.b < 60;
      if (lit && y >= 100 && y < 200) ++yellow;
      // A much lower threshold than for lit pixels, so even a faint smoothed edge outside the box
      // at y = 100..200 counts as a spill.
      if (c.r > 20 && (y < 100 || y >= 200)) ++outside;
    }
  }
  EXPECT_GT(yellow, 3000);  // four bold capitals at 80 px
  EXPECT_EQ(outside, 0);
}

TEST_F(SoftwareRenderTest, PicturesAreStretchedAndTinted) {
  // 2 x 2: red, green / blue, white (rows top to bottom).
  auto picture = ui::Picture::Make(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  render::DrawList list(400, 300);
  list.Image(picture, {0, 0, 200, 200});
  renderer_->Draw(list);
  const ui::Picture p = renderer_->ReadPixels();
  // Sampled 20 px in from the corners, well away from the seams where neighbouring source pixels
  // may blend.
  EXPECT_TRUE(Near(At(p, 20, 180), Color::Bytes(255, 0, 0), 20));
  EXPECT_TRUE(Near(At(p, 180, 180), Color::Bytes(0, 255, 0), 20));
  EXPECT_TRUE(Near(At(p, 20, 20), Color::Bytes(0, 0, 255), 20));
}

TEST(Screenshot, WidgetTreeRendersToAPngWithNoDisplay) {
  engine::HeadlessOptions o;
  o.resourcesDir = PERCHLINE_RESOURCES_DIR;
  o.screenWidth = 540;
  o.screenHeight = 960;
  engine::HeadlessApp app(std::move(o));
  render::SettingsOf(app.engine()).background = Color::Bytes(30, 36, 52);
  engine::Object* canvas = ui::CreateCanvas(app.engine(), "Canvas");
  // The canvas is 1080 x 1920 units on a 540 x 960 screen: half a pixel per unit.
  engine::Object* panel = ui::CreateUiObject(*canvas, "Panel", {0.5f, 0.5f}, {800, 800});
  // 800 units are 400 px, so the centred panel covers x = 70..470 and y = 280..680.
  ui::AddImage(*panel, "", Color::Bytes(255, 248, 234));
  // Anchored to the panel's bottom middle and raised 120 units, or 60 px: 280 + 60 puts its centre
  // at y = 340.
  ui::CreateButton(*panel, "Ok", "button_green", "OK", {400, 140}, {0.5f, 0}, {0, 120});
  // Anchored to the panel's top middle and lowered 100 units, or 50 px: 680 - 50 puts its centre
  // at y = 630.
  engine::Object* bar = ui::CreateUiObject(*panel, "Bar", {0.5f, 1}, {600, 60}, {0, -100});
  ui::Image* fill = ui::AddImage(*bar, "", Color::Bytes(240, 60, 60), ui::Image::Type::kFilled);
  fill->fillMethod = ui::Image::FillMethod::kHorizontal;
  fill->SetFillAmount(0.5f);
  app.Step();

  std::string error;
  const auto picture = sdl::RenderToPicture(app.engine(), &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->width, 540);
  EXPECT_TRUE(Near(At(*picture, 10, 10), Color::Bytes(30, 36, 52)));     // backdrop
  EXPECT_TRUE(Near(At(*picture, 270, 480), Color::Bytes(255, 248, 234)));  // panel
  // The bar is 300 px wide from x = 120 at y = 615..645; its left half is filled.
  EXPECT_TRUE(Near(At(*picture, 150, 630), Color::Bytes(240, 60, 60)));
  // This point is inside the bar, which ends at x = 420, but past the fill's end at x = 270, so
  // the panel shows through.
  EXPECT_TRUE(Near(At(*picture, 390, 630), Color::Bytes(255, 248, 234)));
  // The button's face is green: 200 x 70 px centred at (270, 340).
  const Rgba face = At(*picture, 200, 345);
  // Green only has to lead the other channels by a margin, so the exact shade of the button sprite
  // is left open.
  EXPECT_GT(face.g, face.r + 40);
  EXPECT_GT(face.g, face.b + 40);

  const test_support::TempFolder folder("render");
  const std::filesystem::path out = folder.path() / "widget_tree.png";
  ASSERT_TRUE(sdl::RenderScreenshot(app.engine(), out, &error)) << error;
  // A size check only; the pixels were already compared on the picture above.
  EXPECT_GT(std::filesystem::file_size(out), 1000u);
}

// Both the font lookup and the renderer must fail with a message, the lookup's naming the path
// that was asked for.
TEST(Fonts, MissingFontIsAClearError) {
  std::string error;
  EXPECT_FALSE(sdl::FindFonts("/no/such/font.ttf", &error));
  EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
  EXPECT_FALSE(sdl::Renderer::CreateSoftware(10, 10, "/no/such/font.ttf", &error));
  EXPECT_NE(error.find("does not exist"), std::string::npos);
}

}  // namespace
