/*
 * Checks a scroll list that shows 1,000 rows with a handful of cell objects, reusing them as rows
 * move in and out of view. The list asks a data source for the count, the row size and the cells,
 * and the source takes cells from the list's pool before making new ones. The fixture attaches the
 * source and runs one frame, so cells exist when a test begins. After a jump or scroll, tests step
 * the app before looking at the live cells. Later tests cover reloads, dragging, taps and a source
 * that goes away.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/scroll.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace {

using ui::Vec2;

// 1,000 rows of 110 units; counts the cells it had to make.
class Rows : public ui::ScrollListDataSource {
 public:
  int count = 1000;
  // Goes up only when the pool had no cell to give, so the tests use it to measure reuse.
  int made = 0;
  std::vector<int> asked;
  int GetNumberOfCells(ui::ScrollList&) override { return count; }
  float GetCellViewSize(ui::ScrollList&, int) override { return 110; }
  engine::Object* GetCellView(ui::ScrollList& list, int dataIndex, int) override {
    asked.push_back(dataIndex);
    // The function passed in runs only when a new cell has to be built; a pooled one comes back as
    // it was last used.
    engine::Object* cell = list.GetCellView("row", [this](engine::Object& parent) {
      ++made;
      engine::Object* o = ui::CreateUiObject(parent, "Row");
      ui::AddImage(*o, "cell_bg");
      engine::Object* label = ui::CreateStretched(*o, "Label");
      ui::AddText(*label, "");
      return o;
    });
    // Set outside the function above, because a reused cell still carries the text of its former
    // row.
    cell->Find("Label")->GetComponent<ui::Text>()->text = "Row " + std::to_string(dataIndex);
    return cell;
  }
};

class ScrollListTest : public UiTest {
 protected:
  void SetUp() override {
    canvas_ = ui::CreateCanvas(engine(), "Canvas");
    // 1,100 units tall: ten rows in view, its top edge at y = 1510 on screen.
    list_ = ui::CreateScrollList(*canvas_, "List", {900, 1100});
    // Clamped movement does not go past the ends, so positions there can be compared with exact
    // values.
    list_->movementType = ui::ScrollRect::MovementType::kClamped;
    list_->SetDataSource(&rows_);
    // One frame lets the list create its first cells before the test body looks for them.
    app_.Step();
  }

  std::set<int> LiveIndices() const {
    std::set<int> out;
    for (engine::Object* cell : list_->ActiveCells()) out.insert(cell->GetComponent<ui::ScrollListCell>()->dataIndex);
    return out;
  }
  // first is the row expected at the top of the view. The ten rows from there must be live, or
  // fewer where the data ends.
  void ExpectLiveAround(int first) {
    const std::set<int> live = LiveIndices();
    // The last check reads the smallest index, which an empty set does not have.
    ASSERT_FALSE(live.empty());
    // Every row in view is live; beyond that only the look-ahead margin.
    for (int i = first; i < std::min(first + 10, rows_.count); ++i) EXPECT_TRUE(live.count(i)) << i;
    // Whole rows in the look-ahead distance, plus one for a row partly inside it. The limit below
    // adds one more for a view that begins partway through a row and so touches eleven.
    const int margin = static_cast<int>(list_->lookAhead / 110) + 1;
    EXPECT_LE(static_cast<int>(live.size()), 10 + 2 * margin + 1);
    EXPECT_GE(*live.begin(), first - margin);
  }

  engine::Object* canvas_ = nullptr;
  ui::ScrollList* list_ = nullptr;
  Rows rows_;
};

TEST_F(ScrollListTest, KeepsOnlyTheVisibleRowsAsObjects) {
  EXPECT_EQ(list_->numberOfCells(), 1000);
  EXPECT_EQ(list_->firstVisibleIndex(), 0);
  ExpectLiveAround(0);
  EXPECT_LE(rows_.made, 12);
  EXPECT_EQ(list_->content->object().name(), "Container");
  // The content is as tall as all 1,000 rows, 110,000 units, although just a few of them exist as
  // objects.
  EXPECT_FLOAT_EQ(list_->content->size().y, 1000 * 110);
}

TEST_F(ScrollListTest, JumpToDataIndexPutsTheRowAtTheTopAndReusesCells) {
  list_->JumpToDataIndex(500);
  app_.Step();
  EXPECT_EQ(list_->firstVisibleIndex(), 500);
  ExpectLiveAround(500);
  // Taken after the first jump. Rows 700 and on share nothing with those around 500, so the second
  // jump replaces the whole set of live cells.
  const int made = rows_.made;
  list_->JumpToDataIndex(700);
  app_.Step();
  ExpectLiveAround(700);
  EXPECT_EQ(rows_.made, made);  // every row came from the pool
  list_->JumpToDataIndex(500);
  app_.Step();
  // Row 500's cell sits at the top of the view.
  engine::Object* top = nullptr;
  for (engine::Object* cell : list_->ActiveCells()) {
    if (cell->GetComponent<ui::ScrollListCell>()->dataIndex == 500) top = cell;
  }
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Find("Label")->GetComponent<ui::Text>()->text, "Row 500");
  // The middle of the cell's top edge against the top edge of the view, 550 above the screen's
  // centre.
  EXPECT_NEAR(ui::RectOf(*top).WorldPointAt({0.5f, 1}).y, 960 + 550, 0.01f);
}

TEST_F(ScrollListTest, JumpsAreClampedToTheEnds) {
  list_->JumpToDataIndex(5000);
  app_.Step();
  // The furthest scroll is 110,000 - 1,100 = 108,900 units, and 108,900 / 110 = 990.
  EXPECT_EQ(list_->firstVisibleIndex(), 990);  // the last ten rows fill the view
  EXPECT_FLOAT_EQ(list_->scrollPosition(), list_->scrollSize());
  list_->JumpToDataIndex(-1);
  app_.Step();
  EXPECT_EQ(list_->firstVisibleIndex(), 0);
  EXPECT_FLOAT_EQ(list_->scrollPosition(), 0);
}

TEST_F(ScrollListTest, ScrollingThroughEverythingNeverGrowsThePool) {
  // Seven rows a step is less than the ten in view, so some cells stay live while others have to
  // be recycled in the same frame.
  for (int row = 0; row < 1000; row += 7) {
    list_->SetScrollPosition(row * 110.0f);
    app_.Step();
  }
  EXPECT_LE(rows_.made, 14);
  // Each cell made is either live or waiting in the pool, so none is lost on the way.
  EXPECT_EQ(list_->ActiveCells().size() + static_cast<size_t>(list_->pooledCellCount()),
            static_cast<size_t>(rows_.made));
}

TEST_F(ScrollListTest, VisibilityChangesAreReported) {
  std::set<int> visible;
  list_->cellViewVisibilityChanged = [&](engine::Object&, int index, bool shown) {
    if (shown) {
      visible.insert(index);
    } else {
      visible.erase(index);
    }
  };
  // The callback was set after the first cells appeared, so a reload is needed for them to be
  // reported. The set must match at once, without a frame in between.
  list_->ReloadData();
  EXPECT_EQ(visible, LiveIndices());
  list_->JumpToDataIndex(300);
  app_.Step();
  // Matches only if rows that left were reported hidden as well as new ones shown.
  EXPECT_EQ(visible, LiveIndices());
}

TEST_F(ScrollListTest, ReloadAsksAgainAndGoesBackToTheTop) {
  list_->JumpToDataIndex(200);
  // The new count takes effect through ReloadData, which also has to give up the position at row
  // 200, far beyond the three rows left.
  rows_.count = 3;
  list_->ReloadData();
  app_.Step();
  EXPECT_EQ(list_->numberOfCells(), 3);
  EXPECT_EQ(LiveIndices(), (std::set<int>{0, 1, 2}));
  EXPECT_FLOAT_EQ(list_->scrollPosition(), 0);
  // Short content cannot be dragged away from the top.
  Drag({540, 900}, {540, 1300}, 5);
  app_.Step(30);
  EXPECT_FLOAT_EQ(list_->scrollPosition(), 0);
}

TEST_F(ScrollListTest, DragScrollsGlidesAndStopsInsideTheEnds) {
  // Drag up by 600 px: the content follows the finger.
  Drag({540, 600}, {540, 1200}, 6);
  const float afterDrag = list_->scrollPosition();
  // Leaves 50 of the 600 pixels as slack, so the content need not follow the finger from the very
  // first pixel.
  EXPECT_GT(afterDrag, 550);
  app_.Step(5);
  EXPECT_GT(list_->scrollPosition(), afterDrag);  // inertia carries on
  app_.Step(600);
  EXPECT_FLOAT_EQ(list_->velocity().y, 0);
  const float rest = list_->scrollPosition();
  app_.Step(10);
  EXPECT_FLOAT_EQ(list_->scrollPosition(), rest);
  ExpectLiveAround(list_->firstVisibleIndex());
  // A hard fling down at the top stays clamped at the top.
  list_->JumpToDataIndex(2);
  // 1,000 pixels in two moves, starting just 220 units from the top, would carry the list far past
  // the end if it were not clamped.
  Drag({540, 1400}, {540, 400}, 2);
  app_.Step(120);
  EXPECT_NEAR(list_->scrollPosition(), 0, 0.01f);
  EXPECT_EQ(list_->firstVisibleIndex(), 0);
}

TEST_F(ScrollListTest, TapOnACellStillReachesItsButton) {
  int tapped = -1;
  list_->cellViewVisibilityChanged = [&](engine::Object& cell, int index, bool shown) {
    // Cells are reused and shown many times, so one that already has a button is left alone; a
    // second button is never added.
    if (!shown || cell.GetComponent<ui::Button>()) return;
    ui::Button* button = cell.AddComponent<ui::Button>();
    button->Keep(button->onClick.AddListener([&tapped, &cell] {
      // The index is read at the time of the tap, since the cell may have passed to another row
      // after the listener was added.
      tapped = cell.GetComponent<ui::ScrollListCell>()->dataIndex;
    }));
    (void)index;
  };
  list_->ReloadData();
  app_.Step();
  // From the top edge at 1510, two rows down and half a row further: 1235, the middle of row index
  // 2.
  app_.TapAt({540, 1510 - 110 * 2 - 55});  // the third row
  EXPECT_EQ(tapped, 2);
}

TEST_F(ScrollListTest, ComponentDataSourceIsDroppedWhenRemoved) {
  // As a component the source lives and dies with its object, unlike the fixture's plain rows_
  // member.
  struct Source : engine::Component, Rows {};
  engine::Object* holder = engine().CreateObject("Holder");
  Source* source = holder->AddComponent<Source>();
  list_->SetDataSource(source);
  app_.Step();
  EXPECT_EQ(list_->dataSource(), source);
  holder->DestroyNow();
  app_.Step();
  // The list lets go of the source by itself; nobody calls SetDataSource again. The reload that
  // follows then finds no source and reports zero cells.
  EXPECT_EQ(list_->dataSource(), nullptr);
  list_->ReloadData();  // must not call into the removed source
  EXPECT_EQ(list_->numberOfCells(), 0);
}

}  // namespace
