#pragma once

#include "platform/engine/timing/tween.h"
#include "platform/ui/geometry.h"

namespace ui {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

// Tweens of UI values, built on engine::Tween::To; each is tied to its
// component and stops when the component is removed. They return the tween
// for eases, delays, loops and callbacks as usual.
struct UiTween {
  // The anchored position (the layout's position, not the world's).
  static engine::Tween AnchorMove(RectTransform* target, Vec2 to, float duration);
  static engine::Tween AnchorMoveX(RectTransform* target, float x, float duration);
  static engine::Tween AnchorMoveY(RectTransform* target, float y, float duration);
  static engine::Tween Size(RectTransform* target, Vec2 to, float duration);
  static engine::Tween Fade(CanvasGroup* target, float alpha, float duration);
  // The alpha of an Image, Text or RawImage colour.
  static engine::Tween Fade(Graphic* target, float alpha, float duration);
  static engine::Tween ColorTo(Graphic* target, Color to, float duration);
  static engine::Tween Fill(Image* target, float amount, float duration);
};

}  // namespace ui
