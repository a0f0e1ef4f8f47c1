#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "shell/pool_registry.h"

namespace shell {

// The twin of SimplePool2 with a registry of its own (a template can have a
// pool in each), whose return runs the caller's action first. Reward elements
// and shop cells use it.
class SimplePool {
 public:
  using Pool = PoolRegistry::Pool;
  using Action = PoolRegistry::Action;
  static constexpr int DEFAULT_POOL_SIZE = PoolRegistry::DEFAULT_POOL_SIZE;

  SimplePool() = delete;

  static engine::Object* Spawn(std::string_view templatePath, engine::Vec3 pos = {}, float rot = 0) {
    return Registry().Spawn(templatePath, pos, rot);
  }
  static engine::Object* Spawn(const engine::Object& templateObject, engine::Vec3 pos = {}, float rot = 0) {
    return Spawn(templateObject.templatePath(), pos, rot);
  }
  template <typename T>
    requires std::is_base_of_v<engine::Component, T>
  static T* Spawn(std::string_view templatePath, engine::Vec3 pos = {}, float rot = 0) {
    engine::Object* object = Spawn(templatePath, pos, rot);
    return object ? object->GetComponent<T>() : nullptr;
  }
  template <typename T>
    requires std::is_base_of_v<engine::Component, T>
  static T* Spawn(const T& templateComponent, engine::Vec3 pos = {}, float rot = 0) {
    return Spawn<T>(templateComponent.object().templatePath(), pos, rot);
  }

  // For a member: runs `action` (when given), then switches it off and queues
  // it. An object of no pool is logged and destroyed without the action.
  static void Despawn(engine::Object& object, const Action& action = {}) { Registry().Despawn(object, action); }

  static std::vector<engine::Object*> Preload(std::string_view templatePath, int qty,
                                              engine::Object* newParent = nullptr) {
    return Registry().Preload(templatePath, qty, newParent);
  }
  static void PoolPreLoad(std::string_view templatePath, int qty, engine::Object* newParent) {
    Registry().PoolPreLoad(templatePath, qty, newParent);
  }
  static int GetStackCount(std::string_view templatePath) { return Registry().GetStackCount(templatePath); }
  static const Pool* FindPool(std::string_view templatePath) { return Registry().FindPool(templatePath); }
  static void ClearPool() { Registry().ClearPool(); }
  static void Init(std::string_view templatePath, int qty) { Registry().Init(templatePath, qty); }

 private:
  static PoolRegistry& Registry();
};

}  // namespace shell
