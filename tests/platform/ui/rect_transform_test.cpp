/*
 * Checks how anchors, pivot, anchored position and size delta turn into a rectangle, and how that
 * rectangle maps to the screen. The first tests work in the space of a 1000 x 800 parent whose
 * origin is its centre; the later ones go through overlay, scaled and camera canvases to pixels or
 * world units. Changes to a rectangle or its parent are visible on the next read, while a new
 * screen size or safe area is followed by ui().Layout() before it is checked.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "ui_fixture.h"

namespace {

using ui::RectTransform;
using ui::Vec2;

class RectTransformTest : public UiTest {
 protected:
  void SetUp() override {
    canvas_ = ui::CreateCanvas(engine(), "Canvas");
    parent_ = ui::CreateUiObject(*canvas_, "Parent", {0.5f, 0.5f}, {1000, 800});
  }
  engine::Object* canvas_ = nullptr;
  engine::Object* parent_ = nullptr;
};

// The anchors are fractions of the parent, anchored is the pivot's offset from the anchor point,
// and sizeDelta is added to the span between the anchors. The rest is what must come out.
struct PlacementCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
  ui::Rect rect;  // expected, in the child's own space
  Vec2 local;     // expected local position (pivot in the parent's space)
};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangle) {
  // The parent is 1000 x 800 with its pivot in the middle: its rect runs
  // from (-500, -400) to (500, 400).
  const PlacementCase cases[] = {
      {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {200, 100}, {-100, -50, 200, 100}, {10, 20}},
      {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {30, -40}, {200, 100}, {0, -100, 200, 100}, {-470, 360}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {-480, -370, 960, 740}, {0, 0}},
      {"stretched wide at the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 25}, {0, 50}, {-500, 0, 1000, 50}, {0, -375}},
      {"right edge, pivot right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {300, 300}, {-300, -150, 300, 300}, {490, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Object* child = engine().CreateObject("Child", parent_);
    RectTransform* rt = child->AddComponentWith<RectTransform>([&](RectTransform& r) {
      r.anchorMin = c.anchorMin;
      r.anchorMax = c.anchorMax;
      r.pivot = c.pivot;
      r.SetAnchoredPosition(c.anchored);
      r.SetSizeDelta(c.sizeDelta);
    });
    EXPECT_EQ(rt->rect(), c.rect);
    // The local position belongs to the pivot, not the centre. The bottom strip, with its pivot on
    // its lower edge, is at -400 + 25 = -375.
    EXPECT_FLOAT_EQ(child->localPosition().x, c.local.x);
    EXPECT_FLOAT_EQ(child->localPosition().y, c.local.y);
    child->DestroyNow();
  }
}

TEST_F(RectTransformTest, OffsetsAreTheCornersFromTheAnchors) {
  engine::Object* child = engine().CreateObject("Child", parent_);
  RectTransform& rt = ui::RectOf(*child);
  rt.SetAnchors({0, 0}, {1, 1});
  rt.SetOffsetMin({20, 30});
  // The maximum offset is measured from the upper-right anchor, so a margin inside the parent is
  // negative there. The width is 1000 - 20 - 40 = 940.
  rt.SetOffsetMax({-40, -50});
  EXPECT_EQ(rt.size(), (Vec2{1000 - 60, 800 - 80}));
  EXPECT_EQ(rt.offsetMin(), (Vec2{20, 30}));
  EXPECT_EQ(rt.offsetMax(), (Vec2{-40, -50}));
  // The rectangle's centre moved by half the difference of the margins.
  EXPECT_FLOAT_EQ(child->localPosition().x, -10);
  EXPECT_FLOAT_EQ(child->localPosition().y, -10);
}

TEST_F(RectTransformTest, ParentResizeMovesAnchoredChildren) {
  engine::Object* child = ui::CreateUiObject(*parent_, "Child", {1, 1}, {100, 100}, {-50, -50});
  // The parent's right edge is at 500 and the child sits 50 inside it.
  EXPECT_FLOAT_EQ(child->localPosition().x, 450);
  ui::RectOf(*parent_).SetSizeDelta({600, 400});
  // The edge has moved in to 300, so the child follows to 250, and to 200 - 50 = 150 vertically.
  // No layout call is made in between.
  EXPECT_FLOAT_EQ(child->localPosition().x, 250);
  EXPECT_FLOAT_EQ(child->localPosition().y, 150);
}

TEST_F(RectTransformTest, MovingTheObjectMovesTheAnchoredPosition) {
  engine::Object* child = ui::CreateUiObject(*parent_, "Child", {0, 0}, {100, 100}, {50, 50});
  child->SetLocalPosition({-400, -300, 0});  // as a tween of the local position would
  // The anchor is the parent's lower-left corner at (-500, -400); from there to (-400, -300) is
  // (100, 100). Writing the position has to update the anchored value, or the layout below would
  // restore the old (50, 50).
  EXPECT_EQ(ui::RectOf(*child).anchoredPosition(), (Vec2{100, 100}));
  // The next layout keeps the moved place instead of snapping back.
  ui().Layout();
  EXPECT_FLOAT_EQ(child->localPosition().x, -400);
}

TEST_F(RectTransformTest, OverlayCanvasUnitsAreScreenPixels) {
  engine::Object* box = ui::CreateUiObject(*canvas_, "Box", {0, 0}, {100, 50}, {60, 35});
  const auto corners = ui::RectOf(*box).GetWorldCorners();
  // Corners go round from the bottom-left by way of the top-left, so index 2 is the top-right. The
  // box is 100 x 50 about (60, 35).
  EXPECT_FLOAT_EQ(corners[0].x, 10);  // bottom-left
  EXPECT_FLOAT_EQ(corners[0].y, 10);
  EXPECT_FLOAT_EQ(corners[2].x, 110);  // top-right
  EXPECT_FLOAT_EQ(corners[2].y, 60);
  EXPECT_EQ(engine().input().ScreenPointOf(box), (Vec2{60, 35}));
}

TEST_F(RectTransformTest, ScalerFitsTheReferenceWidthOnATallerScreen) {
  engine().SetScreenSize(540, 1200);  // half the width, a taller shape
  ui().Layout();
  ui::Canvas* canvas = canvas_->GetComponent<ui::Canvas>();
  // 540 pixels over a reference width of 1080 gives 0.5. The height then follows from the screen:
  // 1200 / 0.5 = 2400 units.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(ui::RectOf(*canvas_).size(), (Vec2{1080, 2400}));
}

TEST_F(RectTransformTest, CameraCanvasMapsCanvasUnitsThroughTheCamera) {
  engine::Object* cam = ui::CreateCanvas(engine(), "CameraCanvas", ui::RenderMode::kScreenSpaceCamera);
  engine::Object* box = ui::CreateUiObject(*cam, "Box", {0.5f, 0.5f}, {192, 192}, {192, 0});
  ui().Layout();
  // 1920 pixels show 10 world units: 192 canvas units are one world unit.
  EXPECT_NEAR(box->position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(box->position().y, 0.0f, 1e-4f);
  const auto point = engine().input().ScreenPointOf(box);
  // The result may be empty, so it is checked fatally before being read. The same goes for the two
  // conversions below.
  ASSERT_TRUE(point);
  EXPECT_NEAR(point->x, 540 + 192, 1e-3f);
  EXPECT_NEAR(point->y, 960, 1e-3f);
  // A screen point back into the box's own space, and out again.
  const auto local = ui::ScreenToLocalPoint(ui::RectOf(*box), {540 + 192 + 50, 960 - 20});
  ASSERT_TRUE(local);
  EXPECT_NEAR(local->x, 50, 1e-3f);
  EXPECT_NEAR(local->y, -20, 1e-3f);
  const auto back = ui::LocalToScreenPoint(ui::RectOf(*box), *local);
  ASSERT_TRUE(back);
  // The tolerance is wider than for the single conversions, as rounding from both directions adds
  // up here.
  EXPECT_NEAR(back->x, 540 + 192 + 50, 1e-2f);
}

TEST_F(RectTransformTest, SafeAreaPullsInTheEdges) {
  engine::Object* safe = engine().CreateObject("Safe", canvas_);
  safe->AddComponent<ui::RectTransform>();
  safe->AddComponent<ui::SafeArea>();
  // The rectangle starts 60 up from the bottom and is 1740 high, so its top edge is at 1800.
  ui().SetSafeArea(ui::Rect{0, 60, 1080, 1920 - 60 - 120});  // a notch of 120 at the top
  ui().Layout();
  const auto corners = ui::RectOf(*safe).GetWorldCorners();
  EXPECT_FLOAT_EQ(corners[0].y, 60);
  EXPECT_FLOAT_EQ(corners[1].y, 1800);
  EXPECT_FLOAT_EQ(corners[2].x, 1080);
}

}  // namespace
