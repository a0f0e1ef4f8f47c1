#pragma once

#include <optional>

#include "platform/render/draw_list.h"
#include "platform/ui/sprites.h"

namespace render {

// Where and how to draw a catalogue sprite, in screen pixels.
struct SpritePaint {
  Vec2 center;
  Vec2 size;
  float rotation = 0;
  bool flipX = false;
  bool flipY = false;
  Color tint = Color::White();
  float alpha = 1;
  // Sliced: corner radii, insets and outlines keep their native size times
  // `unitScale` (screen pixels per sprite pixel) instead of stretching.
  bool sliced = false;
  float unitScale = 1;
  FillMask mask;
  // Draws every layer in this colour (a drop shadow).
  std::optional<Color> solid;
};

// Appends the sprite's layers, back to front.
void PaintSprite(const ui::SpriteDef& sprite, const SpritePaint& paint, DrawList& out);

}  // namespace render
