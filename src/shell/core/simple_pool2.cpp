#include "shell/core/simple_pool2.h"

namespace shell {

PoolRegistry& SimplePool2::Registry() {
  static PoolRegistry registry;
  return registry;
}

}  // namespace shell
