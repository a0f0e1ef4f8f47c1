/*
 * Runs the UI of one engine: it lays out the canvas trees, orders canvases for drawing, finds the
 * object under a screen point and passes queued text and scrolls on. Layout is the centre of it,
 * as the late hook, HitTest and ScreenPointOf all go through it before they use any rectangle. Hit
 * testing walks DrawOrder and the object trees backwards, so the two orders have to change
 * together. Scrolls wait in a queue until a layout pass has ended, because finding their target
 * needs a hit test, which itself starts a layout.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll.h"
#include "platform/ui/text_measure.h"

namespace ui {
namespace {

bool DrawsOnItsOwn(Canvas& c) { return c.isRootCanvas() || c.overrideSorting; }

// A nested canvas with its own sorting is drawn and hit-tested as its own tree.
bool IsSeparateTree(engine::Object& o, const Canvas& current) {
  // The current canvas is excluded by address, so it never counts as separate from itself. A
  // nested canvas without overrideSorting stays part of the tree around it.
  auto* c = o.GetComponent<Canvas>();
  return c && c != &current && c->isActiveAndEnabled() && c->overrideSorting;
}

bool IsGraphicHit(engine::Object& o, Vec3 world) {
  // An object can carry several graphics; one active raycast target containing the point is
  // enough.
  for (Graphic* g : o.GetComponents<Graphic>()) {
    if (!g->isActiveAndEnabled() || !g->raycastTarget) continue;
    if (g->rectTransform().ContainsWorld(world)) return true;
  }
  return false;
}

bool HasRaycaster(Canvas& c) {
  for (auto* r : c.object().GetComponents<GraphicRaycaster>()) {
    if (r->isActiveAndEnabled()) return true;
  }
  return false;
}

// Reverse draw order: later siblings first, children before their parent.
engine::Object* HitTree(engine::Object& o, Canvas& canvas, Vec3 world, bool blocks) {
  if (!o.activeInHierarchy() || o.removed() || o.destroying()) return nullptr;
  for (CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    // A group that ignores its parents replaces the inherited answer; otherwise a single false on
    // the way down wins. With false above and true here, the result is true only if
    // ignoreParentGroups is set.
    blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
  }
  auto* mask = o.GetComponent<RectMask2D>();
  // The mask cuts off the children only. The object's own graphics are still tested below, even
  // when the point is outside.
  const bool inside = !(mask && mask->enabled()) || RectOf(o).ContainsWorld(world);
  if (inside) {
    const auto& children = o.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (IsSeparateTree(**it, canvas)) continue;
      if (engine::Object* hit = HitTree(**it, canvas, world, blocks)) return hit;
    }
  }
  // A non-blocking object does not end the search early, since a descendant whose group ignores
  // its parents may have been hit above.
  if (blocks && IsGraphicHit(o, world)) return &o;
  return nullptr;
}

}  // namespace

UiSystem::UiSystem(engine::Engine& engine)
    : engine_(engine), measurer_(std::make_shared<BuiltinTextMeasurer>()) {
  // The callbacks hold a bare this, so the system has to stay alive for as long as the engine can
  // call them.
  engine_.AddLateHook([this] { Layout(); });
  engine_.input().AddHitTester([this](Vec2 screen) { return HitTest(screen); });
  engine_.input().AddLocator([this](engine::Object* o) { return ScreenPointOf(o); });
}

UiSystem::~UiSystem() = default;

UiSystem& UiSystem::Of(engine::Engine& engine) { return engine.Extension<UiSystem>(); }

void UiSystem::SetTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
  // A null measurer brings back the built-in one, so measurer() can dereference without a check.
  measurer_ = measurer ? std::move(measurer) : std::make_shared<BuiltinTextMeasurer>();
}

SpriteCatalogue& UiSystem::sprites() {
  if (!sprites_) ReloadSprites();
  return *sprites_;
}

void UiSystem::ReloadSprites() {
  // The new catalogue is stored before loading, so after a missing or broken resource sprites()
  // returns this one and does not retry on every call. The old catalogue is destroyed here, which
  // ends any reference taken from sprites() earlier.
  sprites_ = std::make_unique<SpriteCatalogue>();
  sprites_->SetMissHandler([&engine = engine_](std::string_view name) {
    engine::MissingNames::Of(engine).Report(engine::NameKind::kSprite, name);
  });
  const std::string* text = engine_.resources().LoadText("sprites");
  if (!text) {
    engine::Log::Warning("No \"sprites\" resource; every named sprite draws as a placeholder");
    return;
  }
  std::string error;
  if (!sprites_->LoadJson(*text, &error)) engine::Log::Error(engine::Log::Line("sprites: ", error));
}

Rect UiSystem::safeArea() const {
  if (safeArea_) return *safeArea_;
  // Read from the engine on each call, so without a set area the result follows changes of the
  // screen size.
  return {0, 0, static_cast<float>(engine_.screenWidth()), static_cast<float>(engine_.screenHeight())};
}

std::string UiSystem::TakeTextInput() {
  std::string out;
  // The swap hands the text over and leaves the queue empty, so typed text is delivered once.
  out.swap(pendingText_);
  return out;
}

void UiSystem::SetFocus(InputField* field) {
  InputField* old = focused_.get();
  // The new focus is stored before the old field is deactivated, so focused() already gives the
  // new field while DeactivateInputField runs.
  focused_ = field ? field->RefAs<InputField>() : engine::Ref<InputField>();
  if (old && old != field && old->isFocused()) old->DeactivateInputField();
}

void UiSystem::QueueScroll(Vec2 screen, Vec2 delta) { scrolls_.push_back({screen, delta}); }

void UiSystem::AddCanvas(Canvas& canvas) { canvases_.push_back(canvas.RefAs<Canvas>()); }

void UiSystem::RemoveCanvas(Canvas& canvas) {
  // Dead references are swept out along with the given canvas.
  std::erase_if(canvases_, [&](const engine::Ref<Canvas>& c) { return !c.alive() || c == &canvas; });
}

std::vector<Canvas*> UiSystem::canvases() const {
  // The result is a separate list, so adding or removing canvases during a loop over it does not
  // disturb the iteration.
  std::vector<Canvas*> out;
  out.reserve(canvases_.size());
  for (const auto& c : canvases_) {
    Canvas* canvas = c.get();
    if (canvas && !canvas->removed() && !canvas->object().destroying()) out.push_back(canvas);
  }
  return out;
}

void UiSystem::ApplyScrolls() {
  std::vector<Scroll> scrolls;
  // The queue is emptied first because HitTest calls Layout, and Layout calls back here while
  // scrolls_ holds anything. Without the swap the two would call each other without end.
  scrolls.swap(scrolls_);
  for (const Scroll& s : scrolls) {
    // The scroll goes to the nearest active ScrollRect at or above the hit object, so an inner
    // view takes it before an outer one. With none on the way up it is dropped.
    for (engine::Object* o = HitTest(s.screen); o; o = o->parent()) {
      if (auto* view = o->GetComponent<ScrollRect>(); view && view->isActiveAndEnabled()) {
        view->Scroll(s.delta);
        break;
      }
    }
  }
}

void UiSystem::Layout() {
  if (inLayout_) return;  // a widget asked for a hit test while being laid out
  inLayout_ = true;
  for (Canvas* canvas : canvases()) {
    // Only roots start a pass; nested canvases, overriding ones included, are laid out inside
    // their root's tree.
    if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) LayoutCanvas(*canvas);
  }
  inLayout_ = false;
  if (!scrolls_.empty()) ApplyScrolls();
}

void UiSystem::LayoutCanvas(Canvas& canvas) {
  canvas.UpdateRoot();
  // Nodes are gathered once, parents before children, and the three passes below share the list.
  // An object created during a pass is not in it until the next layout.
  struct Node {
    engine::Object* object;
    std::vector<LayoutParticipant*> parts;
  };
  std::vector<Node> nodes;
  std::vector<engine::Object*> stack{&canvas.object()};
  while (!stack.empty()) {
    engine::Object* o = stack.back();
    stack.pop_back();
    if (o->removed() || o->destroying() || !o->activeInHierarchy()) continue;
    Node node{o, {}};
    for (const auto& c : o->components()) {
      if (c->removed() || !c->isActiveAndEnabled()) continue;
      if (auto* p = dynamic_cast<LayoutParticipant*>(c.get())) node.parts.push_back(p);
    }
    nodes.push_back(std::move(node));
    const auto& children = o->children();
    // Pushed in reverse so that the first child is popped first: a root with children A and B,
    // where A has child A1, gives root, A, A1, B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }

  const float screenW = static_cast<float>(engine_.screenWidth());
  const float screenH = static_cast<float>(engine_.screenHeight());
  const Rect safe = safeArea();
  for (Node& node : nodes) {
    if (auto* area = node.object->GetComponent<SafeArea>(); area && area->isActiveAndEnabled() && screenW > 0 && screenH > 0) {
      RectTransform& rt = RectOf(*node.object);
      // Anchors are fractions of the screen. With all four sides on, a safe area from y = 100 to y
      // = 1900 on a screen 2000 high gives 0.05 and 0.95; a side switched off keeps 0 or 1.
      const Vec2 mn{area->left ? safe.x / screenW : 0, area->bottom ? safe.y / screenH : 0};
      const Vec2 mx{area->right ? safe.xMax() / screenW : 1, area->top ? safe.yMax() / screenH : 1};
      if (!(rt.anchorMin == mn) || !(rt.anchorMax == mx) || !(rt.sizeDelta() == Vec2{0, 0})) {
        rt.SetAnchors(mn, mx);
        rt.SetSizeDelta({0, 0});
        rt.SetAnchoredPosition({0, 0});
      }
    }
    for (LayoutParticipant* p : node.parts) p->LayoutPrepare();
  }
  // Backwards means children before parents (B, A1, A, root), so a parent can size itself from
  // finished children.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    // Checked again, as an earlier step may have switched the object off.
    if (!it->object->activeInHierarchy()) continue;
    for (LayoutParticipant* p : it->parts) p->LayoutSize();
  }
  // Forwards again: a parent arranges its children before their own turn comes, and Apply then
  // writes out the rectangle that resulted.
  for (Node& node : nodes) {
    if (node.object->removed() || !node.object->activeInHierarchy()) continue;
    for (LayoutParticipant* p : node.parts) p->LayoutArrange();
    if (auto* rt = node.object->GetComponent<RectTransform>()) rt->Apply();
  }
}

std::vector<Canvas*> UiSystem::DrawOrder() {
  std::vector<Canvas*> world, overlay;
  for (Canvas* c : canvases()) {
    if (!c->isActiveAndEnabled() || !DrawsOnItsOwn(*c)) continue;
    (c->effectiveRenderMode() == RenderMode::kScreenSpaceOverlay ? overlay : world).push_back(c);
  }
  const auto bySorting = [](Canvas* a, Canvas* b) {
    // Layer rank decides first, then sortingOrder, then depth. Full ties keep the order of
    // creation, because the sort is stable and canvases() lists them that way.
    if (a->sortingLayerRank() != b->sortingLayerRank()) return a->sortingLayerRank() < b->sortingLayerRank();
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->depth() > b->depth();  // farther first
  };
  std::stable_sort(world.begin(), world.end(), bySorting);
  std::stable_sort(overlay.begin(), overlay.end(), bySorting);
  world.insert(world.end(), overlay.begin(), overlay.end());
  return world;
}

engine::Object* UiSystem::HitTest(Vec2 screen) {
  // When called from within a layout this returns at once, and the test uses the rectangles as
  // they are so far.
  Layout();
  std::vector<Canvas*> order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Canvas& canvas = **it;
    // Without an active raycaster the whole tree lets the point through to the canvases behind it.
    if (!HasRaycaster(canvas)) continue;
    // A nested canvas starts with the groups above it.
    const bool blocks = canvas.object().parent() ? GroupStateOf(*canvas.object().parent()).blocksRaycasts : true;
    const Vec3 world = canvas.ScreenToWorld(screen);
    if (engine::Object* hit = HitTree(canvas.object(), canvas, world, blocks)) return hit;
  }
  return nullptr;
}

std::optional<Vec2> UiSystem::ScreenPointOf(engine::Object* object) {
  if (!object || object->removed()) return std::nullopt;
  auto* rt = object->GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  Canvas* canvas = object->GetComponentInParent<Canvas>();
  if (!canvas) return std::nullopt;
  // Comes after the lookups, so an object without a rectangle or canvas costs no layout pass.
  Layout();
  return canvas->WorldToScreen(rt->WorldPointAt({0.5f, 0.5f}));
}

}  // namespace ui
