#pragma once

#include <string>
#include <typeinfo>

#include "platform/engine/core/component.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/core/object.h"

namespace shell {

// The class name of a type without its namespaces or template arguments, the
// way an object made for it is named ("GameTimer" for shell::GameTimer).
std::string ShortTypeName(const std::type_info& type);

// A component with one shared instance per engine, found in the scene or made
// on demand. The instance lives with its object: once that object is gone
// (destroyed, or removed with its scene) the next Instance() finds or makes
// another.
//
// A derived class that overrides OnCreated calls SingletonComponent<T>::OnCreated().
template <typename T>
class SingletonComponent : public engine::Component {
 public:
  // The held instance when it is live; else the first T on an active object of
  // the loaded scenes; else a new object named after T with a T on it.
  static T& Instance() {
    if (T* held = Live()) return *held;
    engine::Engine& world = engine::Engine::Current();
    T* found = world.FindObjectOfType<T>();
    if (!found) {
      engine::Object* object = world.CreateObject(ShortTypeName(typeid(T)));
      found = object->AddComponent<T>();
    }
    // Also covers a T made inside a scene build, whose OnCreated is held back.
    Slot::Of(world) = found->template RefAs<T>();
    return *found;
  }

  // A live instance is held.
  static bool Exists() { return Live() != nullptr; }

 protected:
  // The newest one becomes the instance, replacing any held before.
  void OnCreated() override { Slot::Of(engine()) = RefAs<T>(); }

 private:
  using Slot = engine::InstanceSlot<T, SingletonComponent>;

  static T* Live() {
    T* held = Slot::Current();
    return held && !held->removed() && !held->object().destroying() ? held : nullptr;
  }
};

}  // namespace shell
