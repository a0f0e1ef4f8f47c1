#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"

namespace engine {

class Engine;
class Object;
class Routine;
class RoutineHandle;
class Time;

// Base of every behaviour. The engine calls the hooks below; a component
// never calls them itself.
//
// Lifecycle, in order, for one component:
//   OnCreated   once, right after it is added. Inside a scene or template
//               build, the calls are held until the whole build is done, so
//               every object of the build exists (and every designer value is
//               set) when the first OnCreated runs; then they run in the order
//               the components were added.
//   OnShown     each time it becomes effectively active: enabled, and its
//               object and every parent active. Right after OnCreated when it
//               starts active. A component added to an inactive object gets
//               OnCreated at once and OnShown when the object is activated.
//   OnStarted   once, in the first frame's start phase in which it is shown,
//               before its first OnFrame. A component added during a frame
//               starts in the next frame.
//   OnFrame     every frame while shown, once started. A component whose object
//               is being destroyed gets no more OnFrame.
//   OnHidden    each time it stops being effectively active, and once more
//               before OnRemoved if it was shown then.
//   OnRemoved   once, at the end of the frame in which it (or its object, or a
//               parent) was destroyed, or when its scene unloads. Parents before
//               children; the components of one object in the order added.
//   OnAppPause(true/false), OnAppQuit: to every created component, in the
//               order they were added.
// Routines started on a component stop when it is hidden or removed; tweens on
// an object are killed when it is removed.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Engine& engine() const;
  Time& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, its object active in the hierarchy, and not removed.
  bool isActiveAndEnabled() const { return shown_; }
  bool removed() const { return removed_; }

  template <typename T>
  T* GetComponent() const;

  // Starts a routine on this component: it runs at once up to its first wait.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Destroys only this component, at the end of the frame.
  void Destroy();

  // Holds a subscription until this component is removed, so what it listens
  // to (the event bus, a widget's event, a stream) never calls it after its
  // OnRemoved. Kept on a removed component, it ends at once.
  void Keep(Subscription subscription);

  // A handle to this component as a T; an empty handle when it is not a T.
  template <typename T>
  Ref<T> RefAs() {
    static_assert(std::is_base_of_v<Component, T>);
    T* self = dynamic_cast<T*>(this);
    return self ? Ref<T>(self, life_) : Ref<T>();
  }

 protected:
  virtual void OnCreated() {}
  virtual void OnShown() {}
  virtual void OnStarted() {}
  virtual void OnFrame() {}
  virtual void OnHidden() {}
  virtual void OnRemoved() {}
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnAppQuit() {}

 private:
  friend class Object;
  friend class Engine;
  friend class RoutineRunner;

  Object* object_ = nullptr;
  LifeToken life_ = MakeLifeToken();
  SubscriptionBag kept_;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool shown_ = false;
  bool destroying_ = false;
  bool removed_ = false;
  int routineCount_ = 0;
  size_t engineIndex_ = 0;
};

}  // namespace engine
