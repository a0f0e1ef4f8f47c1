/*
 * Moves a content rectangle within a view for drags, wheel steps and direct calls, and builds on
 * that a list that keeps objects just for rows near the view. Position changes go through
 * SetContentPosition, which applies the axis locks, calls OnContentMoved and then tells listeners.
 * OnFrame supplies what happens between events: spring back, glide, and measuring the speed of a
 * drag. The list uses the moved hook to mark itself stale, and LayoutPrepare later reloads sizes
 * or swaps cells. Sizes and starts must be current before cells are chosen, so a reload comes
 * before an update.
 */
#include "platform/ui/scroll.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace ui {
namespace {

// How far an over-stretched view follows the finger: less the further it goes.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result grows with `over` but stays below viewSize. With over 100 and a view of 400, 1 - 1
  // / 1.1375 is about 0.121, which gives about 48.
  return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when the caller passes a time of 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x). It stays between 0 and 1 for any positive step, so a long frame cannot
  // make the spring blow up.
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // True when the step reached or passed the target from either side. Snapping there and dropping
  // the speed prevents oscillation.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = 0;
  }
  return output;
}

}  // namespace

// ---- ScrollRect ----

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

Rect ScrollRect::ContentBounds() const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return {};
  // Starting from inverted extremes lets the first corner set both ends. Corners go through world
  // space, so the content's scale and rotation count, and the result is the box around them.
  Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 mx{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const Vec3& corner : c->GetWorldCorners()) {
    const Vec3 p = v->object().InverseTransformPoint(corner);
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  return Rect::MinMax(mn, mx);
}

// The bounds are shifted by `delta` first, so callers can test a move before making it. For a view
// spanning y 0 to 100 and content spanning -200 to 100, a delta of -20 leaves the top at 80 and
// returns +20.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset{0, 0};
  if (movementType == MovementType::kUnrestricted) return offset;
  RectTransform* v = viewRect();
  if (!v || !content) return offset;
  const Rect view = v->rect();
  Rect b = ContentBounds();
  b.x += delta.x;
  b.y += delta.y;
  if (horizontal) {
    // Content longer than the view can leave a gap at one end only, so the branches below need not
    // be combined.
    if (b.width <= view.width) {
      offset.x = view.x - b.x;  // short content rests at the left edge
    } else if (b.x > view.x) {
      offset.x = view.x - b.x;
    } else if (b.xMax() < view.xMax()) {
      offset.x = view.xMax() - b.xMax();
    }
  }
  if (vertical) {
    if (b.height <= view.height) {
      offset.y = view.yMax() - b.yMax();  // short content rests at the top
    } else if (b.y > view.y) {
      offset.y = view.y - b.y;
    } else if (b.yMax() < view.yMax()) {
      offset.y = view.yMax() - b.yMax();
    }
  }
  return offset;
}

Vec2 ScrollRect::ContentPosition() const {
  RectTransform* c = content.get();
  return c ? c->anchoredPosition() : Vec2{0, 0};
}

// A locked axis keeps its present coordinate, and a position that ends up unchanged fires nothing.
// OnContentMoved runs before the listeners, so a list is already marked for refresh when they are
// called.
void ScrollRect::SetContentPosition(Vec2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  const Vec2 current = c->anchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position == current) return;
  c->SetAnchoredPosition(position);
  OnContentMoved();
  onValueChanged.Invoke(normalizedPosition());
}

float ScrollRect::PixelsPerUnit() const {
  RectTransform* v = viewRect();
  Canvas* canvas = object().GetComponentInParent<Canvas>();
  if (!v || !canvas) return 1;
  // Projects a step of one local unit to the screen and measures its length. The result is never
  // 0, because OnDrag divides by it. At 2 pixels per unit, a pointer move of 50 pixels moves the
  // content 25 units.
  const Vec2 a = canvas->WorldToScreen(v->object().TransformPoint({0, 0, 0}));
  const Vec2 b = canvas->WorldToScreen(v->object().TransformPoint({1, 0, 0}));
  const float ppu = (b - a).Length();
  return ppu > 0 ? ppu : 1;
}

Vec2 ScrollRect::normalizedPosition() const {
  RectTransform* v = viewRect();
  if (!v || !content) return {0, 1};
  const Rect view = v->rect();
  const Rect b = ContentBounds();
  // An axis whose content fits keeps these defaults, left and top. With a view 100 high, content
  // 300 high and 50 hidden above, y is 1 - 50 / 200 = 0.75. Nothing is clamped, so an
  // overstretched view reports values outside 0 to 1.
  Vec2 n{0, 1};
  if (b.width > view.width) n.x = (view.x - b.x) / (b.width - view.width);
  if (b.height > view.height) n.y = 1 - (b.yMax() - view.yMax()) / (b.height - view.height);
  return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 target) {
  RectTransform* v = viewRect();
  if (!v || !content) return;
  const Rect view = v->rect();
  const Rect b = ContentBounds();
  // Each move is the gap between the hidden length now and the one wanted. With 50 hidden on the
  // left, a range of 200 and a target of 0.5, x moves by 50 - 100 = -50.
  Vec2 move{0, 0};
  if (b.width > view.width) move.x = (view.x - b.x) - target.x * (b.width - view.width);
  if (b.height > view.height) move.y = (1 - target.y) * (b.height - view.height) - (b.yMax() - view.yMax());
  SetContentPosition(ContentPosition() + move);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

void ScrollRect::Scroll(Vec2 delta) {
  // Without this, leftover glide would add to the wheel step on the next frames.
  StopMovement();
  // A turn towards the top shows what is above, so the content moves down.
  Vec2 position = ContentPosition() - delta * scrollSensitivity;
  // Applies to the elastic mode too, so a wheel step stops at the edge instead of stretching past
  // it. CalculateOffset expects a distance from the current bounds, hence the subtraction.
  if (movementType != MovementType::kUnrestricted) position += CalculateOffset(position - ContentPosition());
  SetContentPosition(position);
}

void ScrollRect::OnPointerDown(const engine::PointerEvent&) { StopMovement(); }

void ScrollRect::OnBeginDrag(const engine::PointerEvent& e) {
  dragging_ = true;
  velocity_ = {0, 0};
  // OnDrag works from these two starting points rather than adding up small moves, so rounding
  // does not build up and the content returns when the finger does.
  dragStartContent_ = ContentPosition();
  dragStartPointer_ = e.position;
}

void ScrollRect::OnDrag(const engine::PointerEvent& e) {
  if (!dragging_) return;
  const Vec2 pointerDelta = (e.position - dragStartPointer_) / PixelsPerUnit();
  Vec2 position = dragStartContent_ + pointerDelta;
  const Vec2 offset = CalculateOffset(position - ContentPosition());
  // The position is first pulled fully back inside, then the elastic mode gives part of the
  // stretch back. Dragging 100 past the left edge of a 400 wide view gives offset -100, and the
  // content ends about 48 past the edge.
  position += offset;
  if (movementType == MovementType::kElastic) {
    const Rect view = viewRect() ? viewRect()->rect() : Rect{};
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
  }
  SetContentPosition(position);
}

// The velocity is left as it is, so OnFrame carries on with a glide or a spring from it.
void ScrollRect::OnEndDrag(const engine::PointerEvent&) { dragging_ = false; }

void ScrollRect::OnHidden() {
  dragging_ = false;
  velocity_ = {0, 0};
  // Without a previous position, the first frame after showing again takes no speed sample across
  // the hidden time.
  hasPrev_ = false;
}

void ScrollRect::OnFrame() {
  if (!content) return;
  const float dt = engine().time().unscaledDeltaTime();
  // The speed sample below divides by dt, so a paused frame has to leave here.
  if (dt <= 0) return;
  // A view scaled to nothing (a popup scaling in from 0) has no geometry to
  // keep the content in: the content stays where it was put.
  if (RectTransform* v = viewRect()) {
    const engine::Vec3 scale = v->object().lossyScale();
    if (std::abs(scale.x) < kMinViewScale || std::abs(scale.y) < kMinViewScale) return;
  }
  const Vec2 offset = CalculateOffset({0, 0});
  if (!dragging_ && (offset != Vec2{0, 0} || velocity_ != Vec2{0, 0})) {
    Vec2 position = ContentPosition();
    // Pointers to both coordinates let one loop treat the axes separately: one can spring back
    // while the other still glides.
    float* pos[2] = {&position.x, &position.y};
    float* vel[2] = {&velocity_.x, &velocity_.y};
    const float off[2] = {offset.x, offset.y};
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::kElastic && off[axis] != 0) {
        float speed = *vel[axis];
        *pos[axis] = SmoothDamp(*pos[axis], *pos[axis] + off[axis], speed, elasticity, dt);
        // Cutting off speeds below 1 unit per second lets the motion end instead of creeping on.
        if (std::abs(speed) < 1) speed = 0;
        *vel[axis] = speed;
      } else if (inertia) {
        *vel[axis] *= std::pow(decelerationRate, dt);
        // The decay is a power of dt, so it does not depend on the frame rate: at a rate of 0.135,
        // a speed of 1000 falls to about 367 after half a second, however that time is split.
        if (std::abs(*vel[axis]) < 1) *vel[axis] = 0;
        *pos[axis] += *vel[axis] * dt;
      } else {
        *vel[axis] = 0;
      }
    }
    // The glide may have carried the content past an edge in this same frame. It is put back
    // before being applied, and only the axis that hit loses its speed.
    if (movementType == MovementType::kClamped) {
      const Vec2 clamp = CalculateOffset(position - ContentPosition());
      position += clamp;
      if (clamp.x != 0) velocity_.x = 0;
      if (clamp.y != 0) velocity_.y = 0;
    }
    SetContentPosition(position);
  }
  // Blends in the latest speed, by about a sixth per frame at 60 frames per second. Holding the
  // finger still therefore fades the speed, and a late release does not throw the content.
  if (dragging_ && inertia && hasPrev_) {
    const Vec2 fresh = (ContentPosition() - prevPosition_) / dt;
    velocity_ = engine::Lerp(velocity_, fresh, std::min(1.0f, dt * 10));
  }
  prevPosition_ = ContentPosition();
  hasPrev_ = true;
}

// ---- ScrollList ----

void ScrollList::OnCreated() {
  RectOf(object());
  if (!viewRect()->object().GetComponent<RectMask2D>()) viewRect()->object().AddComponent<RectMask2D>();
  // Content assigned beforehand is kept. It must exist before SetupContent, which does nothing
  // without it.
  if (!content) {
    engine::Object* container = engine().CreateObject("Container", &viewRect()->object());
    content = RectOf(*container).RefAs<RectTransform>();
  }
  SetupContent();
}

void ScrollList::SetupContent() {
  RectTransform* c = content.get();
  if (!c) return;
  // The list owns its content's shape: as wide as the view (or as tall, for
  // a horizontal list), as long as the rows.
  const Vec2 d = c->sizeDelta();
  // With the pivot at the top, the anchored y equals the distance scrolled, which scrollPosition()
  // relies on. The length is carried over here and set by Reload.
  if (vertical) {
    c->anchorMin = {0, 1};
    c->anchorMax = {1, 1};
    c->pivot = {0.5f, 1};
    c->SetSizeDelta({0, d.y});
  } else {
    c->anchorMin = {0, 0};
    c->anchorMax = {0, 1};
    c->pivot = {0, 0.5f};
    c->SetSizeDelta({d.x, 0});
  }
  c->ApplySubtree();
}

void ScrollList::SetDataSource(ScrollListDataSource* source) {
  source_ = source;
  // A source that is also a component is tracked through a reference, so dataSource() can tell
  // when it is gone. Any other source must stay alive for as long as it is set here.
  auto* component = dynamic_cast<engine::Component*>(source);
  sourceIsComponent_ = component != nullptr;
  sourceLife_ = component ? component->RefAs<engine::Component>() : engine::Ref<engine::Component>();
  reloadPending_ = source != nullptr;
}

ScrollListDataSource* ScrollList::dataSource() const {
  if (sourceIsComponent_ && !sourceLife_.alive()) return nullptr;
  return source_;
}

float ScrollList::ViewLength() const {
  RectTransform* v = viewRect();
  if (!v) return 0;
  const Vec2 s = v->size();
  return vertical ? s.y : s.x;
}

float ScrollList::scrollPosition() const {
  const Vec2 p = ContentPosition();
  // A horizontal list scrolls by moving its content left, so x = -300 means 300 scrolled.
  return vertical ? p.y : -p.x;
}

float ScrollList::scrollSize() const {
  RectTransform* c = content.get();
  if (!c) return 0;
  return std::max(0.0f, (vertical ? c->size().y : c->size().x) - ViewLength());
}

void ScrollList::SetScrollPosition(float position) {
  // scrollSize() is never negative, which std::clamp needs for its bounds to be in order.
  position = std::clamp(position, 0.0f, scrollSize());
  const Vec2 p = ContentPosition();
  SetContentPosition(vertical ? Vec2{p.x, position} : Vec2{-position, p.y});
  // Set here as well because SetContentPosition skips its hook when the position has not changed.
  refreshPending_ = true;
}

float ScrollList::CellStart(int index) const { return starts_[static_cast<size_t>(index)]; }

void ScrollList::ReloadData() {
  // Sizes come first, since the scroll range is worked out from them. Cells are then built at once
  // rather than at the next layout.
  Reload();
  SetScrollPosition(0);
  StopMovement();
  UpdateCells(true);
}

void ScrollList::RefreshActiveCellViews() { UpdateCells(true); }

void ScrollList::Reload() {
  reloadPending_ = false;
  // Active entries refer to rows of the old data, so they go back to the pool before the sizes are
  // replaced.
  for (auto& a : active_) {
    if (engine::Object* cell = a.cell.get()) Recycle(*cell);
  }
  active_.clear();
  sizes_.clear();
  starts_.clear();
  ScrollListDataSource* source = dataSource();
  const int n = source ? std::max(0, source->GetNumberOfCells(*this)) : 0;
  // Spacing goes between rows but not after the last. With padding 10 at both ends, spacing 5 and
  // sizes 50 and 70, the starts are 10 and 65 and the total is 145.
  float at = vertical ? padding.top : padding.left;
  for (int i = 0; i < n; ++i) {
    const float size = std::max(0.0f, source->GetCellViewSize(*this, i));
    sizes_.push_back(size);
    starts_.push_back(at);
    at += size + (i + 1 < n ? spacing : 0);
  }
  at += vertical ? padding.bottom : padding.right;
  SetupContent();
  if (RectTransform* c = content.get()) {
    const Vec2 d = c->sizeDelta();
    c->SetSizeDelta(vertical ? Vec2{d.x, at} : Vec2{at, d.y});
  }
  refreshPending_ = true;
}

void ScrollList::JumpToDataIndex(int dataIndex) {
  // The index must be judged against the new rows. One past the end goes to the last row, and the
  // scroll range may still leave that row below the top.
  if (reloadPending_) Reload();
  const int n = numberOfCells();
  StopMovement();
  if (n == 0 || dataIndex < 0) {
    SetScrollPosition(0);
  } else {
    SetScrollPosition(CellStart(std::min(dataIndex, n - 1)));
  }
  UpdateCells(false);
}

int ScrollList::firstVisibleIndex() const {
  const float s = scrollPosition();
  const float view = ViewLength();
  for (int i = 0, n = numberOfCells(); i < n; ++i) {
    const float start = starts_[static_cast<size_t>(i)], end = start + sizes_[static_cast<size_t>(i)];
    // Rows that only touch an edge do not count: with rows at 0 to 50 and 50 to 100 and a scroll
    // of 50, the answer is 1. The lookAhead margin is ignored.
    if (start >= s + view) break;
    if (end > s) return i;
  }
  return -1;
}

int ScrollList::lastVisibleIndex() const {
  const float s = scrollPosition();
  const float end = s + ViewLength();
  int last = -1;
  for (int i = firstVisibleIndex(); i >= 0 && i < numberOfCells() && starts_[static_cast<size_t>(i)] < end; ++i) last = i;
  return last;
}

void ScrollList::Recycle(engine::Object& cell) {
  cell.SetActive(false);
  auto* info = cell.GetComponent<ScrollListCell>();
  const int index = info ? info->dataIndex : -1;
  // The cell still carries its old index here, and it joins the pool only afterwards, so the
  // callback cannot be handed the same cell again.
  if (cellViewVisibilityChanged) cellViewVisibilityChanged(cell, index, false);
  pool_.push_back(cell.ref());
}

engine::Object* ScrollList::GetCellView(std::string_view kind,
                                        const std::function<engine::Object*(engine::Object& parent)>& make) {
  // Pooled cells may have been destroyed meanwhile; dropping them first lets the loop use each
  // pointer unchecked. A reused cell comes back inactive with its old row's contents, so the data
  // source must refill it.
  std::erase_if(pool_, [](const engine::ObjectRef& r) { return !r.alive(); });
  for (auto it = pool_.begin(); it != pool_.end(); ++it) {
    engine::Object* cell = it->get();
    auto* info = cell->GetComponent<ScrollListCell>();
    if (info && info->kind == kind) {
      pool_.erase(it);
      return cell;
    }
  }
  RectTransform* c = content.get();
  if (!c || !make) return nullptr;
  engine::Object* cell = make(c->object());
  if (!cell) return nullptr;
  if (cell->parent() != &c->object()) cell->SetParent(&c->object());
  auto* info = cell->GetComponent<ScrollListCell>();
  if (!info) info = cell->AddComponent<ScrollListCell>();
  info->kind = std::string(kind);
  return cell;
}

engine::Object* ScrollList::GetCellView(std::string_view templatePath) {
  const std::string path(templatePath);
  // The path doubles as the pool kind, so cells made from one template are reused only for that
  // template.
  return GetCellView(templatePath, [this, path](engine::Object& parent) {
    return engine().resources().Instantiate(path, &parent);
  });
}

std::vector<engine::Object*> ScrollList::ActiveCells() const {
  std::vector<engine::Object*> out;
  for (const auto& a : active_) {
    if (engine::Object* cell = a.cell.get()) out.push_back(cell);
  }
  return out;
}

int ScrollList::pooledCellCount() const {
  int n = 0;
  for (const auto& r : pool_) n += r.alive() ? 1 : 0;
  return n;
}

void ScrollList::LayoutPrepare() {
  if (reloadPending_) {
    Reload();
    // Keeps the place after a reload but clamps it to the new length: a scroll of 2000 becomes 600
    // if only 600 is left.
    SetScrollPosition(scrollPosition());
  }
  if (refreshPending_) UpdateCells(false);
}

void ScrollList::UpdateCells(bool rebuild) {
  // Cleared first, so a refresh requested by the callbacks below stays pending for the next
  // layout.
  refreshPending_ = false;
  RectTransform* c = content.get();
  ScrollListDataSource* source = dataSource();
  if (!c) return;
  if (rebuild || !source) {
    for (auto& a : active_) {
      if (engine::Object* cell = a.cell.get()) Recycle(*cell);
    }
    active_.clear();
  }
  if (!source) return;
  const int n = numberOfCells();
  const float s = scrollPosition();
  const float lo = s - lookAhead, hi = s + ViewLength() + lookAhead;
  // Rows overlapping [lo, hi]; starts_ is sorted, so bisect for the first.
  int first = static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), lo) - starts_.begin()) - 1;
  // The bisect steps back to the last row starting at or before lo, or -1 above the first. For
  // starts 0, 100, 200, sizes of 90 and lo 195 it finds row 1, which ends at 190, so the loop
  // below moves on to row 2.
  first = std::max(0, first);
  while (first < n && starts_[static_cast<size_t>(first)] + sizes_[static_cast<size_t>(first)] <= lo) ++first;
  int last = first - 1;
  while (last + 1 < n && starts_[static_cast<size_t>(last + 1)] < hi) ++last;

  // Rows still in range keep their cells untouched. The others are recycled before new cells are
  // requested, so they can be reused in this same pass.
  std::vector<Active> keep;
  for (auto& a : active_) {
    engine::Object* cell = a.cell.get();
    if (!cell) continue;
    if (a.index < first || a.index > last || a.index >= n) {
      Recycle(*cell);
    } else {
      keep.push_back(a);
    }
  }
  active_ = std::move(keep);

  const float padA = vertical ? padding.left : padding.bottom;
  const float padB = vertical ? padding.right : padding.top;
  for (int i = first; i <= last; ++i) {
    const bool have = std::any_of(active_.begin(), active_.end(), [&](const Active& a) { return a.index == i; });
    if (have) continue;
    engine::Object* cell = source->GetCellView(*this, i, i);
    // The row stays empty and is asked for again at the next update.
    if (!cell) continue;
    if (cell->parent() != &c->object()) cell->SetParent(&c->object());
    auto* info = cell->GetComponent<ScrollListCell>();
    if (!info) info = cell->AddComponent<ScrollListCell>();
    info->dataIndex = i;
    info->cellIndex = i;
    RectTransform& rt = RectOf(*cell);
    const float size = sizes_[static_cast<size_t>(i)];
    const float start = starts_[static_cast<size_t>(i)];
    if (vertical) {
      rt.anchorMin = {0, 1};
      rt.anchorMax = {1, 1};
      rt.pivot = {0.5f, 1};
      // Anchors span the view's width, so padding becomes a negative size plus a shift. With 10
      // left, 30 right and a width of 400, the cell is 360 wide, shifted by -10, and covers 10 to
      // 370.
      rt.SetSizeDelta({-(padA + padB), size});
      rt.SetAnchoredPosition({(padA - padB) * 0.5f, -start});
    } else {
      rt.anchorMin = {0, 0};
      rt.anchorMax = {0, 1};
      rt.pivot = {0, 0.5f};
      rt.SetSizeDelta({size, -(padA + padB)});
      rt.SetAnchoredPosition({start, (padA - padB) * 0.5f});
    }
    rt.ApplySubtree();
    cell->SetActive(true);
    active_.push_back({i, cell->ref()});
    if (cellViewVisibilityChanged) cellViewVisibilityChanged(*cell, i, true);
  }
  // New rows were appended after the kept ones, so scrolling back leaves them out of order;
  // ActiveCells() promises row order.
  std::sort(active_.begin(), active_.end(), [](const Active& a, const Active& b) { return a.index < b.index; });
}

}  // namespace ui
