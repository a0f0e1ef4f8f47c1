#pragma once

#include "platform/engine/timing/routine.h"

namespace shell {

// Shared wait objects, one per duration, for routines that wait the same
// time over and over:  co_await Yielders::Get(0.5f);
class Yielders {
 public:
  Yielders() = delete;

  // The same object for the same duration, made on the first request.
  static const engine::Wait& Get(float seconds);
  static const engine::EndOfFrame& EndOfFrame();
};

}  // namespace shell
