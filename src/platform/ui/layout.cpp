/*
 * Measures UI objects and places them in rows, columns and grids, or fits a rectangle to its
 * content. Measuring runs through PreferredSizeOf and the groups' PreferredSize, which call each
 * other for nested groups. Arranging collects the eligible children, works out sizes and offsets
 * in a space measured down from the top-left corner, and hands each child to Place, which converts
 * to anchors and pivot. Fitters must run before groups arrange, since arranging reads the group's
 * current rectangle.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace ui {

// Each axis is settled separately. With preferredWidth 200 and no preferredHeight, an object whose
// graphic prefers 80 by 30 gets 200 by 30.
Vec2 PreferredSizeOf(engine::Object& object) {
  RectTransform* rt = object.GetComponent<RectTransform>();
  Vec2 size = rt ? rt->size() : Vec2{0, 0};
  bool setX = false, setY = false;
  if (auto* e = object.GetComponent<LayoutElement>(); e && e->enabled()) {
    if (e->preferredWidth >= 0) {
      size.x = e->preferredWidth;
      setX = true;
    }
    if (e->preferredHeight >= 0) {
      size.y = e->preferredHeight;
      setY = true;
    }
  }
  if (setX && setY) return size;
  Vec2 own = size;
  bool found = false;
  // An enabled group takes precedence over graphics, so a background image on the same object does
  // not decide the size. Without a group, the first enabled graphic decides.
  if (auto* g = object.GetComponent<LayoutGroup>(); g && g->enabled()) {
    own = g->PreferredSize();
    found = true;
  } else {
    for (Graphic* graphic : object.GetComponents<Graphic>()) {
      if (!graphic->enabled()) continue;
      own = graphic->PreferredSize();
      found = true;
      break;
    }
  }
  if (!found) return size;
  return {setX ? size.x : own.x, setY ? size.y : own.y};
}

// Keeps the order of the object's children, which becomes the order on screen. Children without a
// RectTransform are skipped, so the RectOf calls on the result never add one.
std::vector<engine::Object*> LayoutGroup::LaidOutChildren() const {
  std::vector<engine::Object*> out;
  for (engine::Object* child : object().children()) {
    if (child->removed() || child->destroying() || !child->activeSelf()) continue;
    if (!child->GetComponent<RectTransform>()) continue;
    if (auto* e = child->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
    out.push_back(child);
  }
  return out;
}

void LayoutGroup::Place(engine::Object& child, float x, float y, Vec2 size, bool setSize) {
  RectTransform& rt = RectOf(child);
  // Read before the anchors change, because size() depends on their span.
  const Vec2 s = setSize ? size : rt.size();
  rt.anchorMin = rt.anchorMax = {0, 1};
  // With both anchors on one point the span is zero, so sizeDelta is the full size.
  if (setSize) rt.SetSizeDelta(s);
  // Moves from the child's top-left corner to its pivot and flips y, which points up in anchored
  // coordinates. At (10, 20), a 100 by 40 child with a centred pivot gets (60, -40). This call
  // also applies the anchors written directly above.
  rt.SetAnchoredPosition({x + rt.pivot.x * s.x, -(y + (1 - rt.pivot.y) * s.y)});
}

// Adds up sizes along the group's direction and takes the largest across it. A column of heights
// 30 and 50 with spacing 10 and padding 5 above and below is 100 high. With no children, only the
// padding remains.
Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() {
  const auto children = LaidOutChildren();
  const int along = vertical_ ? 1 : 0;
  float sum = 0, across = 0;
  const bool controlAlong = vertical_ ? childControlHeight : childControlWidth;
  const bool controlAcross = vertical_ ? childControlWidth : childControlHeight;
  for (engine::Object* child : children) {
    const Vec2 pref = PreferredSizeOf(*child);
    const Vec2 cur = RectOf(*child).size();
    // An axis the group does not control counts at the child's current size, as it does in
    // LayoutArrange, so measured and arranged sizes agree.
    const float a = along == 1 ? (controlAlong ? pref.y : cur.y) : (controlAlong ? pref.x : cur.x);
    const float c = along == 1 ? (controlAcross ? pref.x : cur.x) : (controlAcross ? pref.y : cur.y);
    sum += a;
    across = std::max(across, c);
  }
  if (children.size() > 1) sum += spacing * static_cast<float>(children.size() - 1);
  const float padAlong = vertical_ ? padding.top + padding.bottom : padding.left + padding.right;
  const float padAcross = vertical_ ? padding.left + padding.right : padding.top + padding.bottom;
  return vertical_ ? Vec2{across + padAcross, sum + padAlong} : Vec2{sum + padAlong, across + padAcross};
}

void HorizontalOrVerticalLayoutGroup::LayoutArrange() {
  const auto children = LaidOutChildren();
  if (children.empty()) return;
  const Rect r = RectOf(object()).rect();
  const float innerW = r.width - padding.left - padding.right;
  const float innerH = r.height - padding.top - padding.bottom;
  const float innerAlong = vertical_ ? innerH : innerW;
  const float innerAcross = vertical_ ? innerW : innerH;
  const bool controlAlong = vertical_ ? childControlHeight : childControlWidth;
  const bool controlAcross = vertical_ ? childControlWidth : childControlHeight;
  const bool expandAlong = vertical_ ? childForceExpandHeight : childForceExpandWidth;
  const bool expandAcross = vertical_ ? childForceExpandWidth : childForceExpandHeight;

  std::vector<float> along, across;
  float total = 0;
  for (engine::Object* child : children) {
    const Vec2 pref = PreferredSizeOf(*child);
    const Vec2 cur = RectOf(*child).size();
    const Vec2 size{(vertical_ ? controlAcross : controlAlong) ? pref.x : cur.x,
                    (vertical_ ? controlAlong : controlAcross) ? pref.y : cur.y};
    along.push_back(vertical_ ? size.y : size.x);
    float c = vertical_ ? size.x : size.y;
    // Only a controlled child is stretched across; others keep their size and are aligned.
    if (controlAcross && expandAcross) c = innerAcross;
    across.push_back(c);
    total += along.back();
  }
  const float n = static_cast<float>(children.size());
  total += spacing * (n - 1);
  // Spare room: grows controlled children, or spreads uncontrolled ones.
  float slotExtra = 0;
  if (expandAlong && total < innerAlong) {
    // Shared equally, whatever the child's size. Children of 50 and 100 with spacing 10 in 300
    // total 160, so each gets 70: controlled ones grow to 120 and 170, while uncontrolled ones are
    // centred in slots of those widths. Children that do not fit are never shrunk.
    const float extra = (innerAlong - total) / n;
    if (controlAlong) {
      for (float& a : along) a += extra;
    } else {
      slotExtra = extra;
    }
    // The spare room is now used up, so the alignment below adds no further offset.
    total = innerAlong;
  }
  const int h = HorizontalOf(childAlignment), v = VerticalOf(childAlignment);
  const int alignAlong = vertical_ ? v : h;
  const int alignAcross = vertical_ ? h : v;
  // An alignment value of 0 adds none of the spare room in front, 1 adds half and 2 adds all. If
  // the children overflow, the room is negative and they stick out past the opposite side or, for
  // 1, both.
  float pos = (vertical_ ? padding.top : padding.left) + (innerAlong - total) * 0.5f * static_cast<float>(alignAlong);
  for (size_t i = 0; i < children.size(); ++i) {
    const float slot = along[i] + slotExtra;
    const float inSlot = (slot - along[i]) * 0.5f;
    const float acrossPos =
        (vertical_ ? padding.left : padding.top) + (innerAcross - across[i]) * 0.5f * static_cast<float>(alignAcross);
    const Vec2 size = vertical_ ? Vec2{across[i], along[i]} : Vec2{along[i], across[i]};
    // One controlled axis is enough to write both, since the uncontrolled one already carries the
    // child's current size.
    const bool setSize = controlAlong || controlAcross;
    if (vertical_) {
      Place(*children[i], acrossPos, pos + inSlot, size, setSize);
    } else {
      Place(*children[i], pos + inSlot, acrossPos, size, setSize);
    }
    pos += slot + spacing;
  }
}

std::pair<int, int> GridLayoutGroup::GridShape(int count) const {
  if (count <= 0) return {0, 0};
  int cols = 1;
  if (constraint == Constraint::kFixedColumnCount) {
    cols = std::max(1, constraintCount);
  } else if (constraint == Constraint::kFixedRowCount) {
    const int rows = std::max(1, constraintCount);
    // Rounds up so that the children fit in the given rows. The result can need fewer rows than
    // asked: 4 children in 3 rows give 2 columns, and so 2 rows.
    cols = (count + rows - 1) / rows;
  } else {
    const float inner = RectOf(object()).size().x - padding.left - padding.right;
    // n cells need n * cell + (n - 1) * spacing, so one spacing is added before dividing. An inner
    // width of 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small addend keeps
    // rounding error from losing a column that fits exactly, and at least one column is kept
    // however narrow the group.
    cols = std::max(1, static_cast<int>(std::floor((inner + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
  }
  // Unused columns would widen the block and throw off its alignment.
  cols = std::min(cols, count);
  const int rows = (count + cols - 1) / cols;
  return {cols, rows};
}

Vec2 GridLayoutGroup::PreferredSize() {
  const int n = static_cast<int>(LaidOutChildren().size());
  const auto [cols, rows] = GridShape(n);
  const float w = cols > 0 ? cols * cellSize.x + (cols - 1) * spacing.x : 0;
  const float h = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0;
  return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void GridLayoutGroup::LayoutArrange() {
  const auto children = LaidOutChildren();
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  const auto [cols, rows] = GridShape(n);
  const Vec2 size = RectOf(object()).size();
  const float innerW = size.x - padding.left - padding.right;
  const float innerH = size.y - padding.top - padding.bottom;
  const float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
  const float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  // The block is aligned as a whole, so an incomplete last row starts at the first column.
  const float x0 = padding.left + (innerW - blockW) * 0.5f * static_cast<float>(HorizontalOf(childAlignment));
  const float y0 = padding.top + (innerH - blockH) * 0.5f * static_cast<float>(VerticalOf(childAlignment));
  for (int i = 0; i < n; ++i) {
    // Fills row by row: with 3 columns, child 4 lands in column 1 of row 1, counting from zero.
    const int col = i % cols, row = i / cols;
    Place(*children[static_cast<size_t>(i)], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
          cellSize, true);
  }
}

void ContentSizeFitter::LayoutSize() {
  if (horizontalFit == FitMode::kUnconstrained && verticalFit == FitMode::kUnconstrained) return;
  engine::Object& o = object();
  Vec2 pref;
  // The group is asked directly, so a LayoutElement on the same object does not override its
  // content size here.
  if (auto* g = o.GetComponent<LayoutGroup>(); g && g->enabled()) {
    pref = g->PreferredSize();
  } else {
    pref = PreferredSizeOf(o);
  }
  RectTransform& rt = RectOf(o);
  // kMinSize and kPreferredSize both take the preferred size. Setting it through the current
  // anchors keeps a stretched object's anchors as they are.
  if (horizontalFit != FitMode::kUnconstrained) rt.SetSizeWithCurrentAnchors(0, pref.x);
  if (verticalFit != FitMode::kUnconstrained) rt.SetSizeWithCurrentAnchors(1, pref.y);
}

}  // namespace ui
