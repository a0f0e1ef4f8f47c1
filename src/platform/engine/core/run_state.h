#pragma once

#include "platform/engine/core/engine.h"

namespace engine {

// The current engine's T (Engine::Extension: made on first use, gone with
// the engine). For pieces that also work with no engine at all (views over a
// bare preference store, in tools and in their tests), one T is kept for the
// process and used only while no engine is alive.
template <typename T>
T& RunState() {
  if (Engine::HasCurrent()) return Engine::Current().Extension<T>();
  static T withoutEngine;
  return withoutEngine;
}

}  // namespace engine
