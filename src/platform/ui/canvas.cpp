/*
 * Places canvases on the screen and converts points between screen pixels, world space and a UI
 * object's own space. A nested canvas defers to its root for render mode, scale and depth, so
 * those questions first walk up the parents. UpdateRoot gives a root canvas its position, scale
 * and size, using the factor from CanvasScaler, and the conversions rely on that placement. The
 * group state is also gathered by walking up from an object.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/engine/scene/camera.h"
#include "platform/engine/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace ui {

namespace {

// Ranks handed out to other layer names, kept per engine. The transparent comparison lets a
// string_view be looked up without building a string.
struct OtherLayers {
  std::map<std::string, int, std::less<>> ranks;
};

}  // namespace

int SortingLayerRank(engine::Engine& engine, std::string_view name) {
  if (name == "Default" || name.empty()) return 0;
  if (name == "Popup") return 1;
  if (name == "FX") return 2;
  if (name == "FXUI") return 3;
  auto& others = engine.Extension<OtherLayers>().ranks;
  auto it = others.find(name);
  if (it != others.end()) return it->second;
  // The first unknown name gets 4, the next 5. Entries are not erased here, so a rank stays unique
  // and fixed once given.
  const int rank = 4 + static_cast<int>(others.size());
  others.emplace(std::string(name), rank);
  return rank;
}

void Canvas::OnCreated() {
  UiSystem::Of(engine()).AddCanvas(*this);
  RectOf(object());
  if (!GetComponent<GraphicRaycaster>()) object().AddComponent<GraphicRaycaster>();
  // Sizes a root right away, so children built in the same frame find a usable rectangle before
  // the next layout pass.
  if (isRootCanvas()) UpdateRoot();
}

void Canvas::OnRemoved() { UiSystem::Of(engine()).RemoveCanvas(*this); }

bool Canvas::isRootCanvas() const {
  engine::Object* parent = object().parent();
  // The search starts at the parent, since from its own object a canvas would find itself.
  return !parent || !parent->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (engine::Object* o = object().parent(); o; o = o->parent()) {
    // Doesn't stop at the first hit: the last canvas found on the way up is the topmost one.
    if (auto* c = o->GetComponent<Canvas>()) root = c;
  }
  return root;
}

Canvas* Canvas::sortingCanvas() {
  for (engine::Object* o = &object(); o; o = o->parent()) {
    auto* c = o->GetComponent<Canvas>();
    if (!c) continue;
    if (c->overrideSorting || c->isRootCanvas()) return c;
  }
  return this;
}

RenderMode Canvas::effectiveRenderMode() { return rootCanvas()->renderMode; }

float Canvas::scaleFactor() {
  // Only the root's scaler counts; one on a nested canvas has no effect here.
  Canvas* root = rootCanvas();
  if (auto* scaler = root->GetComponent<CanvasScaler>()) {
    return scaler->ScaleFor(engine().screenWidth(), engine().screenHeight());
  }
  return 1;
}

Vec2 Canvas::WorldToScreen(Vec3 world) {
  // An overlay canvas is laid out with one world unit per screen pixel, so x and y pass straight
  // through and no camera is involved.
  if (effectiveRenderMode() == RenderMode::kScreenSpaceOverlay) return {world.x, world.y};
  return engine().camera().WorldToScreen(world);
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) {
  if (effectiveRenderMode() == RenderMode::kScreenSpaceOverlay) return {screen.x, screen.y, 0};
  return engine().camera().ScreenToWorld(screen);
}

float Canvas::depth() {
  Canvas* root = rootCanvas();
  switch (root->renderMode) {
    case RenderMode::kScreenSpaceOverlay:
      return 0;
    case RenderMode::kScreenSpaceCamera:
      return root->planeDistance;
    case RenderMode::kWorldSpace:
      // At z = 0 the canvas is 10 away, level with a sprite at z = 0; at z = -5 it is 5 away and
      // sorts nearer.
      return 10 + root->object().position().z;
  }
  return 0;
}

void Canvas::UpdateRoot() {
  if (!isRootCanvas()) return;
  RectTransform& rt = RectOf(object());
  // A world-space canvas keeps the place and size its owner gave it, so the rectangle is released
  // from canvas control.
  if (renderMode == RenderMode::kWorldSpace) {
    rt.drivenByCanvas = false;
    return;
  }
  const float w = static_cast<float>(engine().screenWidth());
  const float h = static_cast<float>(engine().screenHeight());
  const float s = scaleFactor();
  rt.drivenByCanvas = true;
  rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
  rt.pivot = {0.5f, 0.5f};
  if (renderMode == RenderMode::kScreenSpaceOverlay) {
    object().SetLocalPosition({w * 0.5f, h * 0.5f, 0});
    object().SetLocalScale({s, s, 1});
  } else {
    const engine::Camera& camera = engine().camera();
    // Converts pixels to world units. At 100 pixels per unit, a 1440 pixel wide screen spans 14.4
    // units.
    const float unitsPerPixel = 1.0f / camera.pixelsPerUnit();
    object().SetLocalPosition({camera.position.x, camera.position.y, object().localPosition().z});
    object().SetLocalScale({s * unitsPerPixel, s * unitsPerPixel, 1});
  }
  object().SetLocalRotation(0);
  // The size is in canvas units, so the scale is divided out. A 1440x2560 screen at scale 1.333
  // gives 1080x1920, which the local scale brings back to the full screen.
  rt.SetSizeDelta({w / s, h / s});
  rt.Apply();
}

// Falls back to 1 for a scale, reference or screen size that isn't positive, which matters because
// UpdateRoot divides by the result.
float CanvasScaler::ScaleFor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::kConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
  // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1.
  const float logW = std::log2(screenWidth / referenceResolution.x);
  const float logH = std::log2(screenHeight / referenceResolution.y);
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Match 0 gives the plain width ratio and 1 the height ratio. For a 2160x1920 screen at 0.5, the
  // logs are 1 and 0, the blend is 0.5 and the scale about 1.41.
  return std::exp2(engine::Lerp(logW, logH, m));
}

void SafeArea::OnCreated() { RectOf(object()); }

std::optional<Vec2> ScreenToLocalPoint(const RectTransform& rect, Vec2 screen) {
  Canvas* canvas = rect.object().GetComponentInParent<Canvas>();
  if (!canvas) return std::nullopt;
  const Vec3 local = rect.object().InverseTransformPoint(canvas->ScreenToWorld(screen));
  return Vec2{local.x, local.y};
}

std::optional<Vec2> LocalToScreenPoint(const RectTransform& rect, Vec2 local) {
  Canvas* canvas = rect.object().GetComponentInParent<Canvas>();
  if (!canvas) return std::nullopt;
  return canvas->WorldToScreen(rect.object().TransformPoint({local.x, local.y, 0}));
}

GroupState GroupStateOf(const engine::Object& object) {
  GroupState state;
  bool stopAlpha = false, stopFlags = false;
  for (const engine::Object* o = &object; o; o = o->parent()) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      // A disabled group is skipped entirely, including its ignoreParentGroups.
      if (!g->enabled()) continue;
      if (!stopAlpha) state.alpha *= g->alpha;
      if (!stopFlags) {
        state.interactable = state.interactable && g->interactable;
        state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
      }
      // Checked after the group's own values are applied, so it shuts out only the groups that
      // come later. Alpha 0.5 under a parent of 0.4 gives 0.2, or 0.5 when the lower group ignores
      // its parents.
      if (g->ignoreParentGroups) stopAlpha = stopFlags = true;
    }
    if (stopAlpha && stopFlags) break;
  }
  return state;
}

}  // namespace ui
