#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "shell/pool_registry.h"

namespace shell {

// The object pool for effects, cells and tiles. Per template (its template
// path, the stable identity of a template here), members are switched off on
// return and switched on again when reused, instead of being destroyed and
// built again:
//
//   engine::Object* heart = SimplePool2::Spawn("Effects/Heart", from);
//   ...
//   SimplePool2::Despawn(*heart);
//
// Members are named "<template name> (<n>)", n counting on per pool. A member
// lives as long as the scene that holds it; one destroyed meanwhile is dropped
// and a new one made in its place. Main thread only.
class SimplePool2 {
 public:
  using Pool = PoolRegistry::Pool;
  static constexpr int DEFAULT_POOL_SIZE = PoolRegistry::DEFAULT_POOL_SIZE;

  SimplePool2() = delete;

  static engine::Object* Spawn(std::string_view templatePath, engine::Vec3 pos = {}, float rot = 0) {
    return Registry().Spawn(templatePath, pos, rot);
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

  static void Despawn(engine::Object& object) { Registry().Despawn(object); }

  // Spawns qty members (queued ones first), moves them under newParent when
  // given, and returns them all to the queue, first spawned first queued.
  static std::vector<engine::Object*> Preload(std::string_view templatePath, int qty,
                                              engine::Object* newParent = nullptr) {
    return Registry().Preload(templatePath, qty, newParent);
  }
  // Makes qty new members straight under newParent, switched off and queued.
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
