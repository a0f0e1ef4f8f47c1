#include "platform/engine/core/engine.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <filesystem>

#include "platform/engine/audio/audio.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/input/input.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/routine.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/engine/core/sibling_list.h"
#include "platform/engine/timing/tween.h"

namespace engine {
namespace {

// Every live engine, oldest first; the last one is the current one. Engines
// are made and destroyed on the main thread only.
std::vector<Engine*>& LiveEngines() {
  static std::vector<Engine*> engines;
  return engines;
}

void Forget(Engine* engine) { std::erase(LiveEngines(), engine); }

std::filesystem::path DefaultResourcesDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "resources";
  return exe.parent_path() / "resources";
}

// Hooks that create and destroy objects without end could keep the structural
// step from finishing; past this many rounds the rest waits for the next frame.
constexpr int kMaxStructuralRounds = 64;

}  // namespace

Engine::Engine(EngineConfig config)
    : screenWidth_(config.screenWidth), screenHeight_(config.screenHeight) {
  if (config.clock) {
    clock_ = config.clock;
  } else {
    ownedClock_ = std::make_unique<RealClock>();
    clock_ = ownedClock_.get();
  }
  time_.Start(clock_->Seconds());
  prefs_ = config.prefs ? std::move(config.prefs) : Prefs::InMemory();
  scheduler_ = std::make_unique<Scheduler>();
  scheduler_->Attach(&time_);
  scenes_ = std::make_unique<SceneManager>(*this);
  input_ = std::make_unique<Input>(*this);
  resources_ = std::make_unique<Resources>(
      *this, config.resourcesDir.empty() ? DefaultResourcesDir() : std::filesystem::path(config.resourcesDir));
  tweens_ = std::make_unique<TweenManager>();
  routines_ = std::make_unique<RoutineRunner>(*this);
  camera_ = std::make_unique<Camera>();
  audio_ = std::make_unique<Audio>(*this);
  camera_->screenWidth = screenWidth_;
  camera_->screenHeight = screenHeight_;
  LiveEngines().push_back(this);
}

Engine::~Engine() {
  // Hooks that run during teardown still find their own engine, whichever
  // engine was made last.
  Forget(this);
  LiveEngines().push_back(this);
  std::vector<Object*> roots = roots_;
  for (Object* root : roots) RemoveObjectNow(root);
  FreeRemoved();
  routines_.reset();
  DestroyExtensions();
  Forget(this);
}

void Engine::DestroyExtensions() {
  // Newest first: a later extension may still use an earlier one as it goes,
  // and one made during the teardown goes too.
  while (!extensions_.empty()) {
    std::shared_ptr<void> last = std::move(extensions_.back());
    extensions_.pop_back();
    for (void*& slot : extensionSlots_) {
      if (slot == last.get()) slot = nullptr;
    }
    last.reset();
  }
}

Engine& Engine::Current() {
  assert(!LiveEngines().empty() && "no engine is alive");
  return *LiveEngines().back();
}
bool Engine::HasCurrent() { return !LiveEngines().empty(); }

namespace engine_detail {
size_t NextExtensionSlot() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace engine_detail

void Engine::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
  camera_->screenWidth = width;
  camera_->screenHeight = height;
}

Object* Engine::CreateObject(std::string name, Object* parent) {
  auto object = std::unique_ptr<Object>(new Object(*this, std::move(name)));
  Object* raw = object.get();
  raw->slot_ = objects_.size();
  raw->scene_ = scenes_->activeScene();
  objects_.push_back(std::move(object));
  if (parent && !parent->removed_) {
    raw->parent_ = parent;
    raw->scene_ = parent->scene_;
    parent->children_.push_back(raw);
  } else {
    roots_.push_back(raw);
  }
  return raw;
}

Object* Engine::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Object* root : roots_) {
    if (root->removed_ || root->name_ != head) continue;
    if (slash == std::string_view::npos) return root;
    if (Object* found = root->Find(path.substr(slash + 1))) return found;
  }
  if (slash != std::string_view::npos) return nullptr;
  // A bare name also matches objects deeper down, breadth first.
  std::vector<Object*> level = roots_;
  while (!level.empty()) {
    std::vector<Object*> next;
    for (Object* o : level) {
      if (o->removed_) continue;
      if (o->name_ == path) return o;
      next.insert(next.end(), o->children_.begin(), o->children_.end());
    }
    level.swap(next);
  }
  return nullptr;
}

Engine::BuildScope::BuildScope(Engine& engine) : engine_(engine) { ++engine_.buildDepth_; }

Engine::BuildScope::~BuildScope() {
  if (--engine_.buildDepth_ > 0) return;
  // Hooks may build again (a nested template); those are held and run too.
  while (!engine_.heldCreates_.empty()) {
    std::vector<Component*> held;
    held.swap(engine_.heldCreates_);
    ++engine_.buildDepth_;
    for (Component* c : held) {
      if (!c->removed_) engine_.RunCreate(c);
    }
    --engine_.buildDepth_;
  }
}

void Engine::RegisterComponent(Component* component) {
  component->engineIndex_ = components_.size();
  components_.push_back(component);
  if (buildDepth_ > 0) {
    heldCreates_.push_back(component);
  } else {
    RunCreate(component);
  }
}

void Engine::RunCreate(Component* component) {
  if (component->created_ || component->removed_) return;
  component->created_ = true;
  component->OnCreated();
  UpdateShown(component);
}

void Engine::UpdateShown(Component* c) {
  if (!c->created_ || c->removed_) return;
  const bool want = c->enabled_ && c->object_->activeInHierarchy();
  if (want == c->shown_) return;
  c->shown_ = want;
  if (want) {
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      pendingStart_.push_back(c);
    }
    c->OnShown();
  } else {
    c->OnHidden();
    routines_->StopAll(c);
  }
}

void Engine::StartPending() {
  std::vector<Component*> batch;
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    if (c->removed_ || c->started_) continue;
    if (!c->shown_) {
      pendingStart_.push_back(c);  // starts when it is shown again
      continue;
    }
    if (c->destroying_) continue;
    c->started_ = true;
    c->startQueued_ = false;
    c->OnStarted();
  }
}

void Engine::RunFramePass() {
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->shown_ && c->started_ && !c->destroying_) c->OnFrame();
  }
}

void Engine::Frame() {
  inFrame_ = true;
  time_.BeginFrame(clock_->Seconds());
  scheduler_->RunPosted();
  input_->BeginFrame();
  scheduler_->RunDue(time_);
  StartPending();
  RunFramePass();
  routines_->Step();
  tweens_->Update(time_);
  for (size_t i = 0; i < lateHooks_.size(); ++i) lateHooks_[i]();
  routines_->StepEndOfFrame();
  scenes_->StepAsync();
  ApplyStructuralChanges();
  inFrame_ = false;
}

void Engine::QueueDestroy(Object* object) { destroyQueue_.push_back(object->ref()); }

void Engine::QueueDestroy(Component* component) {
  if (component->removed_ || component->destroying_) return;
  component->destroying_ = true;
  componentDestroyQueue_.push_back(component);
}

void Engine::ApplyStructuralChanges() {
  for (int round = 0;; ++round) {
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) {
      if (!scenes_->loadPending()) break;
      scenes_->ApplyPending();
      continue;
    }
    if (round >= kMaxStructuralRounds) {
      Log::Error("Objects keep destroying others while being removed; the rest waits for the next frame");
      break;
    }
    std::vector<ObjectRef> objects;
    objects.swap(destroyQueue_);
    for (auto& ref : objects) {
      if (Object* o = ref.get()) RemoveObjectNow(o);
    }
    std::vector<Component*> components;
    components.swap(componentDestroyQueue_);
    for (Component* c : components) {
      if (!c->removed_) RemoveComponentNow(c);
    }
  }
  FreeRemoved();
}

void Engine::RemoveSceneObjects() {
  std::vector<Object*> roots = roots_;
  for (Object* root : roots) {
    if (!root->removed_ && !root->persistent_) RemoveObjectNow(root);
  }
}

void Engine::RemoveComponentNow(Component* c) {
  if (c->removed_) return;
  c->destroying_ = true;
  if (c->created_) {
    if (c->shown_) {
      c->shown_ = false;
      c->OnHidden();
    }
    routines_->StopAll(c);
    c->OnRemoved();
    routines_->StopAll(c);  // in case OnRemoved started one
  }
  c->removed_ = true;
  c->life_.reset();
  c->kept_.Clear();
  components_[c->engineIndex_] = nullptr;
  if (!c->object_->destroying_) looseOwners_.push_back(c->object_->ref());
  ++removedComponents_;
}

void Engine::RemoveObjectNow(Object* object) {
  if (object->removed_) return;
  // Pre-order list of the subtree, taken before any hook runs.
  std::vector<Object*> subtree{object};
  for (size_t i = 0; i < subtree.size(); ++i) {
    subtree[i]->destroying_ = true;
    for (Object* child : subtree[i]->children_) subtree.push_back(child);
  }
  for (Object* o : subtree) {
    if (o->removed_) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) RemoveComponentNow(o->components_[i].get());
  }
  // Everything is told; now take the subtree out of the world.
  if (!object->removed_) {
    EraseSibling(object->parent_ ? object->parent_->children_ : roots_, object);
    object->parent_ = nullptr;
  }
  // Looked up once per child below: a search of the list itself would cost
  // the square of a board's objects when its scene goes.
  std::vector<Object*> members = subtree;
  std::sort(members.begin(), members.end(), std::less<Object*>());
  for (Object* o : subtree) {
    if (o->removed_) continue;
    // A hook may have made new children under a dying object; they go too.
    for (Object* child : o->children_) {
      if (!std::binary_search(members.begin(), members.end(), child, std::less<Object*>())) {
        child->parent_ = nullptr;
        roots_.push_back(child);
        child->Destroy();
      }
    }
    o->removed_ = true;
    o->life_.reset();
    tweens_->KillTarget(o);
    const size_t slot = o->slot_;
    graveyard_.push_back(std::move(objects_[slot]));
    if (slot + 1 != objects_.size()) {
      objects_[slot] = std::move(objects_.back());
      objects_[slot]->slot_ = slot;
    }
    objects_.pop_back();
  }
}

void Engine::FreeRemoved() {
  std::erase_if(pendingStart_, [](Component* c) { return c->removed_; });
  graveyard_.clear();
  // Components destroyed on their own stay on their object's list until now.
  for (auto& ref : looseOwners_) {
    Object* object = ref.get();
    if (!object) continue;
    std::erase_if(object->components_, [](const auto& c) { return c->removed_; });
  }
  looseOwners_.clear();
  if (removedComponents_ > 64 && removedComponents_ * 2 > components_.size()) {
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->engineIndex_ = i;
    removedComponents_ = 0;
  }
}

void Engine::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->created_ && !c->removed_) c->OnAppPause(paused);
  }
  if (!paused) time_.SkipNextDelta();
}

void Engine::Quit() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->created_ && !c->removed_) c->OnAppQuit();
  }
  quitRequested_ = true;
}

}  // namespace engine
