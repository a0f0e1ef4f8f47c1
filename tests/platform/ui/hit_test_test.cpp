/*
 * Checks which object a tap at a screen point lands on when canvases, siblings, masks and turned
 * rectangles overlap. The tests build a small scene through the fixture, ask for a hit and compare
 * the returned pointer or its name. Scenes made of canvases alone mostly ask ui().HitTest, while
 * engine().input().HitTest can also return an object in the world behind them. Flags, scales and
 * sibling order change between queries with no layout or frame step, so a hit has to reflect the
 * current state.
 */
#include <gtest/gtest.h>

#include "platform/engine/scene/camera.h"
#include "platform/engine/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "ui_fixture.h"

namespace {

using ui::Vec2;

// The middle of a 1080 x 1920 screen, covered by full-screen images and centred boxes alike.
constexpr Vec2 kCentre{540, 960};

class HitTest : public UiTest {};

// Two overlapping full-screen canvases and the name of the one that must take the tap. Layer is
// compared before order, so order 99 in Default loses to order 0 in Popup.
struct SortingCase {
  const char* name;
  ui::RenderMode modeA;
  const char* layerA;
  int orderA;
  ui::RenderMode modeB;
  const char* layerB;
  int orderB;
  const char* expected;
};

TEST_F(HitTest, CanvasesAnswerBySortingLayerThenOrder) {
  using ui::RenderMode;
  const SortingCase cases[] = {
      {"higher order wins", RenderMode::kScreenSpaceOverlay, "Default", 5, RenderMode::kScreenSpaceOverlay, "Default", 2, "A"},
      {"later layer beats any order", RenderMode::kScreenSpaceOverlay, "Default", 99, RenderMode::kScreenSpaceOverlay, "Popup", 0, "B"},
      {"FXUI is above FX", RenderMode::kScreenSpaceOverlay, "FXUI", 0, RenderMode::kScreenSpaceOverlay, "FX", 50, "A"},
      {"an unknown layer ranks after the known ones", RenderMode::kScreenSpaceOverlay, "Tutorial", 0, RenderMode::kScreenSpaceOverlay, "FXUI", 9, "A"},
      {"camera canvases sort among themselves", RenderMode::kScreenSpaceCamera, "Popup", 20, RenderMode::kScreenSpaceCamera, "Popup", 60, "B"},
      {"overlay is over camera space", RenderMode::kScreenSpaceOverlay, "Default", 0, RenderMode::kScreenSpaceCamera, "Popup", 100, "A"},
      {"equal sorting: the one made last", RenderMode::kScreenSpaceOverlay, "Default", 0, RenderMode::kScreenSpaceOverlay, "Default", 0, "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A is made before B in each case; the equal-sorting case depends on this, as creation order
    // is then the one difference left.
    engine::Object* a = ui::CreateCanvas(engine(), "A", c.modeA, c.layerA, c.orderA);
    engine::Object* b = ui::CreateCanvas(engine(), "B", c.modeB, c.layerB, c.orderB);
    FullScreenImage(*a, "A");
    FullScreenImage(*b, "B");
    engine::Object* hit = engine().input().HitTest(kCentre);
    // A fatal check, because the next line reads the name through the pointer.
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), c.expected);
    // Both canvases must be gone before the next case, or a leftover Popup canvas could answer in
    // place of the new pair.
    a->DestroyNow();
    b->DestroyNow();
  }
}

TEST_F(HitTest, LaterSiblingsAndChildrenAreOnTop) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas");
  engine::Object* first = FullScreenImage(*canvas, "First");
  engine::Object* second = FullScreenImage(*canvas, "Second");
  EXPECT_EQ(ui().HitTest(kCentre), second);
  engine::Object* child = FullScreenImage(*first, "Child");
  // The child moves along with its parent, so it now lies over Second although Second was made
  // before it.
  first->SetAsLastSibling();
  EXPECT_EQ(ui().HitTest(kCentre), child);
  // With the child inactive the tap falls to First, which is still the last sibling.
  child->SetActive(false);
  EXPECT_EQ(ui().HitTest(kCentre), first);
}

TEST_F(HitTest, OnlyRaycastTargetsInsideTheirRectangleAreHit) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas");
  engine::Object* back = FullScreenImage(*canvas, "Back");
  engine::Object* label = ui::CreateUiObject(*canvas, "Label", {0.5f, 0.5f}, {400, 100});
  ui::AddText(*label, "Hello");  // texts are made with raycastTarget off
  // Covers 0 to 100 on both axes, since its centre is 50 units in from the lower-left corner. That
  // puts (50, 50) inside and (150, 50) outside.
  engine::Object* small = ui::CreateUiObject(*canvas, "Small", {0, 0}, {100, 100}, {50, 50});
  ui::AddImage(*small, "");
  // The label spans 340 to 740 by 910 to 1010 and is a later sibling than Back, yet the tap passes
  // through it.
  EXPECT_EQ(ui().HitTest(kCentre), back);
  EXPECT_EQ(ui().HitTest({50, 50}), small);
  EXPECT_EQ(ui().HitTest({150, 50}), back);
  small->GetComponent<ui::Image>()->raycastTarget = false;
  EXPECT_EQ(ui().HitTest({50, 50}), back);
  // The flag goes back on first, so the next miss can come only from the disabled component.
  small->GetComponent<ui::Image>()->raycastTarget = true;
  small->GetComponent<ui::Image>()->SetEnabled(false);
  EXPECT_EQ(ui().HitTest({50, 50}), back);
}

TEST_F(HitTest, GroupThatDoesNotBlockLetsTapsThroughToLowerCanvasesAndTheWorld) {
  engine::Object* low = ui::CreateCanvas(engine(), "Low", ui::RenderMode::kScreenSpaceOverlay, "Default", 0);
  engine::Object* lowImage = ui::CreateUiObject(*low, "LowImage", {0, 0}, {200, 200}, {100, 100});
  ui::AddImage(*lowImage, "");
  engine::Object* high = ui::CreateCanvas(engine(), "High", ui::RenderMode::kScreenSpaceOverlay, "Popup", 0);
  engine::Object* panel = FullScreenImage(*high, "Panel");
  engine::Object* button = ui::CreateUiObject(*panel, "Inner", {0.5f, 0.5f}, {300, 300});
  ui::AddImage(*button, "");
  engine::Object* world = engine().CreateObject("Branch");
  world->AddComponentWith<engine::HitArea>([](engine::HitArea& a) { a.size = {2, 2}; });
  // This point lies inside Inner, which spans 390 to 690 by 810 to 1110, but outside LowImage.
  // (100, 100) is the reverse: inside LowImage and outside Inner.
  const Vec2 worldPoint = engine().camera().WorldToScreen({0, 0, 0});

  EXPECT_EQ(engine().input().HitTest({100, 100}), panel);
  auto* group = panel->AddComponent<ui::CanvasGroup>();
  // The group's flag reaches down to Inner as well as Panel itself; otherwise Inner would take the
  // tap at worldPoint two checks below.
  group->blocksRaycasts = false;
  EXPECT_EQ(engine().input().HitTest({100, 100}), lowImage);
  EXPECT_EQ(engine().input().HitTest(worldPoint), world);
  // A child group can take the flag back.
  auto* inner = button->AddComponent<ui::CanvasGroup>();
  // The new group keeps its default blocksRaycasts, so cutting it off from the panel's group is
  // enough to make Inner take taps again.
  inner->ignoreParentGroups = true;
  EXPECT_EQ(engine().input().HitTest(worldPoint), button);
  // Alpha alone does not let taps through.
  group->blocksRaycasts = true;
  group->alpha = 0;
  EXPECT_EQ(engine().input().HitTest({100, 100}), panel);
}

TEST_F(HitTest, TurnedAndScaledRectanglesAreHitWhereTheyAreDrawn) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas");
  engine::Object* bar = ui::CreateUiObject(*canvas, "Bar", {0.5f, 0.5f}, {400, 40});
  ui::AddImage(*bar, "");
  bar->SetLocalRotation(90);  // now 40 wide and 400 tall
  // The turned bar spans 520 to 560 by 760 to 1160, so y 1110 is inside. The next point, x 690,
  // would hit the bar as it was before turning.
  EXPECT_EQ(ui().HitTest({540, 960 + 150}), bar);
  EXPECT_EQ(ui().HitTest({540 + 150, 960}), nullptr);
  bar->SetLocalScale({-1, 1, 1});  // mirrored
  EXPECT_EQ(ui().HitTest({540, 960 - 150}), bar);
  bar->SetLocalScale(0);  // a popup about to grow in catches nothing
  // Even the bar's own pivot misses at zero scale. The far point on the next line checks that a
  // collapsed rectangle does not answer for the rest of the screen either.
  EXPECT_EQ(ui().HitTest({540, 960}), nullptr);
  EXPECT_EQ(ui().HitTest({10, 10}), nullptr);
}

TEST_F(HitTest, DisabledRaycasterTurnsACanvasOffForTaps) {
  engine::Object* low = ui::CreateCanvas(engine(), "Low");
  engine::Object* back = FullScreenImage(*low, "Back");
  engine::Object* high = ui::CreateCanvas(engine(), "High", ui::RenderMode::kScreenSpaceOverlay, "Popup");
  FullScreenImage(*high, "Front");
  // Front stays active and would win by its Popup layer; switching off the raycaster alone takes
  // the whole canvas out of the search.
  high->GetComponent<ui::GraphicRaycaster>()->SetEnabled(false);
  EXPECT_EQ(ui().HitTest(kCentre), back);
}

TEST_F(HitTest, MaskHidesChildrenOutsideIt) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas");
  engine::Object* back = FullScreenImage(*canvas, "Back");
  engine::Object* view = ui::CreateUiObject(*canvas, "View", {0, 0}, {200, 200}, {100, 100});
  view->AddComponent<ui::RectMask2D>();
  // Centred in the view, the cell runs from y -200 to 400, while the view ends at 200. A tap at
  // 350 is therefore within the cell's rectangle but clipped by the mask.
  engine::Object* cell = ui::CreateUiObject(*view, "Cell", {0.5f, 0.5f}, {200, 600});
  ui::AddImage(*cell, "");
  EXPECT_EQ(ui().HitTest({100, 100}), cell);
  EXPECT_EQ(ui().HitTest({100, 350}), back);  // inside the cell, outside the view
}

TEST_F(HitTest, NestedCanvasWithItsOwnSortingRisesAboveLaterSiblings) {
  engine::Object* canvas = ui::CreateCanvas(engine(), "Canvas", ui::RenderMode::kScreenSpaceOverlay, "Popup", 20);
  engine::Object* holder = ui::CreateStretched(*canvas, "Holder");
  holder->AddComponentWith<ui::Canvas>([](ui::Canvas& c) {
    // Without the override the holder would sort with its parent canvas, and Cover, a later
    // sibling, would be on top. With it, order 22 is compared with the parent's 20.
    c.overrideSorting = true;
    c.sortingLayerName = "Popup";
    c.sortingOrder = 22;
  });
  engine::Object* reward = FullScreenImage(*holder, "Reward");
  FullScreenImage(*canvas, "Cover");  // a later sibling, but on the lower canvas
  EXPECT_EQ(ui().HitTest(kCentre), reward);
  // 10 is below the parent's 20, so the nested canvas drops behind everything on the parent, Cover
  // included.
  holder->GetComponent<ui::Canvas>()->sortingOrder = 10;
  EXPECT_EQ(ui().HitTest(kCentre)->name(), "Cover");
}

}  // namespace
