/*
 * Scrolls a panel vertically by polling the pointer. OnCreated works out the scale from pixels to
 * units; OnFrame then clamps the panel and either follows the held pointer or lets it glide.
 * _cameraSpeed joins the two: a drag sets it and the glide uses it up.
 */
#include "progression/leaderboard/scroll.h"

#include <cmath>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/rect_transform.h"

namespace progression {

void Scroll::OnCreated() {
  _cameraZoom = CAMERA_DEFAULT_ZOOM;
  const float width = static_cast<float>(engine().screenWidth());
  const float height = static_cast<float>(engine().screenHeight());
  sScreenRatio = width / height;
  sScreenHeight = 2 * _cameraZoom;
  sScreenWidth = sScreenHeight * sScreenRatio;
  // For 1080 by 1920 pixels: ratio 0.5625, width 10.8 * 0.5625 = 6.075, scale 6.075 / 1080 =
  // 0.005625.
  sTouchScale = sScreenWidth / width;
  _screenRes = {width, height};
}

void Scroll::ResetScrollMain() {
  if (ui::RectTransform* panel = scrollMain.get()) panel->SetAnchoredPosition(kResetPosition);
}

void Scroll::OnFrame() {
  ui::RectTransform* panel = scrollMain.get();
  if (!panel) return;
  engine::Object& moved = panel->object();
  const engine::Vec3 world = moved.position();
  _oldCameraX = world.x;
  _oldCameraY = world.y;
  if (block) return;

  engine::Vec2 anchored = panel->anchoredPosition();
  if (anchored.y < limitTopp) {
    anchored.y = limitTopp;
    panel->SetAnchoredPosition(anchored);
  } else if (anchored.y > limitBott) {
    anchored.y = limitBott;
    panel->SetAnchoredPosition(anchored);
  }

  const engine::Input& input = engine().input();
  if (input.touchCount() > 1) return;
  _bothFingerTouching = false;

  const float dt = time().deltaTime();
  const auto moveDown = [&moved](float amount) {
    engine::Vec3 at = moved.position();
    at.y -= amount;
    moved.SetPosition(at);
  };

  if (!input.pointerHeld()) {
    _mouseDown = false;
    const float step = CAMERA_DECELERATION * dt;
    // Stops at 0 instead of stepping past it and reversing. With dt 0.02 the step is 2, so a speed
    // of 5 goes 3, 1, 0.
    if (std::fabs(_cameraSpeed) < step) {
      _cameraSpeed = 0;
    } else {
      _cameraSpeed += _cameraSpeed > 0 ? -step : step;
    }
    moveDown(dt * _cameraSpeed);
    return;
  }

  const float y = input.pointerPosition().y * sTouchScale;
  // The first held frame only notes where the pointer is, so the panel doesn't jump to it.
  if (!_mouseDown) {
    _mouseDown = true;
    _mouseDownY = y;
    return;
  }
  // Pointer moving up makes d negative, and moveDown then raises the panel.
  const float d = _mouseDownY - y;
  _mouseDownY = y;
  // A frame of no time (the first after a pause) keeps the last speed.
  if (dt > 0) _cameraSpeed = d / dt;
  moveDown(d);
}

}  // namespace progression
