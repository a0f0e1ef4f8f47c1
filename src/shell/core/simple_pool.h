#pragma once

#include "platform/engine/core/object.h"
#include "shell/core/pool_facade.h"
#include "shell/core/pool_registry.h"

namespace shell {

// The twin of SimplePool2 with a registry of its own (a template can have a
// pool in each), whose return runs the caller's action first. Reward elements
// and shop cells use it.
class SimplePool : public PoolFacade<SimplePool> {
 public:
  using Action = PoolRegistry::Action;

  // For a member: runs `action` (when given), then switches it off and queues
  // it. An object of no pool is logged and destroyed without the action.
  static void Despawn(engine::Object& object, const Action& action = {}) { Registry().Despawn(object, action); }

 private:
  friend class PoolFacade<SimplePool>;
  static PoolRegistry& Registry();
};

}  // namespace shell
