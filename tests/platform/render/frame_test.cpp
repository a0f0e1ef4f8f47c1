/*
 * Checks which draw commands BuildFrame makes from a scene, and in what order, without drawing a
 * pixel. The tests build sprites, canvases and skeleton figures in a headless engine, then read
 * the commands back from a DrawList. Where only order matters, a shape is known by its fill colour
 * and Fills reduces the list to those colours. The other tests look at the commands themselves for
 * clips, alpha, fill masks and text runs.
 */
#include "platform/render/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/core/headless_app.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/builders.h"

namespace render {
namespace {

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() : app_(Options()) {}
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions o;
    o.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return o;
  }
  engine::Engine& engine() { return app_.engine(); }

  // A plain full-screen rectangle whose fill colour names it in the list.
  engine::Object* Marker(engine::Object& parent, Color color) {
    engine::Object* o = ui::CreateStretched(parent, "Marker");
    ui::AddImage(*o, "", color);
    return o;
  }
  // Sprites differ only in what sorting looks at: layer, order and depth z. The size is one world
  // unit, and the colour tells them apart.
  SpriteRenderer* Sprite(Color color, std::string layer, int order, float z = 0) {
    engine::Object* o = engine().CreateObject("Sprite");
    o->SetLocalPosition({0, 0, z});
    return o->AddComponentWith<SpriteRenderer>([&](SpriteRenderer& s) {
      s.color = color;
      s.size = {1, 1};
      s.sortingLayerName = std::move(layer);
      s.sortingOrder = order;
    });
  }
  // The fill colours of the shapes, in draw order.
  std::vector<Color> Fills() {
    // A fresh list for each call, so a test can change the scene and call again to compare.
    DrawList list;
    BuildFrame(engine(), list);
    std::vector<Color> out;
    for (const auto& cmd : list.commands()) {
      // Clip and text commands are passed over; tests that care about them read the list directly.
      if (const auto* s = std::get_if<ShapeCmd>(&cmd)) out.push_back(s->fill);
    }
    return out;
  }

  engine::HeadlessApp app_;
};

// The colours differ by one step of red, enough for an exact comparison. In the pure ordering
// tests the letters are handed out in the expected draw order at the start, so a correct frame
// reads A, B, C, D.
const Color kA = Color::Bytes(1, 0, 0), kB = Color::Bytes(2, 0, 0), kC = Color::Bytes(3, 0, 0),
            kD = Color::Bytes(4, 0, 0);

TEST_F(FrameTest, WorldAndCameraCanvasesSortTogetherAndOverlayComesLast) {
  // Order -5 would put this canvas first if it were sorted with the others; being an overlay, it
  // still draws last.
  engine::Object* overlay = ui::CreateCanvas(engine(), "Overlay", ui::RenderMode::kScreenSpaceOverlay, "Default", -5);
  Marker(*overlay, kD);
  engine::Object* board = ui::CreateCanvas(engine(), "Board", ui::RenderMode::kScreenSpaceCamera, "Default", 0);
  Marker(*board, kB);
  Sprite(kC, "Default", 1);  // above the canvas by order
  Sprite(kA, "Default", 0);  // same sorting as the canvas but farther away
  EXPECT_EQ(Fills(), (std::vector<Color>{kA, kB, kC, kD}));
}

// The orders are set against the layers on purpose: 100 on Default still draws before 0 on Popup,
// and -100 on FX comes after both. The expected layer sequence is Default, Popup, FX, FXUI.
TEST_F(FrameTest, SortingLayersBeatOrders) {
  Sprite(kC, "FX", -100);
  Sprite(kA, "Default", 100);
  Sprite(kD, "FXUI", -100);
  Sprite(kB, "Popup", 0);
  EXPECT_EQ(Fills(), (std::vector<Color>{kA, kB, kC, kD}));
}

// The walk is depth first: kB, a child of the first marker, draws before the marker's sibling kC.
// Moving kC to the front puts it ahead of that whole branch, and deactivating the first marker
// removes its child as well.
TEST_F(FrameTest, TreesDrawParentsFirstAndSiblingsInOrder) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas");
  engine::Object* a = Marker(*canvas, kA);
  Marker(*a, kB);
  engine::Object* c = Marker(*canvas, kC);
  EXPECT_EQ(Fills(), (std::vector<Color>{kA, kB, kC}));
  c->SetAsFirstSibling();
  EXPECT_EQ(Fills(), (std::vector<Color>{kC, kA, kB}));
  a->SetActive(false);
  EXPECT_EQ(Fills(), (std::vector<Color>{kC}));
}

// A group's alpha applies to its own object as well as to those below it. The outer marker gets
// 0.5 and the inner one 0.5 * 0.5 = 0.25. At 0 on the outer group no shape is listed at all, the
// inner one included.
TEST_F(FrameTest, GroupAlphaMultipliesDownTheTree) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas");
  engine::Object* outer = Marker(*canvas, kA);
  outer->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
  engine::Object* inner = Marker(*outer, kB);
  inner->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
  DrawList list;
  BuildFrame(engine(), list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FLOAT_EQ(std::get<ShapeCmd>(list.commands()[0]).alpha, 0.5f);
  EXPECT_FLOAT_EQ(std::get<ShapeCmd>(list.commands()[1]).alpha, 0.25f);
  outer->GetComponent<ui::CanvasGroup>()->alpha = 0;
  EXPECT_TRUE(Fills().empty());
}

TEST_F(FrameTest, MasksClipTheirChildrenAndNestedCanvasesDrawByTheirOwnSorting) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas", ui::RenderMode::kScreenSpaceOverlay, "Popup", 20);
  // Placed at (100, 50) with size 200 x 100, the view reaches from (0, 0) to (200, 100), which is
  // the clip rectangle expected below.
  engine::Object* view = ui::CreateUiObject(*canvas, "View", {0, 0}, {200, 100}, {100, 50});
  view->AddComponent<ui::RectMask2D>();
  Marker(*view, kA);
  engine::Object* nested = ui::CreateStretched(*canvas, "Nested");
  nested->AddComponentWith<ui::Canvas>([](ui::Canvas& c) {
    c.overrideSorting = true;
    c.sortingLayerName = "Popup";
    c.sortingOrder = 22;
  });
  Marker(*nested, kC);
  // Added after the nested canvas but drawn before it: the nested canvas leaves its parent's
  // sibling order and draws by its own sorting.
  Marker(*canvas, kB);
  DrawList list;
  BuildFrame(engine(), list);
  // Push clip, kA, pop clip, kB, kC. The pop has to come before kB, which is a sibling of the
  // masked view and must not be clipped by it.
  ASSERT_EQ(list.size(), 5u);
  const auto* clip = std::get_if<PushClipCmd>(&list.commands()[0]);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->rect, (ui::Rect{0, 0, 200, 100}));
  EXPECT_EQ(std::get<ShapeCmd>(list.commands()[1]).fill, kA);
  EXPECT_TRUE(std::holds_alternative<PopClipCmd>(list.commands()[2]));
  EXPECT_EQ(std::get<ShapeCmd>(list.commands()[3]).fill, kB);
  EXPECT_EQ(std::get<ShapeCmd>(list.commands()[4]).fill, kC);  // order 22 over the canvas's 20
}

TEST_F(FrameTest, FilledImagesCarryTheirFillAndTextsTheirRuns) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas");
  engine::Object* bar = ui::CreateUiObject(*canvas, "Bar", {0.5f, 0.5f}, {400, 40});
  ui::Image* image = ui::AddImage(*bar, "", kA, ui::Image::Type::kFilled);
  image->fillMethod = ui::Image::FillMethod::kHorizontal;
  image->SetFillAmount(0.3f);
  engine::Object* label = ui::CreateUiObject(*canvas, "Label", {0.5f, 0.5f}, {800, 100});
  ui::AddText(*label, "Coins <color=#FFFF00>+5</color>", 50, kB);
  DrawList list;
  BuildFrame(engine(), list);
  // One shape for the bar and two text commands, because the colour tag splits the label into two
  // runs.
  ASSERT_EQ(list.size(), 3u);
  const auto& shape = std::get<ShapeCmd>(list.commands()[0]);
  EXPECT_EQ(shape.mask.kind, FillMask::Kind::kHorizontal);
  EXPECT_FLOAT_EQ(shape.mask.amount, 0.3f);
  // The shape keeps its full 400 x 40 size at a fill of 0.3; the mask alone carries the cut.
  EXPECT_EQ(shape.size, (Vec2{400, 40}));
  const auto& first = std::get<TextCmd>(list.commands()[1]);
  const auto& second = std::get<TextCmd>(list.commands()[2]);
  EXPECT_EQ(first.text, "Coins ");
  EXPECT_EQ(first.color, kB);
  EXPECT_EQ(second.text, "+5");
  EXPECT_EQ(second.color, Color::Bytes(255, 255, 0));
  EXPECT_FLOAT_EQ(first.size, 50);
  // The second run starts where the first one's box ends, so the two read as one line.
  EXPECT_NEAR(second.box.x, first.box.x + first.box.width, 0.01f);
}

TEST_F(FrameTest, SkeletonFiguresDrawWhereTheirObjectIs) {
  engine::Object* o = engine().CreateObject("Bird");
  o->SetLocalPosition({1, 0, 0});
  o->AddComponentWith<anim::SkeletonAnimation>([](anim::SkeletonAnimation& s) {
    s.skeletonDataName = "bird";
    s.startingAnimation = "idle";
    s.startingLoop = true;
  });
  app_.Step();
  DrawList list;
  BuildFrame(engine(), list);
  ASSERT_GT(list.size(), 3u);
  // Every part lies around the object's screen point, within the figure's size.
  const Vec2 at = engine().camera().WorldToScreen({1, 0, 0});
  // Pixels per world unit, so each shape's centre must lie less than one unit from the object's
  // screen point.
  const float ppu = engine().camera().pixelsPerUnit();
  for (const auto& cmd : list.commands()) {
    if (const auto* s = std::get_if<ShapeCmd>(&cmd)) {
      EXPECT_LT((s->center - at).Length(), ppu);
    }
  }
}

TEST_F(FrameTest, SkeletonGraphicsDrawInTheirCanvasTree) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas");
  Marker(*canvas, kA);
  engine::Object* slot = ui::CreateUiObject(*canvas, "Bird", {0, 0}, {200, 200}, {300, 400});
  slot->AddComponentWith<anim::SkeletonGraphic>([](anim::SkeletonGraphic& s) {
    s.skeletonDataName = "bird";
    s.startingAnimation = "idle";
    s.startingLoop = true;
  });
  Marker(*canvas, kB);
  app_.Step();
  const std::vector<Color> fills = Fills();
  // More than four fills means at least three shapes from the figure besides the two markers.
  ASSERT_GT(fills.size(), 4u);
  EXPECT_EQ(fills.front(), kA);  // the figure draws between the two siblings
  EXPECT_EQ(fills.back(), kB);
  DrawList list;
  BuildFrame(engine(), list);
  // Command 0 is the first marker, so command 1 is the figure's first shape. It must lie near
  // (300, 400), where the slot was placed.
  const auto& first = std::get<ShapeCmd>(list.commands()[1]);
  EXPECT_LT((first.center - Vec2{300, 400}).Length(), 150);
}

}  // namespace
}  // namespace render
