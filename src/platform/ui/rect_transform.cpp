/*
 * Turns anchors, pivot, offset and size into an object's local position, and reads moves made
 * elsewhere back into the offset. Setters first call Sync to take in such a move, then store their
 * values and call Apply, or ApplySubtree when descendants may be affected. lastWritten_ links the
 * two directions: a local position that differs from it was moved from outside. Sizes are not
 * cached; rect() works them out through the chain of parents.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>

#include "platform/engine/core/object.h"

namespace ui {

RectTransform& RectOf(engine::Object& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return *object.AddComponent<RectTransform>();
}

void RectTransform::OnCreated() {
  // Must come before Apply, which does nothing until this is set.
  live_ = true;
  Apply();
}

void RectTransform::Sync() const {
  // Before the first Apply there is no written position to compare with.
  if (!live_ || !written_ || removed()) return;
  const Vec3 local = object().localPosition();
  if (local.x != lastWritten_.x || local.y != lastWritten_.y) {
    // If (100, 50) was written and a tween moved the object to (110, 50), the anchored position
    // gains (10, 0).
    anchored_ += Vec2{local.x, local.y} - lastWritten_;
    lastWritten_ = {local.x, local.y};
  }
}

Vec2 RectTransform::anchoredPosition() const {
  Sync();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  // Takes in a pending outside move before the new value is stored. Otherwise the Sync inside
  // Apply would add that move to the new position.
  Sync();
  anchored_ = position;
  Apply();
}

void RectTransform::SetSizeDelta(Vec2 size) {
  if (size == sizeDelta_) return;
  Sync();
  sizeDelta_ = size;
  // Children are placed against this rectangle, so a new size moves them too.
  ApplySubtree();
}

Vec2 RectTransform::offsetMin() const {
  const Vec2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot.x, a.y - sizeDelta_.y * pivot.y};
}

Vec2 RectTransform::offsetMax() const {
  const Vec2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot.x), a.y + sizeDelta_.y * (1 - pivot.y)};
}

// Keeps the top-right corner fixed. With size (100, 40), a centred pivot and no offset, the
// corners are (-50, -20) and (50, 20); setting the minimum to (-30, -20) gives size (80, 40) and
// anchored position (10, 0).
void RectTransform::SetOffsetMin(Vec2 offset) {
  const Vec2 max = offsetMax();
  sizeDelta_ = max - offset;
  anchored_ = {offset.x + sizeDelta_.x * pivot.x, offset.y + sizeDelta_.y * pivot.y};
  ApplySubtree();
}

void RectTransform::SetOffsetMax(Vec2 offset) {
  const Vec2 min = offsetMin();
  sizeDelta_ = offset - min;
  anchored_ = {min.x + sizeDelta_.x * pivot.x, min.y + sizeDelta_.y * pivot.y};
  ApplySubtree();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  Sync();
  anchorMin = min;
  anchorMax = max;
  ApplySubtree();
}

// The anchored position is kept, so the rectangle itself shifts: with point anchors, moving
// pivot.x from 0.5 to 0 on a width of 100 shifts it right by 50.
void RectTransform::SetPivot(Vec2 p) {
  Sync();
  pivot = p;
  ApplySubtree();
}

void RectTransform::Stretch() {
  Sync();
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta_ = {0, 0};
  anchored_ = {0, 0};
  ApplySubtree();
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 position) {
  Sync();
  anchorMin = anchorMax = anchor;
  sizeDelta_ = size;
  anchored_ = position;
  ApplySubtree();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const Rect parent = parentRect();
  Vec2 d = sizeDelta_;
  if (axis == 0) {
    // The anchors' span already supplies part of the size. In a parent 400 wide with anchors 0 to
    // 1, a width of 300 needs a sizeDelta of -100.
    d.x = size - parent.width * (anchorMax.x - anchorMin.x);
  } else {
    d.y = size - parent.height * (anchorMax.y - anchorMin.y);
  }
  SetSizeDelta(d);
}

RectTransform* RectTransform::parentRectTransform() const {
  engine::Object* parent = object().parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRect() const {
  // With an empty parent the anchors add nothing, so the size is sizeDelta alone.
  if (drivenByCanvas) return {};
  if (RectTransform* parent = parentRectTransform()) return parent->rect();
  return {};
}

Rect RectTransform::rect() const {
  const Rect parent = parentRect();
  const Vec2 size{parent.width * (anchorMax.x - anchorMin.x) + sizeDelta_.x,
                  parent.height * (anchorMax.y - anchorMin.y) + sizeDelta_.y};
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference(const Rect& parent) const {
  const Vec2 a{engine::Lerp(anchorMin.x, anchorMax.x, pivot.x), engine::Lerp(anchorMin.y, anchorMax.y, pivot.y)};
  return {parent.x + parent.width * a.x, parent.y + parent.height * a.y};
}

void RectTransform::Apply() {
  if (!live_ || removed()) return;
  // Without this, a move made by a tween would be overwritten by the position computed below.
  Sync();
  if (drivenByCanvas) {
    const Vec3 local = object().localPosition();
    lastWritten_ = {local.x, local.y};
    written_ = true;
    return;
  }
  const Vec2 p = AnchorReference(parentRect()) + anchored_;
  const Vec3 local = object().localPosition();
  // Layout works in x and y only, so z is passed through unchanged.
  object().SetLocalPosition({p.x, p.y, local.z});
  lastWritten_ = p;
  written_ = true;
}

void RectTransform::ApplySubtree() {
  if (!live_) return;
  Apply();
  for (engine::Object* child : object().children()) {
    if (child->removed()) continue;
    // The descent stops at a child without a RectTransform; rectangles below it see an empty
    // parent and do not depend on this one.
    if (auto* rt = child->GetComponent<RectTransform>()) rt->ApplySubtree();
  }
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = rect();
  return {object().TransformPoint({r.x, r.y, 0}), object().TransformPoint({r.x, r.yMax(), 0}),
          object().TransformPoint({r.xMax(), r.yMax(), 0}), object().TransformPoint({r.xMax(), r.y, 0})};
}

Vec3 RectTransform::WorldPointAt(Vec2 fraction) const {
  const Rect r = rect();
  return object().TransformPoint({r.x + r.width * fraction.x, r.y + r.height * fraction.y, 0});
}

bool RectTransform::ContainsWorld(Vec3 world) const {
  // Tested against the corners rather than through the inverse transform: an
  // object scaled to nothing (a popup about to grow in) must hit nothing.
  const auto c = GetWorldCorners();
  const auto side = [&](int a, int b) {
    const Vec2 e{c[b].x - c[a].x, c[b].y - c[a].y};
    const Vec2 w{world.x - c[a].x, world.y - c[a].y};
    // The cross product's sign tells on which side of the edge a to b the point lies; zero means
    // on its line, so border points count as inside.
    return e.x * w.y - e.y * w.x;
  };
  const float area = (c[2].x - c[0].x) * (c[1].y - c[3].y) - (c[1].x - c[3].x) * (c[2].y - c[0].y);
  // The cross product of the diagonals is twice the area. With all corners on one point, each side
  // value is zero and any point would pass the test below.
  if (std::abs(area) < 1e-12f) return false;
  const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 3), s3 = side(3, 0);
  // Inside when the point is on the same side of all four edges (either winding: a mirrored object).
  return (s0 <= 0 && s1 <= 0 && s2 <= 0 && s3 <= 0) || (s0 >= 0 && s1 >= 0 && s2 >= 0 && s3 >= 0);
}

}  // namespace ui
