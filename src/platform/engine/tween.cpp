/*
 * Both calls ignore their arguments and change nothing, so activeCount stays 0.
 */
#include "platform/engine/tween.h"

namespace engine {

void TweenManager::Update(const Time&) {}
void TweenManager::KillTarget(const Object*, bool) {}

}  // namespace engine
