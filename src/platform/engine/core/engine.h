#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/core/object.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/timing/time.h"

namespace engine {

class Audio;
class Camera;
class Input;
class Prefs;
class Resources;
class RoutineRunner;
class SceneManager;
class Scheduler;
class TweenManager;

struct EngineConfig {
  // Where time comes from; the engine keeps a pointer (the caller owns it).
  // nullptr: the real clock.
  Clock* clock = nullptr;
  // The preference store; nullptr: an in-memory one.
  std::unique_ptr<Prefs> prefs;
  // Folder of the built-in resources; empty: "resources" beside the executable.
  std::string resourcesDir;
  // Screen size in pixels (portrait phone by default).
  int screenWidth = 1080;
  int screenHeight = 1920;
};

// The world: every object, the frame loop and the services of the engine.
//
// One frame, in this order:
//   1. time         Time::BeginFrame reads the clock
//   2. posted       work handed over with Scheduler::Post (from any thread)
//   3. input        this frame's pointer and key events, hit-tested and sent
//   4. timers       scheduler timers that are due
//   5. start        OnStarted of components shown since the last start phase
//   6. frame        OnFrame of every shown, started component (in the order added)
//   7. routines     routines whose wait is over (Wait, WaitRealtime, WaitUntil, NextFrame)
//   8. tweens       every running tween steps
//   9. late hooks   layout and drawing (the UI and renderer register here)
//  10. end of frame routines waiting for EndOfFrame
//  11. structure    destroyed objects are removed (OnHidden, OnRemoved); a
//                   requested scene load replaces the scene and reports it
// Objects and components made during a frame take part from the next one.
class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The newest engine still alive: made current by its constructor; when it
  // goes, the one made before it (if alive) is current again. Asking with no
  // engine alive is a fault (development builds stop on it); HasCurrent tells.
  static Engine& Current();
  static bool HasCurrent();

  void Frame();

  Time& time() { return time_; }
  Clock& clock() { return *clock_; }
  Scheduler& scheduler() { return *scheduler_; }
  SceneManager& scenes() { return *scenes_; }
  Input& input() { return *input_; }
  Resources& resources() { return *resources_; }
  TweenManager& tweens() { return *tweens_; }
  RoutineRunner& routines() { return *routines_; }
  Prefs& prefs() { return *prefs_; }
  Camera& camera() { return *camera_; }
  Audio& audio() { return *audio_; }

  // Makes an object in the active scene, under `parent` when given.
  Object* CreateObject(std::string name, Object* parent = nullptr);
  // Root objects, in sibling order.
  const std::vector<Object*>& roots() const { return roots_; }
  // First live object with this name or slash path ("Canvas/Panel"), active or not.
  Object* Find(std::string_view path) const;
  // First component of type T on an active object (or any, with includeInactive).
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // While a build scope is open, OnCreated/OnShown calls are held and run, in
  // order, when the outermost scope closes. Scene and template builders run
  // inside one.
  class BuildScope {
   public:
    explicit BuildScope(Engine& engine);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Engine& engine_;
  };

  // The app goes to the background (true) or comes back (false). The frame
  // after coming back reports a zero delta.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // Sends OnAppQuit to every component and raises quitRequested.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // Hooks of step 9, run in the order added (layout first, then drawing).
  void AddLateHook(std::function<void()> hook) { lateHooks_.push_back(std::move(hook)); }

  // Screen size in pixels.
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  // Removes every non-persistent object now (used by scene loads).
  void RemoveSceneObjects();
  // Runs the structural step (removals and a pending scene load) now; the
  // frame does it at its end. Public for tools that build outside the loop.
  void ApplyStructuralChanges();

  size_t objectCount() const { return objects_.size(); }

  // Per-engine state of a library or of the game built on the engine (the
  // UI's layout and hit testing, the renderer's frame, game singletons and
  // registries), made on first use, from `Engine&` when T takes one, else by
  // default, and destroyed with the engine after every object has been
  // removed, newest first, while this engine is still the current one.
  template <typename T>
  T& Extension();
  template <typename T>
  T* FindExtension() const;

 private:
  friend class Object;
  friend class Component;

  void RegisterComponent(Component* component);
  void QueueDestroy(Object* object);
  void QueueDestroy(Component* component);
  void RemoveObjectNow(Object* object);
  void RemoveComponentNow(Component* component);
  void RunCreate(Component* component);
  void UpdateShown(Component* component);
  void StartPending();
  void RunFramePass();
  void FreeRemoved();

  std::unique_ptr<Clock> ownedClock_;
  Clock* clock_;
  Time time_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<RoutineRunner> routines_;
  std::unique_ptr<Camera> camera_;
  std::unique_ptr<Audio> audio_;

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Object*> roots_;
  std::vector<Component*> components_;  // in the order added; nullptr once removed
  size_t removedComponents_ = 0;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> heldCreates_;
  int buildDepth_ = 0;
  std::vector<ObjectRef> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<ObjectRef> looseOwners_;  // objects that lost a component on its own
  // A deque, so a hook that adds a hook does not move the running one.
  std::deque<std::function<void()>> lateHooks_;
  int screenWidth_;
  int screenHeight_;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool inFrame_ = false;
  // Extensions in the order made (the destructor takes them newest first),
  // and a lookup by the type's slot number.
  std::vector<std::shared_ptr<void>> extensions_;
  std::vector<void*> extensionSlots_;
  void DestroyExtensions();
};

namespace engine_detail {
size_t NextExtensionSlot();
// A number per extension type, the same for every engine.
template <typename T>
size_t ExtensionSlot() {
  static const size_t slot = NextExtensionSlot();
  return slot;
}
}  // namespace engine_detail

template <typename T>
T* Engine::FindExtension() const {
  const size_t slot = engine_detail::ExtensionSlot<T>();
  return slot < extensionSlots_.size() ? static_cast<T*>(extensionSlots_[slot]) : nullptr;
}

template <typename T>
T& Engine::Extension() {
  if (T* found = FindExtension<T>()) return *found;
  std::shared_ptr<T> state;
  if constexpr (std::is_constructible_v<T, Engine&>) {
    state = std::make_shared<T>(*this);
  } else {
    state = std::make_shared<T>();
  }
  T& ref = *state;
  const size_t slot = engine_detail::ExtensionSlot<T>();
  if (slot >= extensionSlots_.size()) extensionSlots_.resize(slot + 1, nullptr);
  extensionSlots_[slot] = state.get();
  extensions_.push_back(std::move(state));
  return ref;
}

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  for (Component* c : components_) {
    if (!c || c->removed_ || c->destroying_) continue;
    if (!includeInactive && !c->object_->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (!c || c->removed_ || c->destroying_) continue;
    if (!includeInactive && !c->object_->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

}  // namespace engine
