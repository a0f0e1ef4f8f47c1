#pragma once

#include <string_view>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"

namespace ui {
class Image;
class Text;
}  // namespace ui

namespace shell {

// The loading screen of the first scene. After the consent decision it waits
// 0.2 seconds of game time and fades into "GamePlay" (fade speed 1.5, the
// bar filled at once), while the text steps through "Loading ." "Loading .."
// "Loading ..." once a second until the scene changes.
class StartLoading : public engine::Component {
 public:
  static constexpr float kDelay = 0.2f;
  static constexpr float kFadeSpeed = 1.5f;

  // ---- designer values ----
  engine::Ref<ui::Text> txtLoading;
  // Filled 0 to 1.
  engine::Ref<ui::Image> progressBar;

  void Init();
  // The fade into the scene, with the bar full.
  void LoadScene(std::string_view sceneName);
  // The asynchronous load with the bar following its progress; nothing
  // starts it.
  engine::Routine ChangeScene(std::string sceneName);

  bool initialized() const { return initialized_; }

 private:
  engine::Routine LoadingText();
  void SetProgress(float amount);

  bool initialized_ = false;
};

}  // namespace shell
