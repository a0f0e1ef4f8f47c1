#include "platform/engine/core/handle.h"

#include <atomic>

namespace engine {

LifeToken MakeLifeToken() {
  // One count for the whole process, never reset: an id names one target of
  // one engine, and no later target of any engine takes it over.
  static std::atomic<uint64_t> next{1};
  return std::make_shared<const Life>(Life{next.fetch_add(1, std::memory_order_relaxed)});
}

}  // namespace engine
