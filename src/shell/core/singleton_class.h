#pragma once

#include "platform/engine/core/engine.h"

namespace shell {

// A plain object with one instance per T in each engine, made by default
// construction on first use and destroyed with its engine:
//
//   class GameServices : public SingletonClass<GameServices> { ... };
//   GameServices::Instance().LoadMyAvatar(id);
//
// Instance() asks the current engine, so it needs one alive; teardown hooks
// of an engine still reach their own instance.
template <typename T>
class SingletonClass {
 public:
  static T& Instance() { return engine::Engine::Current().Extension<Holder>().instance; }

 protected:
  SingletonClass() = default;
  ~SingletonClass() = default;
  SingletonClass(const SingletonClass&) = delete;
  SingletonClass& operator=(const SingletonClass&) = delete;

 private:
  struct Holder {
    explicit Holder(engine::Engine&) {}
    T instance;
  };
};

}  // namespace shell
