#pragma once

#include <memory>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/ui/geometry.h"
#include "platform/ui/picture.h"

namespace ui {

class Canvas;
class RectTransform;

// Base of everything a canvas draws. The object gets a RectTransform.
class Graphic : public engine::Component {
 public:
  Color color = Color::White();
  // Whether the pointer can hit it (and so stop at it).
  bool raycastTarget = true;
  // Multiplied into `color` when drawn; set by the Selectable that uses this
  // graphic to show pressed and disabled states.
  Color stateTint = Color::White();

  RectTransform& rectTransform() const;
  Canvas* canvas() const;
  void SetAlpha(float alpha) { color.a = alpha; }
  // The size a layout group or a content-size fitter gives it by default.
  virtual Vec2 PreferredSize();

 protected:
  void OnCreated() override;
};

// A sprite from the catalogue, by name ("" draws a plain rectangle in `color`).
class Image : public Graphic {
 public:
  enum class Type { kSimple, kSliced, kFilled };
  enum class FillMethod { kHorizontal, kVertical, kRadial360 };
  // Where the fill starts. Horizontal: left / right; vertical: bottom / top;
  // radial: bottom / right / top / left.
  enum FillOrigin { kOriginLeft = 0, kOriginRight = 1, kOriginBottom = 0, kOriginTop = 1 };
  enum RadialOrigin { kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3 };

  std::string sprite;
  Type type = Type::kSimple;
  FillMethod fillMethod = FillMethod::kRadial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Keeps the sprite's proportions inside the rectangle.
  bool preserveAspect = false;
  // Sliced: corner radii and outlines shrink as this grows.
  float pixelsPerUnitMultiplier = 1;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  void SetSprite(std::string name) { sprite = std::move(name); }
  // Sizes the rectangle to the sprite's native size.
  void SetNativeSize();
  Vec2 PreferredSize() override;

 private:
  float fillAmount_ = 1;
};

// A picture from memory (a downloaded avatar or flag), stretched over the rectangle.
class RawImage : public Graphic {
 public:
  std::shared_ptr<const Picture> texture;
  // The part of the picture shown, in fractions (0,0 bottom-left).
  Rect uvRect{0, 0, 1, 1};

  void SetNativeSize();
  Vec2 PreferredSize() override;
};

// A copy of the graphic drawn behind it, moved by `effectDistance` canvas units.
class Shadow : public engine::Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{3, -3};
  virtual ~Shadow() = default;
};

// A rim of `effectDistance.x` canvas units around the graphic (text: around each glyph).
class Outline : public Shadow {};

}  // namespace ui
