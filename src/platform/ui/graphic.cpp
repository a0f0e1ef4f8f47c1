/*
 * Answers how large a graphic would like to be and resizes it to that on request. Images take
 * their size from the sprite store and raw images from their texture; with no picture set, the
 * preferred size is simply the current one.
 */
#include "platform/ui/graphic.h"

#include <algorithm>

#include "platform/engine/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace ui {

void Graphic::OnCreated() { RectOf(object()); }

RectTransform& Graphic::rectTransform() const { return RectOf(object()); }

Canvas* Graphic::canvas() const { return object().GetComponentInParent<Canvas>(); }

Vec2 Graphic::PreferredSize() { return rectTransform().size(); }

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

Vec2 Image::PreferredSize() {
  if (sprite.empty()) return rectTransform().size();
  return UiSystem::Of(engine()).sprites().Get(sprite).size;
}

void Image::SetNativeSize() {
  if (sprite.empty()) return;
  const Vec2 size = UiSystem::Of(engine()).sprites().Get(sprite).size;
  RectTransform& rt = rectTransform();
  // Brings the anchors together so that the size delta is the whole size. On anchors stretched
  // over a 300 wide parent, a 100 wide sprite would come out 400 wide.
  rt.anchorMax = rt.anchorMin;
  rt.SetSizeDelta(size);
}

Vec2 RawImage::PreferredSize() {
  if (!texture || !texture->valid()) return rectTransform().size();
  // Only the part of the texture shown counts: 512 pixels with a uvRect width of 0.5 gives 256.
  return {static_cast<float>(texture->width) * uvRect.width, static_cast<float>(texture->height) * uvRect.height};
}

void RawImage::SetNativeSize() {
  if (!texture || !texture->valid()) return;
  RectTransform& rt = rectTransform();
  rt.anchorMax = rt.anchorMin;
  rt.SetSizeDelta(PreferredSize());
}

}  // namespace ui
