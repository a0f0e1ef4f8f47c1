// Sprites under a mirroring scale: their drawings mirror, shapes included.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/render/sprite_renderer.h"
#include "platform/sdl/renderer.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace {

using engine::Vec2;

TEST(MirroredSprite, AShapeFlipsWithTheAxisItIsMirroredIn) {
  struct Case {
    const char* name;
    Vec2 scale;
    bool apexUp;
  };
  const Case cases[] = {
      {"plain", {1, 1}, true},
      {"mirrored left to right", {-1, 1}, true},
      {"mirrored top to bottom", {1, -1}, false},
      {"both (a half turn)", {-1, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::HeadlessOptions options;
    options.screenWidth = 200;
    options.screenHeight = 200;
    engine::HeadlessApp app(std::move(options));
    engine::Engine& e = app.engine();
    ui::SpriteDef def;
    def.name = "test_triangle";
    ui::SpriteLayer layer;
    layer.shape = ui::Shape::kTriangle;
    // White at the apex, fading to red at the base: the gradient mirrors with it.
    layer.fill = engine::Color::White();
    layer.fillBottom = engine::Color::Bytes(255, 0, 0);
    def.layers = {layer};
    ui::UiSystem::Of(e).sprites().Add(def);
    engine::Object* o = e.CreateObject("Triangle");
    o->AddComponentWith<render::SpriteRenderer>([](render::SpriteRenderer& sr) {
      sr.sprite = "test_triangle";
      sr.size = {6, 6};  // 120 px on a 10-unit-high, 200 px screen
    });
    o->SetLocalScale({c.scale.x, c.scale.y, 1});
    app.Step();

    std::string error;
    const auto picture = sdl::RenderToPicture(e, &error);
    ASSERT_TRUE(picture) << error;
    // The red channel is bright wherever the triangle covers the dark
    // backdrop; green tells the apex's white from the base's red.
    const auto channel = [&](int x, int yFromTop, int c) {
      return picture->rgba[(static_cast<size_t>(yFromTop) * picture->width + x) * 4 + c];
    };
    const auto covered = [&](int x, int yFromTop) { return channel(x, yFromTop, 0) > 200; };
    // The triangle spans 40..160 px each way; its apex row is narrow.
    const int apexRow = c.apexUp ? 50 : 150;
    const int baseRow = c.apexUp ? 150 : 50;
    EXPECT_TRUE(covered(100, apexRow));
    EXPECT_FALSE(covered(50, apexRow));
    EXPECT_TRUE(covered(50, baseRow));
    EXPECT_TRUE(covered(150, baseRow));
    EXPECT_GT(channel(100, apexRow, 1), 180) << "the apex is white";
    EXPECT_LT(channel(100, baseRow, 1), 80) << "the base is red";
  }
}

}  // namespace
