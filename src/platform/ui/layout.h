#pragma once

#include "platform/engine/core/component.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text.h"

namespace engine {
class Object;
}

namespace ui {

// Implemented by components that take part in the UI layout pass. For each
// canvas, in this order: Prepare top-down (recycled lists place their cells),
// Size bottom-up (content fitting), Arrange top-down (groups place children).
class LayoutParticipant {
 public:
  virtual ~LayoutParticipant() = default;
  virtual void LayoutPrepare() {}
  virtual void LayoutSize() {}
  virtual void LayoutArrange() {}
};

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Overrides what a layout group or fitter reads for this object.
class LayoutElement : public engine::Component {
 public:
  bool ignoreLayout = false;
  // Negative: not set.
  float preferredWidth = -1;
  float preferredHeight = -1;
};

// The size a layout gives an object: a LayoutElement's values, a layout
// group's content, a graphic's own size, else its current size.
Vec2 PreferredSizeOf(engine::Object& object);

// Base of the row, column and grid groups: they place their active children
// (top-left anchored) from the top-left corner inward.
class LayoutGroup : public engine::Component, public LayoutParticipant {
 public:
  Padding padding;
  TextAnchor childAlignment = TextAnchor::kUpperLeft;

  virtual Vec2 PreferredSize() = 0;

 protected:
  std::vector<engine::Object*> LaidOutChildren() const;
  // Puts a child's rectangle at (x, y) from the group's top-left corner, y down.
  static void Place(engine::Object& child, float x, float y, Vec2 size, bool setSize);
};

// A row (horizontal) or column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  Vec2 PreferredSize() override;
  void LayoutArrange() override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of `cellSize`, left to right and top to bottom.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { kFlexible, kFixedColumnCount, kFixedRowCount };
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Constraint constraint = Constraint::kFlexible;
  int constraintCount = 2;

  Vec2 PreferredSize() override;
  void LayoutArrange() override;
  // Columns and rows for `count` children at the current width.
  std::pair<int, int> GridShape(int count) const;
};

// Sizes the object's rectangle to its preferred size on the chosen axes.
class ContentSizeFitter : public engine::Component, public LayoutParticipant {
 public:
  enum class FitMode { kUnconstrained, kMinSize, kPreferredSize };
  FitMode horizontalFit = FitMode::kUnconstrained;
  FitMode verticalFit = FitMode::kUnconstrained;

  void LayoutSize() override;
};

}  // namespace ui
