#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"

namespace engine {

class Engine;
class Object;

// Keys the game and its tools read. Back is the phone's back key (Escape).
enum class Key : int {
  kBack, kSpace, kEnter, kTab, kBackspace, kDelete, kUp, kDown, kLeft, kRight,
  kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM, kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
  k0, k1, k2, k3, k4, k5, k6, k7, k8, k9,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kCount
};
// "Q" -> kQ, "1" -> k1, "Back"/"Escape" -> kBack, ... ; kCount when unknown.
Key KeyFromName(std::string_view name);

// What a pointer handler is told. Positions are screen pixels, origin bottom-left.
struct PointerEvent {
  Vec2 position;
  Vec2 delta;
  Vec2 pressPosition;
  Vec3 worldPosition;
  // The object the pointer went down on, and the one under it now.
  ObjectRef pressObject;
  ObjectRef hoverObject;
};

// Implemented by components that react to the pointer. The event goes to the
// first object, from the one hit up through its parents, with a handler, and
// to every handler on that object.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  // Down and up on the same object.
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

// A world object's tappable area: a rectangle of `size` world units centred
// on the object (plus `offset`), scaled with it. Higher sorting wins a hit.
class HitArea : public Component {
 public:
  Vec2 size{1, 1};
  Vec2 offset{0, 0};
  int sortingLayer = 0;
  int sortingOrder = 0;
  bool Contains(Vec3 world) const;
};

// Pointer and keys. Events are queued by the window (or a test) and applied
// at the input step of the next frame. A key (or the pointer) changes state at
// most once per frame: a press and a release queued together land in two
// consecutive frames, so "pressed this frame" and "released this frame" are
// always seen apart.
class Input {
 public:
  explicit Input(Engine& engine);

  // Queued from the window or a test.
  void QueuePointerDown(Vec2 screen);
  void QueuePointerMove(Vec2 screen);
  void QueuePointerUp(Vec2 screen);
  void QueueKeyDown(Key key);
  void QueueKeyUp(Key key);
  // The number of fingers on a touch screen from now on (the window counts
  // them; a mouse is no finger). The pointer above follows the first one.
  void QueueTouchCount(int fingers);
  bool hasQueuedEvents() const { return !queue_.empty(); }

  // This frame's state.
  bool GetKey(Key key) const { return held_[Index(key)]; }
  bool GetKeyDown(Key key) const { return down_[Index(key)]; }
  bool GetKeyUp(Key key) const { return up_[Index(key)]; }
  bool backPressed() const { return GetKeyDown(Key::kBack); }
  bool backReleased() const { return GetKeyUp(Key::kBack); }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerDownThisFrame() const { return pointerDown_; }
  bool pointerUpThisFrame() const { return pointerUp_; }
  Vec2 pointerPosition() const { return pointer_; }
  int touchCount() const { return touchCount_; }
  // World position of the last touch (through the main camera).
  Vec3 lastWorldPosition() const { return lastWorld_; }

  // Hit testers in the order asked; the UI registers the first, the world
  // tester of HitArea components is always asked last.
  using HitTester = std::function<Object*(Vec2 screen)>;
  void AddHitTester(HitTester tester) { testers_.push_back(std::move(tester)); }
  Object* HitTest(Vec2 screen) const;

  // Where an object is on screen, for taps from tests and tools. Locators are
  // asked in the order added (the UI adds one for rect objects); the fallback
  // is the object's world position through the main camera.
  using Locator = std::function<std::optional<Vec2>(Object*)>;
  void AddLocator(Locator locator) { locators_.push_back(std::move(locator)); }
  std::optional<Vec2> ScreenPointOf(Object* object) const;
  // Tapping can be turned off (a lock screen, a fade).
  bool enabled = true;

  // The input step, called by the engine.
  void BeginFrame();

 private:
  enum class Kind { kPointerDown, kPointerMove, kPointerUp, kKeyDown, kKeyUp, kTouchCount };
  struct Event {
    Kind kind;
    Vec2 position;
    Key key;
    int fingers = 0;
  };
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  Object* HitWorld(Vec2 screen) const;
  void Apply(const Event& event);
  PointerEvent MakeEvent() const;
  template <typename Fn>
  void Send(Object* target, Fn&& fn);
  void SetHover(Object* object);

  Engine& engine_;
  std::deque<Event> queue_;
  static constexpr size_t kKeys = static_cast<size_t>(Key::kCount);
  std::array<bool, kKeys> held_{}, down_{}, up_{};
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
  Vec2 pointer_, pressPosition_;
  int touchCount_ = 0;
  Vec3 lastWorld_;
  ObjectRef pressObject_, hoverObject_;
  bool dragging_ = false;
  std::vector<HitTester> testers_;
  std::vector<Locator> locators_;
};

}  // namespace engine
