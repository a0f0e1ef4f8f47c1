#include "platform/engine/core/component.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/routine.h"

namespace engine {

Engine& Component::engine() const { return object_->engine(); }
Time& Component::time() const { return object_->engine().time(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  engine().UpdateShown(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllRoutines() { engine().routines().StopAll(this); }

void Component::Destroy() { engine().QueueDestroy(this); }

void Component::Keep(Subscription subscription) {
  if (removed_) return;  // disposed of here, as it goes out of scope
  kept_.Add(std::move(subscription));
}

}  // namespace engine
