#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"

namespace ui {
class RectTransform;
}

namespace progression {

// A panel dragged up and down by the finger, gliding on after the release
// and slowing to a stop. It reads the pointer every frame instead of taking
// pointer events, so it works over whatever the panel holds; a second
// finger on the screen freezes it. Drags are measured in units of a
// 10.8-unit-high screen, whatever the screen's pixel size.
class Scroll : public engine::Component {
 public:
  static constexpr float CAMERA_DECELERATION = 100;
  static constexpr float CAMERA_DEFAULT_ZOOM = 5.4f;
  static constexpr float CAMERA_MIN_ZOOM = 4.8f;
  static constexpr float CAMERA_MAX_ZOOM = 8;
  static constexpr float DEFAULT_SCREEN_HEIGHT = 10.8f;
  // Where ResetScrollMain puts the panel (anchored position).
  static constexpr engine::Vec2 kResetPosition{-3.4f, -83};

  // ---- screen scale, taken when the component is created ----
  float changeAmount = 0;
  float sScreenRatio = 0;
  float sScreenWidth = 0;
  float sScreenHeight = 0;
  // Screen units per pixel.
  float sTouchScale = 0;
  float sCameraMoveAmount = 0;

  // ---- designer values ----
  engine::Ref<ui::RectTransform> scrollMain;
  // Freezes the panel where it is.
  bool block = false;
  // The anchored vertical position is kept between limitTopp (lowest) and
  // limitBott (highest), at the start of each frame.
  float limitBott = 0;
  float limitTopp = 0;

  // ---- run time ----
  bool _mouseDown = false;
  float _mouseDownX = 0;
  float _oldCameraX = 0;
  float _oldCameraY = 0;
  float _mouseDownY = 0;
  // World units a second; positive moves the panel down.
  float _cameraSpeed = 0;
  bool _bothFingerTouching = false;
  engine::Vec2 _touchPos_1;
  engine::Vec2 _touchPos_2;
  float _cameraZoom = 0;
  engine::Vec2 _screenRes;
  float offCanculate = 0;

  void ResetScrollMain();

 protected:
  void OnCreated() override;
  void OnFrame() override;
};

}  // namespace progression
