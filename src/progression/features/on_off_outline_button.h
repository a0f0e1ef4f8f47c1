#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/input/input.h"

namespace shell {
class AnimButtonFeatureBox;
}

namespace progression {

// Lights a hub button's outline while the pointer is over it (a mouse in the
// window; a finger only while it presses). With clickOffOutline the outline
// also goes when the pointer lifts.
class OnOffOutLineButton : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<shell::AnimButtonFeatureBox> animButton;
  bool clickOffOutline = false;

  void OnPointerEnter(const engine::PointerEvent& e) override;
  void OnPointerExit(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
};

}  // namespace progression
