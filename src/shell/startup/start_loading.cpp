/*
 * Runs the loading screen: Init empties the bar, starts the dotted loading text and, after kDelay,
 * fades into the gameplay scene. ChangeScene is a separate route that loads a scene asynchronously
 * and shows the load's progress on the bar.
 */
#include "shell/startup/start_loading.h"

#include <algorithm>
#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/core/helper.h"
#include "shell/localization/localization.h"
#include "shell/startup/scene_fader.h"
#include "shell/startup/scene_name.h"

namespace shell {

void StartLoading::Init() {
  initialized_ = true;
  // The window already runs at 60 frames per second; headless runs step 1/60 s.
  SetProgress(0);
  StartRoutine(Helper::StartAction([this] { LoadScene(SceneName::GAME_PLAY); }, kDelay));
  StartRoutine(LoadingText());
}

void StartLoading::LoadScene(std::string_view sceneName) {
  SceneFader::Fade(sceneName, engine::Color::Black(), kFadeSpeed);
  // Full as soon as the fade is requested; on this route the bar does not measure loading.
  SetProgress(1);
}

void StartLoading::SetProgress(float amount) {
  if (ui::Image* bar = progressBar.get()) bar->SetFillAmount(amount);
}

engine::Routine StartLoading::LoadingText() {
  static constexpr std::string_view kDots[] = {" .", " ..", " ..."};
  for (size_t step = 0;; step = (step + 1) % 3) {
    if (ui::Text* text = txtLoading.get()) text->SetText(LocalizeFormat(LocalizationKey::LOADING, kDots[step]));
    co_await engine::Wait{1.0};
  }
}

// The name is taken by value so the coroutine owns it across its suspensions. A null operation
// ends the routine at once.
engine::Routine StartLoading::ChangeScene(std::string sceneName) {
  std::shared_ptr<engine::SceneLoadOperation> load = engine().scenes().LoadSceneAsync(sceneName);
  while (load && !load->isDone) {
    // A progress of 0.45 shows a half-full bar, and 0.9 or more a full one.
    SetProgress(std::clamp(load->progress / 0.9f, 0.0f, 1.0f));
    co_await engine::NextFrame{};
  }
}

}  // namespace shell
