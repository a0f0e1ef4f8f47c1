/*
 * Puts the win popup in its plain state, icon shown and bar panel hidden, skipping whichever is
 * null.
 */
#include "economy/accumulation/accum_reward_controller.h"

#include "platform/engine/object.h"

namespace economy {

void AccumRewardController::Init(AccumRewardHost& controller) {
  if (engine::Object* icon = controller.WinIcon()) icon->SetActive(true);
  if (engine::Object* panel = controller.AccumulationPanel()) panel->SetActive(false);
}

}  // namespace economy
