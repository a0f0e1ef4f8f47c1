#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/object.h"

namespace ui {
class RectTransform;
}

namespace shell {

// Lets the player drag its object and drop it on a target: on pointer down
// the object moves under `parentRect` and follows the pointer, offset by
// (offsetX, offsetY) screen pixels; released with the pointer over `targetRect` it goes under
// `targetWrapper`, anywhere else back under `homeWrapper` at the place it had
// among its siblings.
class DragHandler : public engine::Component, public engine::PointerHandler {
 public:
  float offsetX = 40;
  float offsetY = 40;
  engine::ObjectRef parentRect;
  engine::ObjectRef homeWrapper;
  engine::Ref<ui::RectTransform> targetRect;
  engine::ObjectRef targetWrapper;

  int siblingIndex = 0;
  bool dragging = false;

  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;

 protected:
  void OnStarted() override { siblingIndex = object().siblingIndex(); }
  void OnFrame() override;
};

}  // namespace shell
