#include "shell/core/simple_pool.h"

namespace shell {

PoolRegistry& SimplePool::Registry() {
  static PoolRegistry registry;
  return registry;
}

}  // namespace shell
