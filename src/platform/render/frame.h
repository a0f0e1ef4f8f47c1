#pragma once

#include "platform/engine/core/math.h"
#include "platform/render/draw_list.h"

namespace engine {
class Engine;
}
namespace ui {
class Canvas;
}

namespace render {

// What the frame draws behind everything; per engine.
struct RenderSettings {
  explicit RenderSettings(engine::Engine&) {}
  engine::Color background = engine::Color::Bytes(30, 36, 52);
};
RenderSettings& SettingsOf(engine::Engine& engine);

// Fills `out` (sized to the screen) with this frame's picture: world sprites,
// skeletons and camera-space canvases by sorting layer, order and distance,
// then overlay canvases by sorting layer and order. Each canvas tree draws
// parent before children, siblings in order, with CanvasGroup alpha
// multiplied down and RectMask2D clipping. Runs the UI layout first.
void BuildFrame(engine::Engine& engine, DrawList& out);

// One canvas tree (nested canvases with their own sorting are left out).
void DrawCanvasTree(ui::Canvas& canvas, DrawList& out);

}  // namespace render
