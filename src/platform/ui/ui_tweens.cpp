/*
 * Builds tweens for UI values by giving engine::Tween::To a getter, a setter, a target value and a
 * duration. Rectangle and fill values go through the component's setters, while alpha and colour
 * are written straight to the field.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace ui {

using engine::Tween;

Tween UiTween::AnchorMove(RectTransform* t, Vec2 to, float duration) {
  return Tween::To(t, [t] { return t->anchoredPosition(); }, [t](Vec2 v) { t->SetAnchoredPosition(v); }, to, duration);
}

Tween UiTween::AnchorMoveX(RectTransform* t, float x, float duration) {
  return Tween::To(
      t, [t] { return t->anchoredPosition().x; },
      [t](float v) { t->SetAnchoredPosition({v, t->anchoredPosition().y}); }, x, duration);
}

Tween UiTween::AnchorMoveY(RectTransform* t, float y, float duration) {
  return Tween::To(
      t, [t] { return t->anchoredPosition().y; },
      [t](float v) { t->SetAnchoredPosition({t->anchoredPosition().x, v}); }, y, duration);
}

Tween UiTween::Size(RectTransform* t, Vec2 to, float duration) {
  return Tween::To(t, [t] { return t->sizeDelta(); }, [t](Vec2 v) { t->SetSizeDelta(v); }, to, duration);
}

Tween UiTween::Fade(CanvasGroup* g, float alpha, float duration) {
  return Tween::To(g, [g] { return g->alpha; }, [g](float v) { g->alpha = v; }, alpha, duration);
}

Tween UiTween::Fade(Graphic* g, float alpha, float duration) {
  return Tween::To(g, [g] { return g->color.a; }, [g](float v) { g->color.a = v; }, alpha, duration);
}

Tween UiTween::ColorTo(Graphic* g, Color to, float duration) {
  // Writes the whole colour, alpha included, so it competes with a Fade on the same graphic.
  return Tween::To(g, [g] { return g->color; }, [g](Color v) { g->color = v; }, to, duration);
}

Tween UiTween::Fill(Image* image, float amount, float duration) {
  return Tween::To(
      image, [image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); }, amount,
      duration);
}

}  // namespace ui
