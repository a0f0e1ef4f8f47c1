#pragma once

#include <memory>

namespace engine {

// The life of an object or component, shared with the handles that watch it.
// Reset when the target is removed, so every handle answers "gone" at once.
using LifeToken = std::shared_ptr<const bool>;
inline LifeToken MakeLifeToken() { return std::make_shared<const bool>(true); }

// A handle that answers "destroyed" once its target is gone. Game code keeps
// these, never raw pointers, across frames.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target, const LifeToken& life) : target_(target), life_(life) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : target_(other.target_), life_(other.life_) {}

  bool alive() const { return target_ != nullptr && !life_.expired(); }
  explicit operator bool() const { return alive(); }
  T* get() const { return alive() ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() { target_ = nullptr; life_.reset(); }
  // Identity of the target, also after it is gone.
  bool operator==(const Ref& other) const { return target_ == other.target_; }
  bool operator==(const T* other) const { return alive() ? target_ == other : other == nullptr; }

 private:
  template <typename U>
  friend class Ref;
  T* target_ = nullptr;
  std::weak_ptr<const bool> life_;
};

class Object;
using ObjectRef = Ref<Object>;
template <typename T>
using ComponentRef = Ref<T>;

}  // namespace engine
