#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace ui {
class Button;
class Image;
}  // namespace ui

namespace shell {

// An on/off switch made of a frame, a knob and a button: a click flips it,
// swaps the sprites, slides the knob over 0.3 s and calls the matching action.
class ToggleUIHandle : public engine::Component {
 public:
  engine::Ref<ui::Image> farmeBG;
  std::string onFarmeSpr, offFarmeSpr;
  engine::Ref<ui::Image> choiceImg;
  std::string onChoiceSpr, offChoiceSpr;
  engine::ObjectRef onPosTrans, offPosTrans;
  engine::Ref<ui::Button> clickBtn;

  std::function<void()> actionOn;
  std::function<void()> actionOff;
  bool isOn = false;

  static constexpr float kSlideSeconds = 0.3f;

  // Binds the button and shows the state at once (no slide, no action).
  void Init(std::function<void()> onAction, std::function<void()> offAction, bool on);
  void Flip();

 private:
  void ShowState(bool animate);
  bool bound_ = false;
};

}  // namespace shell
