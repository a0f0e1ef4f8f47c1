#pragma once

// What an object and everything under it draws, as boxes in screen pixels:
// its world sprites, its skeletons' figure parts and the shapes and texts of
// the world canvases under it. Tests compare them with the screen and with
// the birds they belong to.

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "platform/anim/figure.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/render/draw_list.h"
#include "platform/render/frame.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/geometry.h"

namespace puzzle::testing {

struct DrawnBox {
  std::string object;  // the name of the object that draws it
  ui::Rect box;
  // Texts only: the glyph height in pixels, and the text.
  float textSize = 0;
  std::string text;
  // The sorting order it is drawn at (higher draws over lower).
  int order = 0;
};

inline ui::Rect ScreenBoxOf(engine::Engine& e, const engine::Object& o, engine::Vec2 center, engine::Vec2 size) {
  engine::Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  for (const engine::Vec2 corner : {engine::Vec2{-0.5f, -0.5f}, engine::Vec2{0.5f, -0.5f}, engine::Vec2{-0.5f, 0.5f},
                                    engine::Vec2{0.5f, 0.5f}}) {
    const engine::Vec3 local{center.x + corner.x * size.x, center.y + corner.y * size.y, 0};
    const engine::Vec2 p = e.camera().WorldToScreen(o.TransformPoint(local));
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  return ui::Rect::MinMax(mn, mx);
}

inline std::vector<DrawnBox> DrawnBoxes(engine::Engine& e, const engine::Object& root) {
  std::vector<DrawnBox> out;
  if (!root.activeInHierarchy()) return out;
  for (render::SpriteRenderer* sr : root.GetComponentsInChildren<render::SpriteRenderer>()) {
    if (!sr->isActiveAndEnabled()) continue;
    out.push_back({sr->object().name(), ScreenBoxOf(e, sr->object(), {0, 0}, sr->worldSize()), 0, {}, sr->sortingOrder});
  }
  for (anim::SkeletonAnimation* sk : root.GetComponentsInChildren<anim::SkeletonAnimation>()) {
    if (!sk->isActiveAndEnabled() || !sk->valid()) continue;
    std::vector<anim::FigurePart> parts;
    sk->DescribeFigure(parts);
    for (const anim::FigurePart& part : parts) {
      if (part.fill.a <= 0 && part.outline.a <= 0) continue;
      out.push_back({sk->object().name(), ScreenBoxOf(e, sk->object(), part.center, part.size), 0, {}, sk->sortingOrder});
    }
  }
  for (ui::Canvas* canvas : root.GetComponentsInChildren<ui::Canvas>()) {
    if (!canvas->isActiveAndEnabled()) continue;
    render::DrawList list(e.screenWidth(), e.screenHeight());
    render::DrawCanvasTree(*canvas, list);
    for (const render::DrawCommand& command : list.commands()) {
      if (const auto* shape = std::get_if<render::ShapeCmd>(&command)) {
        out.push_back({canvas->object().name(),
                       ui::Rect{shape->center.x - shape->size.x * 0.5f, shape->center.y - shape->size.y * 0.5f,
                                shape->size.x, shape->size.y},
                       0,
                       {},
                       canvas->sortingOrder});
      } else if (const auto* text = std::get_if<render::TextCmd>(&command)) {
        out.push_back({canvas->object().name(), text->box, text->size, text->text, canvas->sortingOrder});
      }
    }
  }
  return out;
}

inline ui::Rect UnionOf(const std::vector<DrawnBox>& boxes) {
  if (boxes.empty()) return {};
  engine::Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  for (const DrawnBox& b : boxes) {
    mn = {std::min(mn.x, b.box.x), std::min(mn.y, b.box.y)};
    mx = {std::max(mx.x, b.box.xMax()), std::max(mx.y, b.box.yMax())};
  }
  return ui::Rect::MinMax(mn, mx);
}

}  // namespace puzzle::testing
