/*
 * Turns pointer events into presses, clicks, toggled states and slider values. The base class
 * holds the pressed state, tints the graphic from it each frame, and passes drags on to an
 * enclosing drag target. Button adds a scale animation driven by the same state, while Slider
 * keeps drags for itself. Toggles in a group switch each other off through the group, which relies
 * on a toggle storing its new state before it notifies.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace ui {

// ---- Selectable ----

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupStateOf(object()).interactable;
}

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const engine::PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  // A new press starts without any forwarding left over from an earlier drag.
  forwardingDrag_ = false;
  OnPressChanged();
}

void Selectable::OnPointerUp(const engine::PointerEvent&) {
  // The press may have been refused, or already ended by a drag or by leaving, so listeners are
  // not told twice.
  if (!pressed_) return;
  pressed_ = false;
  OnPressChanged();
}

void Selectable::OnPointerEnter(const engine::PointerEvent&) { hovering_ = true; }

void Selectable::OnPointerExit(const engine::PointerEvent&) {
  hovering_ = false;
  // Leaving cancels the press, and coming back does not restore it.
  if (pressed_) {
    pressed_ = false;
    OnPressChanged();
  }
}

engine::PointerHandler* Selectable::ParentDragHandler() const {
  // Starts at the parent and returns the nearest active match, so with nested scroll views the
  // inner one gets the drag.
  for (engine::Object* o = object().parent(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (c->removed() || !c->isActiveAndEnabled()) continue;
      if (dynamic_cast<ParentDragTarget*>(c.get())) return dynamic_cast<engine::PointerHandler*>(c.get());
    }
  }
  return nullptr;
}

void Selectable::OnBeginDrag(const engine::PointerEvent& e) {
  // A drag is not a press: let go and hand the drag to the scroll view around.
  if (pressed_) {
    pressed_ = false;
    OnPressChanged();
  }
  if (engine::PointerHandler* parent = ParentDragHandler()) {
    forwardingDrag_ = true;
    // The original press went to this control, so the parent gets one now; a ScrollRect uses it to
    // stop its glide before the drag begins.
    parent->OnPointerDown(e);
    parent->OnBeginDrag(e);
  }
}

void Selectable::OnDrag(const engine::PointerEvent& e) {
  if (!forwardingDrag_) return;
  // The parent is looked up for each event, so one disabled or removed during the drag is simply
  // no longer called.
  if (engine::PointerHandler* parent = ParentDragHandler()) parent->OnDrag(e);
}

void Selectable::OnEndDrag(const engine::PointerEvent& e) {
  if (!forwardingDrag_) return;
  forwardingDrag_ = false;
  if (engine::PointerHandler* parent = ParentDragHandler()) parent->OnEndDrag(e);
}

void Selectable::OnFrame() {
  Graphic* g = graphic();
  if (!g) return;
  // Written every frame, so a change in interactability shows without a pointer event. Disabled
  // takes priority over pressed.
  g->stateTint = !IsInteractable() ? disabledTint : pressed_ ? pressedTint : Color::White();
}

void Selectable::OnHidden() {
  pressed_ = false;
  hovering_ = false;
  forwardingDrag_ = false;
  // OnFrame picks the tint again once the control is back; until then no pressed or disabled tint
  // is left behind.
  if (Graphic* g = graphic()) g->stateTint = Color::White();
}

// ---- Button ----

void Button::OnPointerClick(const engine::PointerEvent&) { Click(); }

void Button::Click() {
  // Checked here rather than in the pointer handler, so calls from code obey it too.
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::SetPressAmount(float amount) {
  if (amount == pressAmount_) return;
  // The resting scale is captured only when leaving 0, and later scales are computed from it, so
  // they never compound. With pressScale 0.9 and an amount of 0.5 the factor is 0.95; back at 0
  // the captured scale returns.
  if (pressAmount_ == 0) baseScale_ = object().localScale();
  pressAmount_ = amount;
  const float s = 1 + (pressScale - 1) * pressAmount_;
  object().SetLocalScale({baseScale_.x * s, baseScale_.y * s, baseScale_.z});
}

void Button::OnFrame() {
  Selectable::OnFrame();
  const float target = pressed_ && IsInteractable() ? 1.0f : 0.0f;
  if (pressAmount_ == target) return;
  // With pressSeconds 0.1 and frames of 0.02 seconds, each step is 0.2 and the press takes five
  // frames. The limits below land exactly on the target, which the equality test above needs.
  const float step = pressSeconds > 0 ? engine().time().unscaledDeltaTime() / pressSeconds : 1.0f;
  SetPressAmount(target > pressAmount_ ? std::min(target, pressAmount_ + step) : std::max(target, pressAmount_ - step));
}

void Button::OnHidden() {
  Selectable::OnHidden();
  // Restores the resting scale at once instead of animating back.
  SetPressAmount(0);
}

// ---- ToggleGroup ----

void ToggleGroup::Register(Toggle& toggle) {
  // A duplicate entry would upset the count of active toggles that Toggle::Set uses to find the
  // last one on.
  for (auto& t : toggles_) {
    if (t == &toggle) return;
  }
  toggles_.push_back(toggle.RefAs<Toggle>());
}

void ToggleGroup::Unregister(Toggle& toggle) {
  std::erase_if(toggles_, [&](const engine::Ref<Toggle>& t) { return !t.alive() || t == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
  for (auto& t : toggles_) {
    Toggle* other = t.get();
    // Goes through SetIsOn, so the others fire their events even when the new toggle was set
    // without notifying.
    if (other && other != &toggle && other->isOn()) other->SetIsOn(false);
  }
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& t : toggles_) {
    if (Toggle* toggle = t.get(); toggle && toggle->isOn()) out.push_back(toggle);
  }
  return out;
}

void ToggleGroup::SetAllTogglesOff() {
  const bool allow = allowSwitchOff;
  // Otherwise the last toggle would refuse to go off. Listeners called in the loop see the flag
  // raised, and it is restored afterwards.
  allowSwitchOff = true;
  for (auto& t : toggles_) {
    if (Toggle* toggle = t.get()) toggle->SetIsOn(false);
  }
  allowSwitchOff = allow;
}

// ---- Toggle ----

void Toggle::OnCreated() { UpdateGraphic(); }

void Toggle::OnRemoved() {
  if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(*this);
  group_ = group ? group->RefAs<ToggleGroup>() : engine::Ref<ToggleGroup>();
  if (group) {
    group->Register(*this);
    // A toggle that joins while on wins over whichever was on in the group.
    if (isOn_) group->NotifyToggleOn(*this);
  }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = group_.get();
  // The last toggle on in a group that must keep one stays on.
  if (!on && g && !g->allowSwitchOff && g->ActiveToggles().size() == 1 && isOn_) return;
  // Stored before the group is told: with A on and B switching on, the group then counts two, so A
  // is allowed to go off. A's event fires before B's.
  isOn_ = on;
  UpdateGraphic();
  if (on && g) g->NotifyToggleOn(*this);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const engine::PointerEvent&) {
  if (!IsInteractable()) return;
  SetIsOn(!isOn_);
}

// ---- Slider ----

void Slider::OnCreated() {
  // The bounds are ordered first because minValue may be larger than maxValue, and std::clamp
  // needs them in order. No event fires at creation.
  value_ = std::clamp(value_, std::min(minValue, maxValue), std::max(minValue, maxValue));
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Avoids dividing by 0 for an empty range. A reversed range works too: from 10 to 0, a value of
  // 4 gives -6 / -10 = 0.6.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(engine::Lerp(minValue, maxValue, std::clamp(t, 0.0f, 1.0f))); }

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  if (v == value_) {
    // The range or direction may have changed even though the value has not, so the visuals are
    // refreshed without an event.
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool reverse = direction == Direction::kRightToLeft || direction == Direction::kTopToBottom;
  const int axis = direction == Direction::kLeftToRight || direction == Direction::kRightToLeft ? 0 : 1;
  if (RectTransform* fill = fillRect.get()) {
    Vec2 mn = fill->anchorMin, mx = fill->anchorMax;
    // The fill stretches by its anchors from the starting end. At t = 0.25 it covers 0 to 0.25, or
    // 0.75 to 1 when reversed, and the handle sits at 0.25 or 0.75.
    if (axis == 0) {
      mn.x = reverse ? 1 - t : 0;
      mx.x = reverse ? 1 : t;
    } else {
      mn.y = reverse ? 1 - t : 0;
      mx.y = reverse ? 1 : t;
    }
    if (!(mn == fill->anchorMin) || !(mx == fill->anchorMax)) fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 mn = handle->anchorMin, mx = handle->anchorMax;
    const float p = reverse ? 1 - t : t;
    if (axis == 0) {
      mn.x = mx.x = p;
    } else {
      mn.y = mx.y = p;
    }
    if (!(mn == handle->anchorMin) || !(mx == handle->anchorMax)) handle->SetAnchors(mn, mx);
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  // The track is the handle's parent (or the fill's), else the slider itself.
  engine::Object* track = &object();
  if (RectTransform* h = handleRect.get(); h && h->object().parent()) {
    track = h->object().parent();
  } else if (RectTransform* f = fillRect.get(); f && f->object().parent()) {
    track = f->object().parent();
  }
  Canvas* canvas = object().GetComponentInParent<Canvas>();
  if (!canvas) return;
  const Vec3 world = canvas->ScreenToWorld(screen);
  const Vec3 local = track->InverseTransformPoint(world);
  const Rect r = RectOf(*track).rect();
  const bool horizontalAxis = direction == Direction::kLeftToRight || direction == Direction::kRightToLeft;
  // Measured from the track's own left or bottom edge, so its pivot does not matter. With r.x =
  // -100, width 200 and local x 50, t is 0.75, or 0.25 when reversed. A pointer beyond the track
  // is clamped by SetNormalizedValue.
  float t = horizontalAxis ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
  if (direction == Direction::kRightToLeft || direction == Direction::kTopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const engine::PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

// Does not call the base method, so the press is kept and the drag is not handed to a scroll view
// around the slider.
void Slider::OnBeginDrag(const engine::PointerEvent& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const engine::PointerEvent& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnEndDrag(const engine::PointerEvent&) {
  // The press survived the drag, so it is released here unless a pointer up or exit already ended
  // it.
  if (pressed_) {
    pressed_ = false;
    OnPressChanged();
  }
}

}  // namespace ui
