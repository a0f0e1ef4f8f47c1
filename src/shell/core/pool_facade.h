#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"
#include "platform/engine/core/object.h"
#include "shell/core/pool_registry.h"

namespace shell {

// The static face of a pool family over its own registry (`Owner::Registry()`),
// shared by SimplePool2 and SimplePool; each adds its own Despawn.
template <typename Owner>
class PoolFacade {
 public:
  using Pool = PoolRegistry::Pool;
  static constexpr int DEFAULT_POOL_SIZE = PoolRegistry::DEFAULT_POOL_SIZE;

  PoolFacade() = delete;

  static engine::Object* Spawn(std::string_view templatePath, engine::Vec3 pos = {}, float rot = 0) {
    return Owner::Registry().Spawn(templatePath, pos, rot);
  }
  // From an object made from a template: the pool of that template.
  static engine::Object* Spawn(const engine::Object& templateObject, engine::Vec3 pos = {}, float rot = 0) {
    return Spawn(templateObject.templatePath(), pos, rot);
  }
  // The T of the spawned member (nullptr when it has none).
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

  // Spawns qty members (queued ones first), moves them under newParent when
  // given, and returns them all to the queue, first spawned first queued.
  static std::vector<engine::Object*> Preload(std::string_view templatePath, int qty,
                                              engine::Object* newParent = nullptr) {
    return Owner::Registry().Preload(templatePath, qty, newParent);
  }
  // Makes qty new members straight under newParent, switched off and queued.
  static void PoolPreLoad(std::string_view templatePath, int qty, engine::Object* newParent) {
    Owner::Registry().PoolPreLoad(templatePath, qty, newParent);
  }
  static int GetStackCount(std::string_view templatePath) { return Owner::Registry().GetStackCount(templatePath); }
  static const Pool* FindPool(std::string_view templatePath) { return Owner::Registry().FindPool(templatePath); }
  static void ClearPool() { Owner::Registry().ClearPool(); }
  static void Init(std::string_view templatePath, int qty) { Owner::Registry().Init(templatePath, qty); }
};

}  // namespace shell
