#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/input/input.h"
#include "platform/ui/event.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"

namespace ui {

class RectTransform;

// A view that moves its `content` inside its `viewport` (itself when unset)
// by dragging, with inertia, kept inside the content's bounds. Taps on the
// controls inside still work; a drag that starts on them moves the view.
class ScrollRect : public engine::Component,
                   public engine::PointerHandler,
                   public ParentDragTarget,
                   public LayoutParticipant {
 public:
  enum class MovementType { kUnrestricted, kElastic, kClamped };

  // Below this world scale a view is taken as collapsed (see OnFrame).
  static constexpr float kMinViewScale = 1e-3f;

  engine::Ref<RectTransform> content;
  engine::Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::kElastic;
  float elasticity = 0.1f;
  bool inertia = true;
  // Fraction of the speed left after one second of gliding.
  float decelerationRate = 0.135f;
  // Canvas units per wheel step.
  float scrollSensitivity = 60;
  Event<Vec2> onValueChanged;

  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {0, 0}; }
  bool dragging() const { return dragging_; }
  // 0..1 along each axis (x: 0 left; y: 1 top, as the content starts at the top).
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  // Moves the content by a wheel step (positive y scrolls towards the top).
  void Scroll(Vec2 delta);

  RectTransform* viewRect() const;
  // Content rectangle in the viewport's space.
  Rect ContentBounds() const;

  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnBeginDrag(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnEndDrag(const engine::PointerEvent& e) override;

 protected:
  void OnFrame() override;
  void OnHidden() override;
  // The offset that brings the content back inside (for `delta` more movement).
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentPosition(Vec2 position);
  Vec2 ContentPosition() const;
  // Screen pixels per viewport unit, to turn pointer moves into content moves.
  float PixelsPerUnit() const;
  virtual void OnContentMoved() {}

 private:
  bool dragging_ = false;
  Vec2 velocity_;
  Vec2 dragStartContent_;
  Vec2 dragStartPointer_;
  Vec2 prevPosition_;
  bool hasPrev_ = false;
};

class ScrollList;

// What a recycled list asks of the game.
class ScrollListDataSource {
 public:
  virtual ~ScrollListDataSource() = default;
  virtual int GetNumberOfCells(ScrollList& list) = 0;
  // Height of a row (vertical list) or width of a column (horizontal list).
  virtual float GetCellViewSize(ScrollList& list, int dataIndex) = 0;
  // A cell object filled for the index, usually from list.GetCellView(...).
  virtual engine::Object* GetCellView(ScrollList& list, int dataIndex, int cellIndex) = 0;
};

// Put on each cell by the list: which row it shows now.
class ScrollListCell : public engine::Component {
 public:
  int dataIndex = -1;
  int cellIndex = -1;
  std::string kind;
};

// A scroll view over many rows that keeps only the visible rows (plus a
// margin) as objects, reusing the cells of rows that scroll out of view. The
// content object is named "Container".
class ScrollList : public ScrollRect {
 public:
  // Extra canvas units kept beyond each edge of the viewport.
  float lookAhead = 120;
  float spacing = 0;
  Padding padding;
  // Called when a cell comes into view (true) or leaves it (false).
  std::function<void(engine::Object& cell, int dataIndex, bool visible)> cellViewVisibilityChanged;

  // The data source is not owned; a component data source is dropped when it
  // is removed. Setting it reloads the data at the next layout.
  void SetDataSource(ScrollListDataSource* source);
  ScrollListDataSource* dataSource() const;

  // Asks the data source again for the count and sizes and rebuilds the
  // visible cells, back at the top.
  void ReloadData();
  // Rebuilds the visible cells where the view is now.
  void RefreshActiveCellViews();
  // Scrolls at once so the row is at the top (clamped to the ends; -1 stays at the top).
  void JumpToDataIndex(int dataIndex);
  // The first row at least partly in view, -1 when empty.
  int firstVisibleIndex() const;
  int lastVisibleIndex() const;
  int numberOfCells() const { return static_cast<int>(sizes_.size()); }
  // Distance from the content's start to the view's start, in canvas units.
  float scrollPosition() const;
  void SetScrollPosition(float position);
  float scrollSize() const;

  // A cell from the pool of `kind`, or a new one from `make` when the pool is
  // empty. Call it from GetCellView.
  engine::Object* GetCellView(std::string_view kind, const std::function<engine::Object*(engine::Object& parent)>& make);
  // A pooled cell made from a template path.
  engine::Object* GetCellView(std::string_view templatePath);

  // The live cells (in view or the margin), in row order.
  std::vector<engine::Object*> ActiveCells() const;
  int pooledCellCount() const;

  void LayoutPrepare() override;

 protected:
  void OnCreated() override;
  void OnContentMoved() override { refreshPending_ = true; }

 private:
  void Reload();
  void UpdateCells(bool rebuild);
  float CellStart(int index) const;
  void Recycle(engine::Object& cell);
  float ViewLength() const;
  void SetupContent();

  ScrollListDataSource* source_ = nullptr;
  engine::Ref<engine::Component> sourceLife_;
  bool sourceIsComponent_ = false;
  bool reloadPending_ = false;
  bool refreshPending_ = true;
  std::vector<float> sizes_;
  std::vector<float> starts_;
  struct Active {
    int index;
    engine::ObjectRef cell;
  };
  std::vector<Active> active_;
  std::vector<engine::ObjectRef> pool_;
};

}  // namespace ui
