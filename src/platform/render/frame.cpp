/*
 * Walks the scene once per frame and translates sprites, skeleton figures and UI graphics into
 * DrawList commands in screen pixels. BuildFrame runs the UI layout, sorts world items together
 * with the canvases that are not overlays, paints them, then paints the overlay canvases on top.
 * Canvases go through DrawTree, which recurses from parent to children and passes alpha down by
 * value. The painters share QuadOf, which projects a local box through a ToScreen function, so the
 * same code serves both cameras and canvases.
 */
#include "platform/render/frame.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/core/engine.h"
#include "platform/render/sprite_paint.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace render {
namespace {

using engine::Object;
using engine::Vec3;
using ToScreen = std::function<Vec2(Vec3)>;

float Degrees(Vec2 v) { return std::atan2(v.y, v.x) / engine::kDeg2Rad; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Rotates counter-clockwise in y-up space: (1,0) turned by 90 degrees becomes (0,1).
Vec2 Rotate(Vec2 v, float degrees) {
  const float r = degrees * engine::kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// A local box of an object as it lands on screen.
struct Quad {
  Vec2 center;
  Vec2 size;
  float rotation = 0;
  bool mirrored = false;
  // Screen pixels per local unit along x.
  float unitScale = 1;
};

// Projects three corners of the box and rebuilds it from its two edges, so position, rotation and
// scale from the whole parent chain are included. The result is a rotated rectangle: shear and
// perspective are reduced to the two edge lengths and the direction of the bottom edge.
Quad QuadOf(const Object& o, const ui::Rect& local, const ToScreen& toScreen) {
  const Vec2 bl = toScreen(o.TransformPoint({local.x, local.y, 0}));
  const Vec2 br = toScreen(o.TransformPoint({local.xMax(), local.y, 0}));
  const Vec2 tl = toScreen(o.TransformPoint({local.x, local.yMax(), 0}));
  const Vec2 ex = br - bl, ey = tl - bl;
  Quad q;
  q.center = bl + (ex + ey) * 0.5f;
  q.size = {ex.Length(), ey.Length()};
  q.rotation = Degrees(ex);
  // In y-up space the left edge lies counter-clockwise from the bottom edge. A negative cross
  // product means one axis is flipped, which a rotation alone cannot express.
  q.mirrored = Cross(ex, ey) < 0;
  if (local.width > 0) {
    q.unitScale = q.size.x / local.width;
  } else {
    // A box without width has no edge to measure, so the length of one local unit along x is
    // projected instead. Callers still get a usable scale for effects and font sizes.
    q.unitScale = (toScreen(o.TransformPoint({1, 0, 0})) - toScreen(o.TransformPoint({0, 0, 0}))).Length();
  }
  return q;
}

FillMask MaskOf(const ui::Image& image) {
  FillMask m;
  // Other image types return the default mask, whose kind is kNone, so their fill amount has no
  // effect.
  if (image.type != ui::Image::Type::kFilled) return m;
  switch (image.fillMethod) {
    case ui::Image::FillMethod::kHorizontal:
      m.kind = FillMask::Kind::kHorizontal;
      break;
    case ui::Image::FillMethod::kVertical:
      m.kind = FillMask::Kind::kVertical;
      break;
    case ui::Image::FillMethod::kRadial360:
      m.kind = FillMask::Kind::kRadial360;
      break;
  }
  m.amount = image.fillAmount();
  m.origin = image.fillOrigin;
  m.clockwise = image.fillClockwise;
  return m;
}

// Computes one SpritePaint for the image, then replays altered copies of it for each enabled
// shadow or outline before painting the image itself on top. An image without a sprite name
// becomes a plain rectangle in its tint.
void PaintImage(ui::Image& image, const ToScreen& toScreen, float alpha, DrawList& out) {
  ui::RectTransform& rt = image.rectTransform();
  Quad q = QuadOf(image.object(), rt.rect(), toScreen);
  const ui::SpriteDef* def = nullptr;
  if (!image.sprite.empty()) def = &ui::UiSystem::Of(image.engine()).sprites().Get(image.sprite);
  if (def && image.preserveAspect && def->size.x > 0 && def->size.y > 0) {
    // The smaller ratio fits the whole sprite inside the box, and the centre stays put. A 100x50
    // sprite in a 200x200 box gets k = min(2, 4) = 2 and is drawn at 200x100.
    const float k = std::min(q.size.x / def->size.x, q.size.y / def->size.y);
    q.size = def->size * k;
  }
  SpritePaint p;
  p.center = q.center;
  p.size = q.size;
  p.rotation = q.rotation;
  p.flipY = q.mirrored;
  p.tint = ui::Multiply(image.color, image.stateTint);
  p.alpha = alpha;
  p.sliced = image.type == ui::Image::Type::kSliced;
  // The lower bound of 0.01 keeps a zero multiplier from causing a division by zero.
  p.unitScale = q.unitScale / std::max(0.01f, image.pixelsPerUnitMultiplier);
  p.mask = MaskOf(image);

  const auto paint = [&](const SpritePaint& paint) {
    if (def) {
      PaintSprite(*def, paint, out);
      return;
    }
    ShapeCmd s;
    s.center = paint.center;
    s.size = paint.size;
    s.rotation = paint.rotation;
    // Shadow passes set `solid`, which replaces the tint. The main pass leaves it unset.
    s.fill = paint.solid ? *paint.solid : paint.tint;
    s.mask = paint.mask;
    s.alpha = paint.alpha;
    out.Add(std::move(s));
  };
  for (ui::Shadow* shadow : image.object().GetComponents<ui::Shadow>()) {
    if (!shadow->isActiveAndEnabled()) continue;
    SpritePaint sp = p;
    // The effect fades with the image: an effect alpha of 0.5 on a tint alpha of 0.5 gives 0.25.
    // The group alpha is carried separately in `alpha`, so it must not be multiplied in here as
    // well.
    sp.solid = ui::WithAlpha(shadow->effectColor, shadow->effectColor.a * p.tint.a);
    // Outline derives from Shadow, so GetComponents returns both kinds and the cast tells them
    // apart.
    if (dynamic_cast<ui::Outline*>(shadow)) {
      // Doubled because the centre stays fixed and the growth is split over two sides: a distance
      // of 3 at 2 pixels per unit adds 12 pixels, 6 on each side.
      const float grow = shadow->effectDistance.x * q.unitScale * 2;
      sp.size = {sp.size.x + grow, sp.size.y + grow};
    } else {
      // The offset is given in the image's local axes, so it is scaled to pixels and turned with
      // the image.
      sp.center = sp.center + Rotate(shadow->effectDistance * q.unitScale, q.rotation);
    }
    paint(sp);
  }
  paint(p);
}

void PaintRawImage(ui::RawImage& raw, const ToScreen& toScreen, float alpha, DrawList& out) {
  const Quad q = QuadOf(raw.object(), raw.rectTransform().rect(), toScreen);
  const Color tint = ui::Multiply(raw.color, raw.stateTint);
  // Without a valid texture the area is still painted, as a rectangle in the tint colour.
  if (!raw.texture || !raw.texture->valid()) {
    ShapeCmd s;
    s.center = q.center;
    s.size = q.size;
    s.rotation = q.rotation;
    s.fill = tint;
    s.alpha = alpha;
    out.Add(std::move(s));
    return;
  }
  ImageCmd cmd;
  cmd.picture = raw.texture;
  cmd.center = q.center;
  cmd.size = q.size;
  cmd.rotation = q.rotation;
  cmd.tint = tint;
  cmd.uv = raw.uvRect;
  cmd.alpha = alpha;
  out.Add(std::move(cmd));
}

// Emits one TextCmd per laid-out run. Of several enabled outlines or plain shadows, the last one
// found of each kind is used.
void PaintText(ui::Text& text, const ToScreen& toScreen, float alpha, DrawList& out) {
  if (text.text.empty()) return;
  const ui::TextLayout& layout = text.Layout();
  const Color base = ui::Multiply(text.color, text.stateTint);
  ui::Outline* outline = nullptr;
  ui::Shadow* shadow = nullptr;
  for (ui::Shadow* s : text.object().GetComponents<ui::Shadow>()) {
    if (!s->isActiveAndEnabled()) continue;
    if (auto* o = dynamic_cast<ui::Outline*>(s)) {
      outline = o;
    } else {
      shadow = s;
    }
  }
  const Object& o = text.object();
  // Pass 0 draws the shadows and is skipped when there is none; pass 1 draws the text. Finishing
  // all shadows first keeps the shadow of one run from covering the glyphs of a run before it.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    for (const ui::TextRun& run : layout.runs) {
      // A run is stored by its top-left corner with y up, so subtracting the height gives the
      // bottom edge that Rect expects.
      const ui::Rect local{run.topLeft.x, run.topLeft.y - run.height, run.width, run.height};
      const Quad q = QuadOf(o, local, toScreen);
      TextCmd cmd;
      cmd.text = run.text;
      // The box is kept unrotated around the projected centre, because TextCmd applies its
      // rotation about that centre.
      cmd.box = {q.center.x - q.size.x * 0.5f, q.center.y - q.size.y * 0.5f, q.size.x, q.size.y};
      cmd.rotation = q.rotation;
      cmd.size = run.size * q.unitScale;
      cmd.bold = run.bold;
      // The layout has already placed each run, so the text is pinned to the left and top of its
      // box. Centring it again would shift it.
      cmd.halign = 0;
      cmd.valign = 0;
      cmd.alpha = alpha;
      // A tagged run keeps its own colour but takes on the alpha of the whole text, so fading the
      // text fades it too.
      Color color = run.tagged ? ui::WithAlpha(run.color, run.color.a * base.a) : base;
      if (pass == 0) {
        color = ui::WithAlpha(shadow->effectColor, shadow->effectColor.a * base.a);
        const Vec2 d = Rotate(shadow->effectDistance * q.unitScale, q.rotation);
        cmd.box.x += d.x;
        cmd.box.y += d.y;
      } else if (outline) {
        cmd.outline = ui::WithAlpha(outline->effectColor, outline->effectColor.a * base.a);
        // An enabled outline is at least one pixel wide, however far the text is scaled down.
        cmd.outlineWidth = std::max(1.0f, outline->effectDistance.x * q.unitScale);
      }
      cmd.color = color;
      out.Add(std::move(cmd));
    }
  }
}

// Converts each figure part to a shape or text command, in the order DescribeFigure lists them, so
// later parts cover earlier ones.
void PaintFigure(const anim::SkeletonAnimation& skeleton, const ToScreen& toScreen, float alpha, DrawList& out) {
  if (!skeleton.valid()) return;
  std::vector<anim::FigurePart> parts;
  skeleton.DescribeFigure(parts);
  const Object& o = skeleton.object();
  for (const anim::FigurePart& part : parts) {
    const Vec2 c = toScreen(o.TransformPoint({part.center.x, part.center.y, 0}));
    const Vec2 ax = Rotate({1, 0}, part.rotation), ay = Rotate({0, 1}, part.rotation);
    // One local unit along each of the part's own axes is projected, so the lengths are pixels per
    // unit in those directions. Unequal scaling of the object therefore stretches width and height
    // separately.
    const Vec2 ex = toScreen(o.TransformPoint({part.center.x + ax.x, part.center.y + ax.y, 0})) - c;
    const Vec2 ey = toScreen(o.TransformPoint({part.center.x + ay.x, part.center.y + ay.y, 0})) - c;
    const float lx = ex.Length(), ly = ey.Length();
    // Outline widths and corner radii have no direction, so they use the mean of both axis scales:
    // 2 and 4 give 3.
    const float scale = (lx + ly) * 0.5f;
    if (part.kind == anim::FigurePart::kText) {
      if (part.text.empty()) continue;
      TextCmd t;
      t.text = part.text;
      const float h = part.size.y * ly;
      // The box is at least four times as wide as the text height, which leaves room for labels
      // wider than their part. A height of 20 gives a width of 80 or more.
      const float w = std::max(part.size.x * lx, h * 4);
      // Lowering by 0.75 of the height is half of the 1.5 box height, so the box stays centred on
      // the part.
      t.box = {c.x - w * 0.5f, c.y - h * 0.75f, w, h * 1.5f};
      t.size = h * 1.3f;
      t.bold = true;
      t.color = part.fill;
      t.alpha = alpha;
      if (part.outlineWidth > 0) {
        t.outline = part.outline;
        t.outlineWidth = part.outlineWidth * scale;
      }
      out.Add(std::move(t));
      continue;
    }
    ShapeCmd s;
    s.center = c;
    s.size = {part.size.x * lx, part.size.y * ly};
    s.rotation = Degrees(ex);
    s.fill = part.fill;
    s.outline = part.outline;
    s.outlineWidth = part.outlineWidth * scale;
    s.alpha = alpha;
    switch (part.kind) {
      case anim::FigurePart::kCircle:
      case anim::FigurePart::kEllipse:
        s.kind = ShapeKind::kEllipse;
        break;
      case anim::FigurePart::kTriangle:
        // Apex along +x, base across the -x edge.
        s.kind = ShapeKind::kPolygon;
        s.polygon = {{1, 0.5f}, {0, 1}, {0, 0}};
        break;
      case anim::FigurePart::kRect:
        s.kind = ShapeKind::kRect;
        break;
      case anim::FigurePart::kRoundedRect:
        s.kind = ShapeKind::kRounded;
        s.radius = part.cornerRadius * scale;
        break;
      case anim::FigurePart::kLine:
        s.kind = ShapeKind::kPill;
        break;
      case anim::FigurePart::kText:
        break;
    }
    out.Add(std::move(s));
  }
}

// True for a nested canvas that sorts on its own. DrawTree skips such a child with everything
// below it.
bool IsSeparateTree(Object& o, const ui::Canvas& current) {
  auto* c = o.GetComponent<ui::Canvas>();
  return c && c != &current && c->isActiveAndEnabled() && c->overrideSorting;
}

// The result is the upright box around the four projected corners. For a rotated rect it is larger
// than the rect: a 100x100 square turned by 45 degrees gives about 141x141.
ui::Rect ScreenBounds(const ui::RectTransform& rt, const ToScreen& toScreen) {
  Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  for (const Vec3& corner : rt.GetWorldCorners()) {
    const Vec2 p = toScreen(corner);
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  return ui::Rect::MinMax(mn, mx);
}

void DrawTree(Object& o, ui::Canvas& canvas, const ToScreen& toScreen, float alpha, DrawList& out) {
  if (o.removed() || !o.activeInHierarchy()) return;
  for (ui::CanvasGroup* g : o.GetComponents<ui::CanvasGroup>()) {
    // Groups apply in component order. One that ignores its parents replaces the inherited value:
    // with 0.5 inherited and a group alpha of 0.8, the result is 0.8 instead of 0.4.
    if (g->enabled()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
  }
  // Leaves with the whole subtree before a clip is pushed, so pushes and pops stay balanced.
  if (alpha <= 0.002f) return;
  for (const auto& c : o.components()) {
    if (c->removed() || !c->isActiveAndEnabled()) continue;
    engine::Component* component = c.get();
    if (auto* image = dynamic_cast<ui::Image*>(component)) {
      PaintImage(*image, toScreen, alpha, out);
    } else if (auto* text = dynamic_cast<ui::Text*>(component)) {
      PaintText(*text, toScreen, alpha, out);
    } else if (auto* raw = dynamic_cast<ui::RawImage*>(component)) {
      PaintRawImage(*raw, toScreen, alpha, out);
    } else if (auto* figure = dynamic_cast<anim::SkeletonGraphic*>(component)) {
      PaintFigure(*figure, toScreen, alpha, out);
    }
  }
  auto* mask = o.GetComponent<ui::RectMask2D>();
  const bool clip = mask && mask->isActiveAndEnabled();
  // The clip opens after the object's own graphics have been painted, so it applies to the
  // children only.
  if (clip) out.PushClip(ScreenBounds(ui::RectOf(o), toScreen));
  // The loop runs over a local vector, so a change to the child list while painting cannot
  // invalidate it.
  const std::vector<Object*> children = o.children();
  for (Object* child : children) {
    if (IsSeparateTree(*child, canvas)) continue;
    DrawTree(*child, canvas, toScreen, alpha, out);
  }
  if (clip) out.PopClip();
}

void PaintSpriteRenderer(SpriteRenderer& sr, const engine::Camera& camera, DrawList& out) {
  const Vec2 size = sr.worldSize();
  const ToScreen toScreen = [&](Vec3 w) { return camera.WorldToScreen(w); };
  // The box is centred on the object's origin, in world units before the transform is applied.
  const Quad q = QuadOf(sr.object(), {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, toScreen);
  SpritePaint p;
  p.center = q.center;
  p.size = q.size;
  p.rotation = q.rotation;
  p.flipX = sr.flipX;
  // A mirrored transform already flips the picture once, so together with flipY the two cancel
  // out.
  p.flipY = sr.flipY != q.mirrored;
  p.tint = sr.color;
  p.sliced = sr.drawMode == SpriteRenderer::DrawMode::kSliced;
  // Turns screen pixels per world unit into screen pixels per sprite pixel: 200 pixels per unit at
  // 100 sprite pixels per unit gives 2. The lower bound of 1 prevents a division by zero.
  p.unitScale = q.unitScale / std::max(1.0f, sr.pixelsPerUnit);
  if (sr.sprite.empty()) {
    ShapeCmd s;
    s.center = p.center;
    s.size = p.size;
    s.rotation = p.rotation;
    s.fill = p.tint;
    out.Add(std::move(s));
    return;
  }
  PaintSprite(ui::UiSystem::Of(sr.engine()).sprites().Get(sr.sprite), p, out);
}

}  // namespace

RenderSettings& SettingsOf(engine::Engine& engine) { return engine.Extension<RenderSettings>(); }

void DrawCanvasTree(ui::Canvas& canvas, DrawList& out) {
  const ToScreen toScreen = [&canvas](Vec3 w) { return canvas.WorldToScreen(w); };
  Object* parent = canvas.object().parent();
  // Alpha starts from the parent's groups, because DrawTree applies the canvas object's own groups
  // itself. Starting from the canvas would count those twice.
  const float alpha = parent ? ui::GroupStateOf(*parent).alpha : 1.0f;
  DrawTree(canvas.object(), canvas, toScreen, alpha, out);
}

void BuildFrame(engine::Engine& engine, DrawList& out) {
  out.Reset(engine.screenWidth(), engine.screenHeight());
  out.background = SettingsOf(engine).background;
  ui::UiSystem& ui = ui::UiSystem::Of(engine);
  // Must run before anything is collected, since the painters read rects that the layout
  // determines.
  ui.Layout();

  struct Item {
    int rank;
    int order;
    float depth;
    enum Kind { kSprite, kSkeleton, kCanvas } kind;
    engine::Component* component;
  };
  std::vector<Item> items;
  for (SpriteRenderer* sr : engine.FindObjectsOfType<SpriteRenderer>()) {
    if (!sr->isActiveAndEnabled()) continue;
    items.push_back({ui::SortingLayerRank(engine, sr->sortingLayerName), sr->sortingOrder, 10 + sr->object().position().z,
                     Item::kSprite, sr});
  }
  for (anim::SkeletonAnimation* sk : engine.FindObjectsOfType<anim::SkeletonAnimation>()) {
    // SkeletonGraphic is also a SkeletonAnimation, but DrawTree paints it inside its canvas.
    // Without this check it would be drawn twice.
    if (!sk->isActiveAndEnabled() || dynamic_cast<anim::SkeletonGraphic*>(sk)) continue;
    items.push_back({ui::SortingLayerRank(engine, sk->sortingLayer), sk->sortingOrder, 10 + sk->object().position().z,
                     Item::kSkeleton, sk});
  }
  std::vector<ui::Canvas*> overlay;
  for (ui::Canvas* canvas : ui.DrawOrder()) {
    if (canvas->effectiveRenderMode() == ui::RenderMode::kScreenSpaceOverlay) {
      overlay.push_back(canvas);
    } else {
      items.push_back({canvas->sortingLayerRank(), canvas->sortingOrder, canvas->depth(), Item::kCanvas, canvas});
    }
  }
  // Lower layer ranks and orders are drawn first, then greater depths, so nearer items cover
  // farther ones: at equal rank and order, z = 5 has depth 15 and is drawn before z = 0 with depth
  // 10. Full ties keep the collection order of sprites, skeletons, canvases.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.order != b.order) return a.order < b.order;
    return a.depth > b.depth;
  });
  const engine::Camera& camera = engine.camera();
  const ToScreen worldToScreen = [&camera](Vec3 w) { return camera.WorldToScreen(w); };
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::kSprite:
        // These casts are unchecked and rely on `kind` having been set together with the component
        // when the item was collected.
        PaintSpriteRenderer(*static_cast<SpriteRenderer*>(item.component), camera, out);
        break;
      case Item::kSkeleton:
        PaintFigure(*static_cast<anim::SkeletonAnimation*>(item.component), worldToScreen, 1, out);
        break;
      case Item::kCanvas:
        DrawCanvasTree(*static_cast<ui::Canvas*>(item.component), out);
        break;
    }
  }
  // Overlays skip the sort above and keep the order given by DrawOrder.
  for (ui::Canvas* canvas : overlay) DrawCanvasTree(*canvas, out);
}

}  // namespace render
