#pragma once

#include "platform/engine/core/object.h"
#include "shell/core/pool_facade.h"
#include "shell/core/pool_registry.h"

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
class SimplePool2 : public PoolFacade<SimplePool2> {
 public:
  static void Despawn(engine::Object& object) { Registry().Despawn(object); }

 private:
  friend class PoolFacade<SimplePool2>;
  static PoolRegistry& Registry();
};

}  // namespace shell
