#include "shell/core/simple_pool.h"

#include "platform/engine/core/engine.h"

namespace shell {
namespace {

// The family's own registry in each engine.
struct SimplePoolRegistry : PoolRegistry {
  using PoolRegistry::PoolRegistry;
};

}  // namespace

PoolRegistry& SimplePool::Registry() { return engine::Engine::Current().Extension<SimplePoolRegistry>(); }

}  // namespace shell
