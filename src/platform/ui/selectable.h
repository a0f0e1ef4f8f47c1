#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/input/input.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layout.h"

namespace ui {

class Graphic;
class RectTransform;

// Marks a component that takes drags handed up from the controls inside it
// (a scroll view under its buttons).
class ParentDragTarget {
 public:
  virtual ~ParentDragTarget() = default;
};

// Base of the controls: the interactable flag (with the CanvasGroups above),
// a colour tint on the target graphic for pressed and disabled, and drags
// passed up to an enclosing scroll view.
class Selectable : public engine::Component, public engine::PointerHandler {
 public:
  bool interactable = true;
  // Drawn with the state tints; the Graphic on the same object when unset.
  engine::Ref<Graphic> targetGraphic;
  Color pressedTint{0.86f, 0.86f, 0.86f, 1};
  Color disabledTint{0.62f, 0.62f, 0.62f, 1};

  // Interactable, enabled and not locked by a CanvasGroup.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  Graphic* graphic() const;

  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void OnPointerExit(const engine::PointerEvent& e) override;
  void OnPointerEnter(const engine::PointerEvent& e) override;
  void OnBeginDrag(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnEndDrag(const engine::PointerEvent& e) override;

 protected:
  void OnFrame() override;
  void OnHidden() override;
  virtual void OnPressChanged() {}
  engine::PointerHandler* ParentDragHandler() const;

  bool pressed_ = false;
  bool hovering_ = false;
  bool forwardingDrag_ = false;
};

// A tappable control: click listeners run on a tap (down and up on it, with
// no drag) while it is interactable. Shrinks a little while held.
class Button : public Selectable {
 public:
  Event<> onClick;
  // Scale while held (1: no feedback), reached in `pressSeconds`.
  float pressScale = 0.94f;
  float pressSeconds = 0.06f;

  void OnPointerClick(const engine::PointerEvent& e) override;
  // Runs the click as a tap would (when interactable).
  void Click();

 protected:
  void OnFrame() override;
  void OnHidden() override;

 private:
  void SetPressAmount(float amount);
  float pressAmount_ = 0;
  Vec3 baseScale_{1, 1, 1};
};

class Toggle;

// At most one toggle of the group is on (exactly one unless allowSwitchOff).
class ToggleGroup : public engine::Component {
 public:
  bool allowSwitchOff = false;
  void NotifyToggleOn(Toggle& toggle);
  std::vector<Toggle*> ActiveToggles() const;
  bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
  void SetAllTogglesOff();
  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);

 private:
  std::vector<engine::Ref<Toggle>> toggles_;
};

// An on/off control; `graphic` (a check mark) shows while on.
class Toggle : public Selectable {
 public:
  engine::Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void SetGroup(ToggleGroup* group);
  ToggleGroup* group() const { return group_.get(); }

  void OnPointerClick(const engine::PointerEvent& e) override;

 protected:
  void OnCreated() override;
  void OnRemoved() override;

 private:
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool isOn_ = false;
  engine::Ref<ToggleGroup> group_;
};

// A value between min and max set by dragging along the control; the fill
// rectangle and the handle follow the value.
class Slider : public Selectable, public LayoutParticipant {
 public:
  enum class Direction { kLeftToRight, kRightToLeft, kBottomToTop, kTopToBottom };
  engine::Ref<RectTransform> fillRect;
  engine::Ref<RectTransform> handleRect;
  Direction direction = Direction::kLeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnBeginDrag(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnEndDrag(const engine::PointerEvent& e) override;
  void LayoutArrange() override { UpdateVisuals(); }

 protected:
  void OnCreated() override;

 private:
  void Set(float value, bool notify);
  void SetFromPointer(Vec2 screen);
  void UpdateVisuals();
  float value_ = 0;
};

}  // namespace ui
