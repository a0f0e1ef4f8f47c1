#include "shell/core/simple_pool2.h"

#include "platform/engine/core/engine.h"

namespace shell {
namespace {

// The family's own registry in each engine.
struct SimplePool2Registry : PoolRegistry {
  using PoolRegistry::PoolRegistry;
};

}  // namespace

PoolRegistry& SimplePool2::Registry() { return engine::Engine::Current().Extension<SimplePool2Registry>(); }

}  // namespace shell
