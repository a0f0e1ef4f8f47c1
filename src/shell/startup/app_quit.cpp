/*
 * Turns back-key presses into a quit on the second press, once no popup stack claims them. The
 * frame step feeds each press to one handler, which compares game time with the previous counted
 * press.
 */
#include "shell/startup/app_quit.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/logging/log.h"
#include "shell/popups/box_controller.h"
#include "shell/startup/context.h"
#include "shell/localization/localization.h"
#include "shell/effects/money_effect_controller.h"

namespace shell {

void AppQuit::OnFrame() {
  if (engine().input().backPressed()) OnBackPressed();
}

void AppQuit::OnBackPressed() {
  if (BoxController* stack = BoxController::Live()) {
    if (!stack->IsEmptyStackBox() || stack->isLockEscape || stack->isLoadingShow) return;
  }
  const double now = time().time();
  if (now - lastEscapePressTime <= kQuitWindow) {
    engine::Log::Info("Application Quit");
    Context::ExitGame();
  } else {
    MoneyEffectController::Instance().SpawnEffectText_FlyUp({0, 0, 0}, Localize("s_tap_again_exit"),
                                                            engine::Color::White(), false);
  }
  // Stored after a toast too, so the window slides: presses at 10.0, 12.0 and 13.5 give toast,
  // toast, quit.
  lastEscapePressTime = now;
}

}  // namespace shell
