/*
 * Feeds JSON to a sprite catalogue and checks the definitions that come out, then what happens to
 * entries and names it cannot serve. Three tests fill or query a catalogue of their own; where
 * failures are expected, a log capture counts the error lines. The last one boots a headless app
 * and inspects the catalogue held by its UI system, so it also covers the shipped sprite data.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/logging/log.h"
#include "platform/ui/sprites.h"
#include "support/log_capture.h"
#include "ui_fixture.h"

namespace {

TEST(SpriteCatalogue, ReadsShapesLayersAndTexts) {
  ui::SpriteCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadJson(R"({
    "coin": { "size": [96, 80], "shape": "circle", "fill": "#FFC93C", "outline": "#C98A12", "outlineWidth": 6,
              "glyph": "$", "glyphColor": "#A86A00" },
    "button": { "size": [360, 140], "layers": [
      { "shape": "rounded", "radius": 44, "fill": "#2E7D2C" },
      { "shape": "rounded", "radius": 42, "inset": [0, 0, 0, 12], "fill": "#74D96B", "fillBottom": "#3FA63D" } ],
      "label": "GO" },
    "gem": { "polygon": [[0.5, 0], [1, 0.6], [0, 0.6]], "fill": "cyan" }
  })"));
  const ui::SpriteDef* coin = catalogue.Find("coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->size, (ui::Vec2{96, 80}));
  // A flat entry becomes layers too: the shape first, then its glyph as a text layer.
  ASSERT_EQ(coin->layers.size(), 2u);
  EXPECT_EQ(coin->layers[0].shape, ui::Shape::kEllipse);
  EXPECT_EQ(coin->layers[0].outline, ui::Color::Bytes(0xC9, 0x8A, 0x12));
  EXPECT_EQ(coin->layers[1].shape, ui::Shape::kText);
  EXPECT_EQ(coin->layers[1].text, "$");
  const ui::SpriteDef* button = catalogue.Find("button");
  ASSERT_NE(button, nullptr);
  // Two listed layers plus one made from the label, which comes last.
  ASSERT_EQ(button->layers.size(), 3u);
  // The fourth number of "inset" is the bottom edge.
  EXPECT_FLOAT_EQ(button->layers[1].insetBottom, 12);
  ASSERT_TRUE(button->layers[1].fillBottom.has_value());
  EXPECT_EQ(button->layers[2].text, "GO");
  // The entry has no "shape" key: the point list alone makes it a polygon.
  EXPECT_EQ(catalogue.Find("gem")->layers[0].shape, ui::Shape::kPolygon);
}

TEST(SpriteCatalogue, BadEntriesAreSkippedWithTheirName) {
  test_support::LogCapture errors(engine::Log::Level::kError);
  ui::SpriteCatalogue catalogue;
  // The load succeeds although three of its four entries are refused; bad entries do not cost the
  // good one.
  ASSERT_TRUE(catalogue.LoadJson(R"({
    "ok": { "shape": "rect" },
    "badShape": { "shape": "blob" },
    "badColour": { "shape": "rect", "fill": "#12" },
    "badPolygon": { "polygon": [[0, 0]] }
  })"));
  EXPECT_TRUE(catalogue.Has("ok"));
  EXPECT_FALSE(catalogue.Has("badShape"));
  EXPECT_FALSE(catalogue.Has("badColour"));
  EXPECT_FALSE(catalogue.Has("badPolygon"));
  // Exactly one line per refused entry, so "ok" logs nothing.
  ASSERT_EQ(errors.lines().size(), 3u);
  for (const char* name : {"badShape", "badColour", "badPolygon"}) {
    EXPECT_TRUE(errors.Has(name)) << name;
  }
  // The top level must be an object; an array fails the whole load.
  EXPECT_FALSE(catalogue.LoadJson("[1, 2]"));
}

TEST(SpriteCatalogue, UnknownNamesDrawAPlaceholderAndLogOnce) {
  test_support::LogCapture errors(engine::Log::Level::kError);
  ui::SpriteCatalogue catalogue;
  EXPECT_TRUE(catalogue.Get("icon_missing").placeholder);
  EXPECT_TRUE(catalogue.Get("icon_missing").placeholder);
  EXPECT_TRUE(catalogue.Get("other_missing").placeholder);
  // Three lookups but two different names, hence two lines.
  EXPECT_EQ(errors.lines().size(), 2u);
}

TEST(SpriteCatalogue, TheShippedCatalogueLoadsCleanly) {
  // Created before the app, so that errors logged during its start are caught.
  test_support::LogCapture errors(engine::Log::Level::kError);
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  engine::HeadlessApp app(std::move(options));
  ui::SpriteCatalogue& sprites = ui::UiSystem::Of(app.engine()).sprites();
  // The message is built only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.lines().empty()) << errors.lines().front();
  for (const char* name : {"panel", "button_green", "icon_coin", "icon_gem", "icon_close", "icon_back",
                           "icon_settings", "icon_undo", "icon_add_branch"}) {
    const ui::SpriteDef* def = sprites.Find(name);
    ASSERT_NE(def, nullptr) << name;
    EXPECT_FALSE(def->layers.empty()) << name;
  }
}

}  // namespace
