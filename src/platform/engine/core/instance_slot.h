#pragma once

#include "platform/engine/core/engine.h"
#include "platform/engine/core/handle.h"

namespace engine {

// The one instance of a T in an engine (a game singleton, the popup of a
// kind): a handle the engine keeps, so each engine has its own and it goes
// with its engine. `Tag` tells two slots of one type apart.
template <typename T, typename Tag = T>
class InstanceSlot {
 public:
  explicit InstanceSlot(Engine&) {}

  // The handle kept by `engine` (empty until set).
  static Ref<T>& Of(Engine& engine) { return engine.Extension<InstanceSlot>().ref_; }
  // What the current engine holds, live or not; nullptr with no slot or no engine.
  static T* Current() {
    if (!Engine::HasCurrent()) return nullptr;
    const InstanceSlot* slot = Engine::Current().template FindExtension<InstanceSlot>();
    return slot ? slot->ref_.get() : nullptr;
  }
  // Empties `engine`'s slot when it holds `instance`.
  static void Release(Engine& engine, const T* instance) {
    InstanceSlot* slot = engine.template FindExtension<InstanceSlot>();
    if (slot && slot->ref_.get() == instance) slot->ref_.reset();
  }

 private:
  Ref<T> ref_;
};

}  // namespace engine
