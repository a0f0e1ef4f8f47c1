#pragma once

namespace shell {

// A plain object with one shared instance per T, made by default construction
// on first use and kept for the rest of the process:
//
//   class GameServices : public SingletonClass<GameServices> { ... };
//   GameServices::Instance().LoadMyAvatar(id);
//
// The instance is deliberately never destroyed: services reach it from other
// statics and from teardown hooks, and a destroyed one would be worse than a
// kept one.
template <typename T>
class SingletonClass {
 public:
  static T& Instance() {
    // The language runtime makes this exactly once, even with racing threads.
    static T* const instance = new T();
    return *instance;
  }

 protected:
  SingletonClass() = default;
  ~SingletonClass() = default;
  SingletonClass(const SingletonClass&) = delete;
  SingletonClass& operator=(const SingletonClass&) = delete;
};

}  // namespace shell
