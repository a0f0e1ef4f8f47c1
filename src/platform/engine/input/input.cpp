/*
 * Turns queued pointer and key events into per-frame state and into calls on handler components.
 * The queue functions only append; BeginFrame clears the last frame's edges and passes events to
 * Apply, which updates the flags, hit tests the pointer and sends the calls. Drag, release and
 * click calls go to the object the press began on, held as a handle because it may be removed
 * before the release.
 */
#include "platform/engine/input/input.h"

#include <cmath>
#include <string>

#include "platform/engine/scene/camera.h"
#include "platform/engine/core/engine.h"

namespace engine {
namespace {

// Pixels the pointer must travel before a press turns into a drag.
constexpr float kDragThreshold = 10.0f;

// Only answers whether the object can take events now; Send gathers all of its handlers itself.
PointerHandler* HandlerOn(Object* object) {
  for (const auto& c : object->components()) {
    if (c->removed() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c.get())) return h;
  }
  return nullptr;
}

// The first object from `object` up with a handler, or nullptr.
Object* HandlerObject(Object* object) {
  for (Object* o = object; o; o = o->parent()) {
    if (HandlerOn(o)) return o;
  }
  return nullptr;
}

}  // namespace

Key KeyFromName(std::string_view name) {
  if (name == "Back" || name == "Escape") return Key::kBack;
  if (name == "Space") return Key::kSpace;
  if (name == "Enter" || name == "Return") return Key::kEnter;
  if (name == "Tab") return Key::kTab;
  if (name == "Backspace") return Key::kBackspace;
  if (name == "Delete") return Key::kDelete;
  if (name == "Up") return Key::kUp;
  if (name == "Down") return Key::kDown;
  if (name == "Left") return Key::kLeft;
  if (name == "Right") return Key::kRight;
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Relies on the letters being consecutive in Key: "c" becomes 'C', two past kA. The digits
    // work the same way.
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::kA) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::k0) + (c - '0'));
  }
  // Two characters are needed, so a lone "F" has already been taken as the letter. "F5" gives n =
  // 5 and kF1 + 4.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return Key::kCount;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::kF1) + n - 1);
  }
  return Key::kCount;
}

bool HitArea::Contains(Vec3 world) const {
  // Testing in local space lets the rectangle follow the object's rotation and scale. With size.x
  // 2 and offset.x 1, local x from 0 to 2 is inside, edges included.
  const Vec3 local = object().InverseTransformPoint(world);
  return std::abs(local.x - offset.x) <= size.x * 0.5f && std::abs(local.y - offset.y) <= size.y * 0.5f;
}

Input::Input(Engine& engine) : engine_(engine) {}

void Input::QueuePointerDown(Vec2 screen) { queue_.push_back({Kind::kPointerDown, screen, Key::kCount}); }
void Input::QueuePointerMove(Vec2 screen) { queue_.push_back({Kind::kPointerMove, screen, Key::kCount}); }
void Input::QueuePointerUp(Vec2 screen) { queue_.push_back({Kind::kPointerUp, screen, Key::kCount}); }
void Input::QueueKeyDown(Key key) {
  // kCount stands for an unknown key and would index one past the end of the key arrays.
  if (key != Key::kCount) queue_.push_back({Kind::kKeyDown, {}, key});
}
void Input::QueueKeyUp(Key key) {
  if (key != Key::kCount) queue_.push_back({Kind::kKeyUp, {}, key});
}
void Input::QueueTouchCount(int fingers) {
  queue_.push_back({Kind::kTouchCount, {}, Key::kCount, fingers < 0 ? 0 : fingers});
}

Object* Input::HitTest(Vec2 screen) const {
  for (const auto& tester : testers_) {
    // The first tester with a hit wins, so world areas are reached only when all of them find
    // nothing.
    if (Object* hit = tester(screen)) return hit;
  }
  return HitWorld(screen);
}

std::optional<Vec2> Input::ScreenPointOf(Object* object) const {
  if (!object || object->removed()) return std::nullopt;
  for (const auto& locator : locators_) {
    if (auto point = locator(object)) return point;
  }
  return engine_.camera().WorldToScreen(object->position());
}

Object* Input::HitWorld(Vec2 screen) const {
  const Vec3 world = engine_.camera().ScreenToWorld(screen);
  HitArea* best = nullptr;
  for (HitArea* area : engine_.FindObjectsOfType<HitArea>()) {
    // The layer decides before the order: layer 1, order 0 beats layer 0, order 9.
    if (!area->isActiveAndEnabled() || !area->Contains(world)) continue;
    // Ties go to the later one: it was made after, so it is drawn on top.
    if (!best || area->sortingLayer > best->sortingLayer ||
        (area->sortingLayer == best->sortingLayer && area->sortingOrder >= best->sortingOrder)) {
      best = area;
    }
  }
  return best ? &best->object() : nullptr;
}

PointerEvent Input::MakeEvent() const {
  // Copies the current fields, so callers must update the pointer, press and hover state first.
  // delta stays at its default unless the caller fills it in.
  PointerEvent e;
  e.position = pointer_;
  e.pressPosition = pressPosition_;
  e.worldPosition = engine_.camera().ScreenToWorld(pointer_);
  e.pressObject = pressObject_;
  e.hoverObject = hoverObject_;
  return e;
}

template <typename Fn>
void Input::Send(Object* target, Fn&& fn) {
  if (!target || target->removed()) return;
  // Every handler of the object hears the event (a button and its press
  // feedback), in the order they were added; a handler may add or remove
  // components, so the list is read again at each step.
  const ObjectRef alive = target->ref();
  // Collecting first keeps the loop steady when a handler changes the component list. One added
  // during the event does not hear it, and each is checked again just before its call.
  std::vector<Component*> handlers;
  for (const auto& c : target->components()) {
    if (dynamic_cast<PointerHandler*>(c.get())) handlers.push_back(c.get());
  }
  for (Component* c : handlers) {
    if (!alive || c->removed() || !c->isActiveAndEnabled()) continue;
    fn(*dynamic_cast<PointerHandler*>(c));
  }
}

void Input::SetHover(Object* object) {
  // A hovered object that has since been removed reads as null here and gets no exit call.
  Object* current = hoverObject_.get();
  if (current == object) return;
  PointerEvent e = MakeEvent();
  if (current) Send(current, [&](PointerHandler& h) { h.OnPointerExit(e); });
  hoverObject_ = object ? object->ref() : ObjectRef();
  // The event was built while the old object was still hovered, so the enter call needs the new
  // one put in.
  e.hoverObject = hoverObject_;
  if (object) Send(object, [&](PointerHandler& h) { h.OnPointerEnter(e); });
}

void Input::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  pointerDown_ = pointerUp_ = false;
  // Apply queued events in order until one would change a state a second time
  // this frame; that one and the rest wait for the next frame.
  std::array<bool, kKeys> touched{};
  bool pointerTouched = false;
  while (!queue_.empty()) {
    const Event event = queue_.front();
    if (event.kind == Kind::kKeyDown || event.kind == Kind::kKeyUp) {
      if (touched[Index(event.key)]) break;
      touched[Index(event.key)] = true;
    } else if (event.kind != Kind::kPointerMove && event.kind != Kind::kTouchCount) {
      // Only presses and releases are limited to one a frame. Moves pass freely, but one queued
      // behind a waiting event waits too, which keeps the order.
      if (pointerTouched) break;
      pointerTouched = true;
    }
    // Popped before Apply because handlers may queue more events; event is a copy and outlives the
    // pop.
    queue_.pop_front();
    Apply(event);
  }
}

void Input::Apply(const Event& event) {
  switch (event.kind) {
    case Kind::kKeyDown:
      // A repeated down for a held key is no new press, so down_ stays false.
      if (!held_[Index(event.key)]) {
        held_[Index(event.key)] = true;
        down_[Index(event.key)] = true;
      }
      return;
    case Kind::kKeyUp:
      if (held_[Index(event.key)]) {
        held_[Index(event.key)] = false;
        up_[Index(event.key)] = true;
      }
      return;
    case Kind::kTouchCount:
      touchCount_ = event.fingers;
      return;
    default:
      break;
  }

  const Vec2 previous = pointer_;
  pointer_ = event.position;
  lastWorld_ = engine_.camera().ScreenToWorld(pointer_);
  // While disabled nothing is hit, so no object gets a new press, hover or click, but a press
  // already begun still receives its drag and release calls.
  Object* hit = enabled ? HandlerObject(HitTest(pointer_)) : nullptr;

  if (event.kind == Kind::kPointerDown) {
    if (pointerHeld_) return;
    pointerHeld_ = pointerDown_ = true;
    pressPosition_ = pointer_;
    dragging_ = false;
    // Hover goes first so that enter arrives before down, and pressObject_ is set before MakeEvent
    // so that the event carries it.
    SetHover(hit);
    pressObject_ = hit ? hit->ref() : ObjectRef();
    PointerEvent e = MakeEvent();
    Send(hit, [&](PointerHandler& h) { h.OnPointerDown(e); });
    return;
  }
  if (event.kind == Kind::kPointerMove) {
    SetHover(hit);
    if (!pointerHeld_) return;
    PointerEvent e = MakeEvent();
    e.delta = pointer_ - previous;
    Object* pressed = pressObject_.get();
    // Distance is measured from the press point, not the last move: from (100, 100), (106, 100) is
    // too near, while (106, 108) is exactly 10 away and starts the drag. Coming back does not end
    // it.
    if (!dragging_ && (pointer_ - pressPosition_).Length() >= kDragThreshold) {
      dragging_ = true;
      Send(pressed, [&](PointerHandler& h) { h.OnBeginDrag(e); });
    }
    if (dragging_) Send(pressed, [&](PointerHandler& h) { h.OnDrag(e); });
    return;
  }
  // Pointer up.
  if (!pointerHeld_) return;
  pointerHeld_ = false;
  pointerUp_ = true;
  PointerEvent e = MakeEvent();
  Object* pressed = pressObject_.get();
  Send(pressed, [&](PointerHandler& h) { h.OnPointerUp(e); });
  if (dragging_) Send(pressed, [&](PointerHandler& h) { h.OnEndDrag(e); });
  // hit was found before the release calls. A click needs the release over the pressed object and
  // no drag during the press.
  if (pressed && pressed == hit && !dragging_) {
    Send(pressed, [&](PointerHandler& h) { h.OnPointerClick(e); });
  }
  dragging_ = false;
  pressObject_.reset();
}

}  // namespace engine
