#include "shell/core/yielders.h"

#include <unordered_map>

namespace shell {

const engine::Wait& Yielders::Get(float seconds) {
  // Main thread only, like the routines that use it. Node-based, so a
  // returned reference stays valid as the table grows.
  static std::unordered_map<float, engine::Wait> waits = [] {
    std::unordered_map<float, engine::Wait> table;
    table.reserve(100);
    return table;
  }();
  return waits.try_emplace(seconds, engine::Wait{seconds}).first->second;
}

const engine::EndOfFrame& Yielders::EndOfFrame() {
  static const engine::EndOfFrame wait{};
  return wait;
}

}  // namespace shell
