#pragma once

#include <array>

#include "platform/engine/core/component.h"
#include "platform/ui/geometry.h"

namespace engine {
class Object;
}

namespace ui {

// The rectangle of a UI object inside its parent's rectangle. Units are canvas
// units (reference pixels of the canvas scaler).
//
// The anchors are fractions of the parent's rectangle; `anchoredPosition` is
// the pivot's offset from the anchor point (the anchors blended by the pivot);
// `sizeDelta` is the size beyond the anchors' span. The object's local
// position is kept equal to the pivot's place in the parent's space, so world
// positions, tweens and taps all see the laid-out place. Moving the object's
// local position by other means (a tween, SetPosition) moves the anchored
// position with it.
//
// In an AddComponentWith initialiser only set values (the setters store them
// and the layout is applied when the component is created); queries such as
// rect() need the object.
class RectTransform : public engine::Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 size);
  // Corner offsets from the anchors: bottom-left and top-right.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 offset);
  void SetOffsetMax(Vec2 offset);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 pivot);
  // Stretches over the whole parent (anchors 0..1, zero offsets).
  void Stretch();
  // Point anchors at `anchor` with this size and position.
  void Place(Vec2 anchor, Vec2 size, Vec2 position = {0, 0});
  // Keeps the anchors and sets the size along one axis (0 = x, 1 = y).
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in this object's own space (the pivot is the origin).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // The parent's rectangle (zero-sized at the origin when the parent has none).
  Rect parentRect() const;
  RectTransform* parentRectTransform() const;
  // World corners: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners() const;
  // A point of the rectangle given in fractions (0,0 bottom-left .. 1,1 top-right) in world space.
  Vec3 WorldPointAt(Vec2 fraction) const;
  // Whether a world point falls in the rectangle.
  bool ContainsWorld(Vec3 world) const;

  // Writes the local position from the layout values (the layout pass and every
  // setter call it), and again for every descendant when the size changed.
  void Apply();
  void ApplySubtree();

  // The rectangle of a root canvas is driven by the canvas; its position is not written.
  bool drivenByCanvas = false;

 protected:
  void OnCreated() override;

 private:
  void Sync() const;
  Vec2 AnchorReference(const Rect& parent) const;

  mutable Vec2 anchored_{0, 0};
  Vec2 sizeDelta_{100, 100};
  mutable Vec2 lastWritten_{0, 0};
  mutable bool written_ = false;
  // Set by OnCreated: until then (designer values being set, or a build still
  // open) setters only store their values.
  bool live_ = false;
};

// The RectTransform of an object, added when missing.
RectTransform& RectOf(engine::Object& object);

}  // namespace ui
