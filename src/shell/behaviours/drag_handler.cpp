/*
 * Runs a drag from press to drop: the press sets dragging, each frame then moves the object to the
 * pointer, and the release picks the new parent.
 */
#include "shell/behaviours/drag_handler.h"

#include "platform/engine/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace shell {

void DragHandler::OnPointerDown(const engine::PointerEvent&) {
  if (engine::Object* parent = parentRect.get()) object().SetParent(parent, true);
  dragging = true;
}

void DragHandler::OnFrame() {
  if (!dragging) return;
  // With the default offsets a pointer at (100, 200) puts the object at screen point (140, 240).
  const engine::Vec2 screen = engine().input().pointerPosition() + engine::Vec2{offsetX, offsetY};
  ui::Canvas* canvas = object().GetComponentInParent<ui::Canvas>();
  engine::Vec3 world = canvas ? canvas->ScreenToWorld(screen) : engine::Vec3(screen);
  world.z = 0;
  object().SetPosition(world);
}

void DragHandler::OnPointerUp(const engine::PointerEvent& e) {
  dragging = false;
  ui::RectTransform* target = targetRect.get();
  bool onTarget = false;
  if (target) {
    ui::Canvas* canvas = target->object().GetComponentInParent<ui::Canvas>();
    // Tests the pointer's own position, without the drag offset.
    onTarget = canvas && target->ContainsWorld(canvas->ScreenToWorld(e.position));
  }
  if (onTarget) {
    if (engine::Object* wrapper = targetWrapper.get()) object().SetParent(wrapper, true);
    return;
  }
  if (engine::Object* home = homeWrapper.get()) {
    object().SetParent(home, true);
    // Set after the reparenting, because the index counts among the home wrapper's children.
    object().SetSiblingIndex(siblingIndex);
  }
}

}  // namespace shell
