#pragma once

#include <cstddef>

namespace engine {

class Object;
class Time;

// Runs every tween. (Grows into the full tween library.)
class TweenManager {
 public:
  void Update(const Time& time);
  // Kills every tween on `target`, completing them first when asked.
  void KillTarget(const Object* target, bool complete = false);
  size_t activeCount() const { return 0; }
};

}  // namespace engine
