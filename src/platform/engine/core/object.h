#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"

namespace engine {

class Engine;

// Local placement of an object relative to its parent. World values are
// derived through the parents (2D: scale, then rotation about z, then move).
struct Transform {
  Vec3 localPosition;
  Vec3 localEuler;  // degrees; only z turns the drawing, x and y are kept for readers
  Vec3 localScale{1, 1, 1};
};

// A scene object: a name, an active flag, a place in the hierarchy, a
// transform and its components. Created through Engine::CreateObject (or a
// template), destroyed with Destroy() at the end of the frame.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  Engine& engine() const { return *engine_; }
  // Unique in the process and never reused; the id its handles compare by.
  uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  ObjectRef ref() { return ObjectRef(this, life_); }
  // The template path it was made from ("" when made by hand); pools key on it.
  const std::string& templatePath() const { return templatePath_; }

  // Active flags. activeInHierarchy is true only when this and every parent is active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // Hierarchy.
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  // Re-parents (nullptr: to the scene root). With worldPositionStays the world
  // position, rotation and scale are kept; otherwise the local ones are.
  void SetParent(Object* parent, bool worldPositionStays = false);
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // A descendant by name ("Panel") or slash path ("Panel/Title"), or nullptr.
  Object* Find(std::string_view path) const;
  // The path from the root, names joined with '/'.
  std::string Path() const;
  bool IsChildOf(const Object* ancestor) const;

  // Transform.
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Vec3 localPosition() const { return transform_.localPosition; }
  void SetLocalPosition(Vec3 p) { transform_.localPosition = p; }
  Vec3 localScale() const { return transform_.localScale; }
  void SetLocalScale(Vec3 s) { transform_.localScale = s; }
  void SetLocalScale(float s) { transform_.localScale = {s, s, s}; }
  float localRotation() const { return transform_.localEuler.z; }
  void SetLocalRotation(float degrees) { transform_.localEuler.z = degrees; }
  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;
  // World point of a local one, and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Components.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  // Adds a component and lets `init` set its designer values before any hook runs.
  template <typename T, typename Init>
    requires std::is_invocable_v<Init, T&>
  T* AddComponentWith(Init&& init);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Removes this object, its children and their components at the end of the frame.
  void Destroy();
  // Runs the removal now (hooks included); the memory is freed at the end of
  // the frame, so pointers held during this frame stay valid to test removed().
  void DestroyNow();
  bool destroying() const { return destroying_; }
  bool removed() const { return removed_; }

  // Keeps this root object across scene loads. Ignored (with a warning) on a child.
  void DontDestroyOnLoad();
  bool persistent() const { return persistent_; }

  // The scene this object was created in ("" for persistent ones).
  const std::string& scene() const { return scene_; }

 private:
  friend class Engine;
  friend class Resources;
  Object(Engine& engine, std::string name);
  void AttachComponent(std::unique_ptr<Component> component);
  void RefreshShown();
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  Engine* engine_;
  std::string name_;
  std::string templatePath_;
  std::string scene_;
  LifeToken life_ = MakeLifeToken();
  uint64_t id_ = life_->id;  // kept when the token is reset at removal
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool removed_ = false;
  bool persistent_ = false;
  size_t slot_ = 0;  // index in the engine's object list
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ----

template <typename T, typename... Args>
T* Object::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

template <typename T, typename Init>
  requires std::is_invocable_v<Init, T&>
T* Object::AddComponentWith(Init&& init) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>();
  init(*component);
  T* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

template <typename T>
T* Object::GetComponent() const {
  for (const auto& c : components_) {
    if (c->removed_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->removed_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <typename T>
void Object::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (removed_ || (!includeInactive && !activeInHierarchy())) return;
  for (const auto& c : components_) {
    if (c->removed_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (Object* child : children_) {
    child->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <typename T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <typename T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

template <typename T>
T* Object::GetComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
