#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"

namespace render {
class SpriteRenderer;
}

namespace puzzle {

class BirdBase;

// A token that says which colour opens its obstacle: a key or a hammer whose
// shape takes the colour of the birds to complete, with that colour's mark
// on a plate, so it reads at a glance without telling colours apart.
class ExtralToken : public engine::Component {
 public:
  // ---- designer values ----
  engine::Ref<render::SpriteRenderer> shape;  // drawn light, tinted by the colour
  engine::Ref<render::SpriteRenderer> mark;   // takes the colour's mark

  // Takes the look of `opener`, the bird it hangs under: its colour as
  // drawn (skins included) and its mark.
  void DressAs(const BirdBase& opener);
};

// The main colour a bird is drawn in now (white without a body).
engine::Color DrawnColourOf(const BirdBase& bird);

}  // namespace puzzle
