#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"

namespace ui {
class Image;
}

namespace shell {

// A scene change behind a full-screen overlay: the overlay's opacity rises by
// `speed` per second of game time each frame; at full opacity the scene is
// loaded (replacing the current one), then the overlay fades out at the same
// rate and goes. While it runs the overlay swallows every tap.
//
// A request while one runs logs "Already Fading". Before the load, a request
// for the same scene is covered by that load. Any other (a second scene, or
// a reload asked for after the load, as when a login lands mid-fade) fades
// in once this fade ends, so the scene shows what the request changed; the
// latest such request wins.
//
// The overlay lives on its own object that persists across the load.
class SceneFader : public engine::Component {
 public:
  // Starts a fade into `scene`; false when one already runs (the request is
  // then covered or kept, as above) or the scene is unknown.
  static bool Fade(std::string_view scene, engine::Color color, float speed);
  static bool IsFading();

  // The overlay's opacity now, 0 to 1 (0 when no fade runs).
  static float Opacity();

  // ---- set by Fade ----
  std::string scene;
  engine::Color color = engine::Color::Black();
  float speed = 1;

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnRemoved() override;

 private:
  void Apply();

  struct Request {
    std::string scene;
    engine::Color color;
    float speed = 1;
  };
  std::optional<Request> next_;
  float alpha_ = 0;
  bool fadingOut_ = false;
  ui::Image* overlay_ = nullptr;
};

}  // namespace shell
