/*
 * Checks where layout groups put their children and how content fitters size an object, by
 * comparing exact numbers. The fixture makes one 600 x 400 group, a test adds a layout component
 * and children to it, and ui().Layout() then does the placing. Positions and sizes are read after
 * that call, so a changed setting needs another Layout() before it can be checked. Results are
 * expressed from the group's top-left corner with y pointing down, which lets padding, spacing and
 * cell sizes be added up directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/layout.h"
#include "ui_fixture.h"

namespace {

using ui::Vec2;

// The group's place on the screen is fixed here, and TopLeft has its corner written in as numbers,
// so the two must change together.
class LayoutTest : public UiTest {
 protected:
  void SetUp() override {
    canvas_ = ui::CreateCanvas(engine(), "Canvas");
    // 600 x 400, centred on the screen: top-left corner at (240, 1160).
    group_ = ui::CreateUiObject(*canvas_, "Group", {0.5f, 0.5f}, {600, 400});
  }
  // Creation order becomes sibling order, the order in which the groups place them. The children
  // start on top of one another in the middle, so a separate position can only come from a layout.
  std::vector<engine::Object*> Children(std::vector<Vec2> sizes) {
    std::vector<engine::Object*> out;
    for (size_t i = 0; i < sizes.size(); ++i) {
      out.push_back(ui::CreateUiObject(*group_, "Child" + std::to_string(i), {0.5f, 0.5f}, sizes[i]));
    }
    return out;
  }
  // A child's top-left corner relative to the group's top-left, y down.
  Vec2 TopLeft(engine::Object* child) {
    // Corner 1 is the top-left one. The canvas is an overlay, so world corners are in screen
    // pixels with y up; the subtraction from 1160 flips the axis.
    const auto corners = ui::RectOf(*child).GetWorldCorners();
    return {corners[1].x - 240, 1160 - corners[1].y};
  }
  engine::Object* canvas_ = nullptr;
  engine::Object* group_ = nullptr;
};

TEST_F(LayoutTest, RowPlacesChildrenLeftToRightWithPaddingAndSpacing) {
  auto* row = group_->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& g) {
    // The order is left, right, top, bottom: the first child lands at x 10 and y 20.
    g.padding = {10, 10, 20, 20};
    g.spacing = 5;
  });
  auto kids = Children({{100, 50}, {200, 80}, {50, 50}});
  ui().Layout();
  EXPECT_EQ(TopLeft(kids[0]), (Vec2{10, 20}));
  // 10 padding + 100 for the first child + 5 spacing = 115. The third follows at 115 + 200 + 5 =
  // 320.
  EXPECT_EQ(TopLeft(kids[1]), (Vec2{115, 20}));
  EXPECT_EQ(TopLeft(kids[2]), (Vec2{320, 20}));
  // Along the row the sizes add up, with two gaps and both paddings: 380. Across it the tallest
  // child counts: 80 + 40 = 120.
  EXPECT_EQ(row->PreferredSize(), (Vec2{10 + 350 + 10 + 10, 80 + 40}));
  // Centred both ways: the block of 360 x 80 sits in the middle of the inner box.
  row->childAlignment = ui::TextAnchor::kMiddleCenter;
  ui().Layout();
  // Across the row a child is centred by its own height, not the block's: (360 - 50) / 2 = 155
  // below the padding, so y is 175.
  EXPECT_EQ(TopLeft(kids[0]), (Vec2{10 + (580 - 360) / 2.0f, 20 + (360 - 50) / 2.0f}));
  // Inactive children take no room.
  kids[1]->SetActive(false);
  ui().Layout();
  // Child 2 now follows child 0 directly: 100 wide plus one gap of 5, with no second gap left
  // behind.
  EXPECT_FLOAT_EQ(TopLeft(kids[2]).x - TopLeft(kids[0]).x, 105);
}

TEST_F(LayoutTest, ColumnCanControlAndExpandChildren) {
  group_->AddComponentWith<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& g) {
    g.spacing = 10;
    g.childControlWidth = true;
    g.childForceExpandWidth = true;
    g.childControlHeight = true;
    g.childForceExpandHeight = true;
  });
  auto kids = Children({{100, 50}, {100, 50}});
  ui().Layout();
  // Width stretched to the group; the spare height is shared out.
  EXPECT_EQ(ui::RectOf(*kids[0]).size(), (Vec2{600, 195}));
  EXPECT_EQ(TopLeft(kids[1]), (Vec2{0, 205}));
}

// count is how many children to make, child the index of the one whose corner is compared.
struct GridCase {
  const char* name;
  ui::GridLayoutGroup::Constraint constraint;
  int count;
  ui::TextAnchor alignment;
  int child;
  Vec2 expectedTopLeft;
};

TEST_F(LayoutTest, GridFillsRowsOfCells) {
  using C = ui::GridLayoutGroup::Constraint;
  // In one column the third cell is two steps of 80 + 20 down, at 200. Two flexible cells take 500
  // of the 600 units, so centring leaves 50 on the left.
  const GridCase cases[] = {
      // 600 wide fits 2 cells of 240 with spacing 20 (240+20+240 = 500; a third needs 760).
      {"flexible: third cell wraps", C::kFlexible, 5, ui::TextAnchor::kUpperLeft, 2, {0, 80 + 20}},
      {"flexible: fourth beside third", C::kFlexible, 5, ui::TextAnchor::kUpperLeft, 3, {260, 100}},
      {"one column", C::kFixedColumnCount, 3, ui::TextAnchor::kUpperLeft, 2, {0, 200}},
      {"centred block", C::kFlexible, 2, ui::TextAnchor::kUpperCenter, 0, {50, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* grid = group_->AddComponentWith<ui::GridLayoutGroup>([&](ui::GridLayoutGroup& g) {
      g.cellSize = {240, 80};
      g.spacing = {20, 20};
      g.constraint = c.constraint;
      // Set for every case but felt only by the fixed column one; the flexible cases still put two
      // cells in a row.
      g.constraintCount = 1;
      g.childAlignment = c.alignment;
    });
    // The children start at 10 x 10, so finding 240 x 80 later shows that the grid sets their
    // size.
    std::vector<Vec2> sizes(static_cast<size_t>(c.count), Vec2{10, 10});
    auto kids = Children(sizes);
    ui().Layout();
    EXPECT_EQ(TopLeft(kids[static_cast<size_t>(c.child)]), c.expectedTopLeft);
    EXPECT_EQ(ui::RectOf(*kids[0]).size(), (Vec2{240, 80}));
    for (auto* k : kids) k->DestroyNow();
    // The group object is shared by the cases, so the old grid has to be removed before the next
    // case adds its own with other settings.
    grid->Destroy();
    engine().ApplyStructuralChanges();
  }
}

TEST_F(LayoutTest, FitterGrowsContentToItsChildren) {
  // A scroll view's content: a column that sizes itself to its rows.
  engine::Object* content = engine().CreateObject("Content", group_);
  content->AddComponentWith<ui::RectTransform>([](ui::RectTransform& rt) {
    // Anchored along the parent's whole top edge with the pivot at the top, so the height grows
    // downwards from there. A size delta of zero means full width and, until the fitter runs, no
    // height.
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.SetSizeDelta({0, 0});
  });
  content->AddComponentWith<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& g) {
    g.spacing = 10;
    g.padding = {0, 0, 15, 15};
  });
  content->AddComponentWith<ui::ContentSizeFitter>(
      [](ui::ContentSizeFitter& f) { f.verticalFit = ui::ContentSizeFitter::FitMode::kPreferredSize; });
  for (int i = 0; i < 4; ++i) ui::CreateUiObject(*content, "Row", {0.5f, 0.5f}, {500, 100});
  ui().Layout();
  // 15 + 400 + 30 + 15 = 460. The horizontal fit is left unset, which is why the width stays at
  // 600.
  EXPECT_FLOAT_EQ(ui::RectOf(*content).size().y, 15 + 4 * 100 + 3 * 10 + 15);
  EXPECT_FLOAT_EQ(ui::RectOf(*content).size().x, 600);  // stretched across, untouched
}

TEST_F(LayoutTest, FitterSizesALabelToItsText) {
  // The 10 x 10 start is too small for the text, so both sizes checked below must come from the
  // fitter. No layout group is needed; the text supplies the preferred size.
  engine::Object* label = ui::CreateUiObject(*group_, "Label", {0.5f, 0.5f}, {10, 10});
  ui::AddText(*label, "Hi", 100, ui::kInk, ui::TextAnchor::kMiddleCenter, false);
  label->AddComponentWith<ui::ContentSizeFitter>([](ui::ContentSizeFitter& f) {
    f.horizontalFit = ui::ContentSizeFitter::FitMode::kPreferredSize;
    f.verticalFit = ui::ContentSizeFitter::FitMode::kPreferredSize;
  });
  ui().Layout();
  // "H" 75.2 + "i" 27.8 units at 100 px, one line of 116.5 (rounded up).
  EXPECT_FLOAT_EQ(ui::RectOf(*label).size().x, 103);
  EXPECT_FLOAT_EQ(ui::RectOf(*label).size().y, 117);
}

}  // namespace
