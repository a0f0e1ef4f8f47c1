#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/core/object.h"

namespace shell {

// A component placed in a scene whose first live copy becomes its engine's
// instance; any later copy destroys its whole object at once. Derived classes run their
// own start-up in OnAwake, which only the winning copy gets.
//
// The instance persists across scene loads only when its object is a root
// and m_DontDestroyOnLoad is set (the designer value, on by default). A
// scene-bound one is replaced by the copy in the next scene: it reads as none
// from its removal on.
//
// A derived class that overrides OnRemoved calls Singleton<T>::OnRemoved().
template <typename T>
class Singleton : public engine::Component {
 public:
  // The current engine's instance, or nullptr; never made on demand.
  static T* Instance() { return Slot::Current(); }

  // Designer value: keep the instance across scene loads (root objects only).
  bool m_DontDestroyOnLoad = true;

 protected:
  virtual void OnAwake() {}

  void OnCreated() final {
    T* held = Slot::Of(engine()).get();
    if (held == this) return;
    if (held) {
      // Destroyed now rather than at the end of the frame, so nothing else of
      // the copy's object wakes up or is found this frame.
      object().DestroyNow();
      return;
    }
    Slot::Of(engine()) = RefAs<T>();
    if (m_DontDestroyOnLoad && object().parent() == nullptr) object().DontDestroyOnLoad();
    OnAwake();
  }

  void OnRemoved() override { Slot::Release(engine(), static_cast<const T*>(this)); }

 private:
  using Slot = engine::InstanceSlot<T, Singleton>;
};

}  // namespace shell
