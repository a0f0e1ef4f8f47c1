/*
 * Keeps the tree of scene objects and derives world placement from it. An object stores only local
 * values; world position, rotation and scale are worked out on demand by walking the parent_
 * links, and the setters convert back through the parent. Siblings live in the parent's children_,
 * or in the engine's roots_ when there is no parent, so a move has to change the list and parent_
 * together. Visibility changes, component registration and removal are handed to the engine.
 */
#include "platform/engine/core/object.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/sibling_list.h"

namespace engine {
namespace {

// Local point -> parent space: scale, then turn about z, then move.
Vec3 ApplyLocal(const Transform& t, Vec3 p) {
  const float r = t.localEuler.z * kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  const float x = p.x * t.localScale.x, y = p.y * t.localScale.y;
  return {c * x - s * y + t.localPosition.x, s * x + c * y + t.localPosition.y, p.z + t.localPosition.z};
}

// Runs the steps of ApplyLocal backwards: move, turn by the negative angle, then divide by the
// scale. With position (10, 0), 90 degrees and scale 2, local (1, 0) maps to (10, 2), and this
// brings (10, 2) back to (1, 0). An axis scaled to zero cannot be undone and yields 0.
Vec3 InverseLocal(const Transform& t, Vec3 p) {
  const float r = -t.localEuler.z * kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  const float x = p.x - t.localPosition.x, y = p.y - t.localPosition.y;
  const float rx = c * x - s * y, ry = s * x + c * y;
  const float sx = t.localScale.x == 0 ? 0 : rx / t.localScale.x;
  const float sy = t.localScale.y == 0 ? 0 : ry / t.localScale.y;
  return {sx, sy, p.z - t.localPosition.z};
}

}  // namespace

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  // A removed object counts as inactive whatever its flags say.
  return !removed_;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active || removed_) return;
  activeSelf_ = active;
  RefreshShown();
}

void Object::RefreshShown() {
  // Hooks may add components or children, or change activation again; every
  // step re-reads the state, so nested changes settle to the final flags.
  for (size_t i = 0; i < components_.size(); ++i) engine_->UpdateShown(components_[i].get());
  // Hooks can change children_ during the walk, so it runs over a copy, and the check below skips
  // children that were removed or moved elsewhere meanwhile.
  std::vector<Object*> children = children_;
  for (Object* child : children) {
    if (!child->removed_ && child->parent_ == this) child->RefreshShown();
  }
}

void Object::AttachComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The owner is set and the component stored before registration, so whatever registration runs
  // can already reach the object and find the component on it.
  raw->object_ = this;
  components_.push_back(std::move(component));
  engine_->RegisterComponent(raw);
}

void Object::SetParent(Object* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this || removed_) return;
  // A loop in the parent links would keep every upward walk here from ending.
  if (parent && parent->IsChildOf(this)) {
    Log::Error(Log::Line("Cannot put \"", name_, "\" under its own child \"", parent->name_, "\""));
    return;
  }
  // These are derived through parent_, so they must be read before the links change.
  const Vec3 worldPos = position();
  const float worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  const bool wasActive = activeInHierarchy();

  EraseSibling(parent_ ? parent_->children_ : engine_->roots_, this);
  parent_ = parent;
  (parent ? parent->children_ : engine_->roots_).push_back(this);
  // Only roots can be persistent, so a new child loses the flag and takes its parent's scene. A
  // move to the root leaves both as they were.
  if (parent) {
    persistent_ = false;
    scene_ = parent->scene_;
  }

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale 6 under a parent of scale 3 becomes local scale 2; a zero parent axis gives 0
    // instead of a division by zero.
    const Vec3 ps = parent ? parent->lossyScale() : Vec3{1, 1, 1};
    transform_.localScale = {ps.x == 0 ? 0 : worldScale.x / ps.x, ps.y == 0 ? 0 : worldScale.y / ps.y,
                             ps.z == 0 ? 0 : worldScale.z / ps.z};
  }
  if (wasActive != activeInHierarchy()) RefreshShown();
}

int Object::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : engine_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Object::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : engine_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // The object is taken out first, so the index counts positions among the others: index 1 for A
  // in A, B, C gives B, A, C.
  list.erase(it);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

// The huge index is clamped to the list's size, which means the end.
void Object::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Object::SetAsFirstSibling() { SetSiblingIndex(0); }

Object* Object::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Object* child : children_) {
    // Siblings may share a name, so a match whose subtree lacks the rest of the path does not end
    // the search; the next sibling of that name is tried.
    if (child->removed_ || child->name_ != head) continue;
    if (slash == std::string_view::npos) return child;
    if (Object* found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

std::string Object::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// An object counts as its own child here, and a null ancestor gives false.
bool Object::IsChildOf(const Object* ancestor) const {
  for (const Object* o = this; o; o = o->parent_) {
    if (o == ancestor) return true;
  }
  return false;
}

Vec3 Object::TransformPoint(Vec3 local) const {
  Vec3 p = local;
  // Each step turns a point in one object's space into its parent's, so after the root it is in
  // world space.
  for (const Object* o = this; o; o = o->parent_) p = ApplyLocal(o->transform_, p);
  return p;
}

Vec3 Object::InverseTransformPoint(Vec3 world) const {
  // Undo the parents from the root down, then this object's own transform.
  std::vector<const Object*> chain;
  for (const Object* o = this; o; o = o->parent_) chain.push_back(o);
  Vec3 p = world;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = InverseLocal((*it)->transform_, p);
  return p;
}

Vec3 Object::position() const {
  // localPosition is already in the parent's space, so the object's own rotation and scale must
  // not be applied to it.
  return parent_ ? parent_->TransformPoint(transform_.localPosition) : transform_.localPosition;
}

void Object::SetPosition(Vec3 world) {
  transform_.localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

float Object::rotation() const {
  float r = 0;
  // The sum is not wrapped: 270 under 180 reads 450.
  for (const Object* o = this; o; o = o->parent_) r += o->transform_.localEuler.z;
  return r;
}

void Object::SetRotation(float worldDegrees) {
  transform_.localEuler.z = worldDegrees - (parent_ ? parent_->rotation() : 0.0f);
}

Vec3 Object::lossyScale() const {
  Vec3 s{1, 1, 1};
  for (const Object* o = this; o; o = o->parent_) {
    s = {s.x * o->transform_.localScale.x, s.y * o->transform_.localScale.y, s.z * o->transform_.localScale.z};
  }
  return s;
}

void Object::Destroy() {
  // Marking covers the whole subtree but only the top object is queued, so a later Destroy on a
  // marked child stops here.
  if (destroying_ || removed_) return;
  // Mark the subtree now so nothing in it gets another OnFrame this frame.
  std::vector<Object*> stack{this};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->destroying_ = true;
    for (auto& c : o->components_) c->destroying_ = true;
    for (Object* child : o->children_) stack.push_back(child);
  }
  engine_->QueueDestroy(this);
}

void Object::DestroyNow() {
  // Only removed_ is tested, so an object already waiting after Destroy can still be removed at
  // once.
  if (removed_) return;
  engine_->RemoveObjectNow(this);
}

void Object::DontDestroyOnLoad() {
  if (parent_) {
    Log::Warning(Log::Line("DontDestroyOnLoad only works for root objects; \"", Path(), "\" has a parent"));
    return;
  }
  persistent_ = true;
  scene_.clear();
}

}  // namespace engine
