/*
 * Answers sign-in requests through the engine's scheduler, so the caller never hears back from
 * inside its own call.
 */
#include "platform/device/local_user.h"

#include <memory>

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/scheduler.h"

namespace device {

LocalUser& LocalUser::Of(engine::Engine& engine) { return engine.Extension<LocalUser>(); }

void LocalUser::Authenticate(std::function<void(bool signedIn)> done) {
  ++requests_;
  // Fixed at the request: a SetAnswer made before the posted task runs changes only later
  // requests.
  const bool answer = answer_;
  engine_.scheduler().Post([this, answer, done = std::move(done)] {
    authenticated_ = authenticated_ || answer;
    if (done) done(answer);
  });
}

}  // namespace device
