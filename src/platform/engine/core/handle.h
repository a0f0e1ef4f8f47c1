#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

// The life of an object or component, shared with the handles that watch it:
// reset when the target is removed, so every handle answers "gone" at once.
// It carries the target's id, which no other object or component of the
// process ever gets, so a handle keeps its identity after its target is gone
// and never mistakes a new target made at the same address for the old one.
struct Life {
  uint64_t id;
};
using LifeToken = std::shared_ptr<const Life>;
// A token with a new id (ids count from 1; 0 is "no target").
LifeToken MakeLifeToken();

// A handle that answers "destroyed" once its target is gone. Game code keeps
// these, never raw pointers, across frames. Two handles are equal when they
// name the same target (by id, also after it is gone); reaching through a
// dead handle is a fault that development builds stop on.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target, const LifeToken& life) : target_(target), id_(life ? life->id : 0), life_(life) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : target_(other.target_), id_(other.id_), life_(other.life_) {}

  bool alive() const { return target_ != nullptr && !life_.expired(); }
  explicit operator bool() const { return alive(); }
  // The target, or nullptr once it is gone.
  T* get() const { return alive() ? target_ : nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  void reset() {
    target_ = nullptr;
    id_ = 0;
    life_.reset();
  }
  // The target's id (0 for an empty handle), kept after the target is gone.
  uint64_t id() const { return id_; }
  bool operator==(const Ref& other) const { return id_ == other.id_; }
  // A live handle equals its own target; a dead one reads as nullptr, never
  // as whatever now lives at the old address.
  bool operator==(const T* other) const { return alive() ? target_ == other : other == nullptr; }

 private:
  template <typename U>
  friend class Ref;

  T* Checked() const {
    assert(alive() && "reached through a handle whose target is gone");
    return get();
  }

  T* target_ = nullptr;
  uint64_t id_ = 0;
  std::weak_ptr<const Life> life_;
};

class Object;
using ObjectRef = Ref<Object>;
template <typename T>
using ComponentRef = Ref<T>;

}  // namespace engine
