/*
 * Switches between registered scenes in two stages: a request is recorded first, and the scene is
 * replaced later, in ApplyPending. LoadScene fills the pending slot directly, while LoadSceneAsync
 * queues a load that StepAsync advances and then moves into the same slot. The slot holds one
 * name, so the latest request wins.
 */
#include "platform/engine/scene/scene_manager.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"

namespace engine {

void SceneManager::Register(std::string name, Builder builder) { builders_[std::move(name)] = std::move(builder); }

bool SceneManager::Has(std::string_view name) const { return builders_.find(name) != builders_.end(); }

std::vector<std::string> SceneManager::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, builder] : builders_) names.push_back(name);
  return names;
}

bool SceneManager::LoadScene(std::string_view name) {
  if (!Has(name)) {
    Log::Error(Log::Line("Scene \"", name, "\" is not registered"));
    return false;
  }
  pending_ = std::string(name);
  pendingOp_.reset();
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<SceneLoadOperation>();
  if (!Has(name)) {
    Log::Error(Log::Line("Scene \"", name, "\" is not registered"));
    // An unknown scene gives an operation that is already done, so a caller waiting on it does not
    // wait forever.
    op->isDone = true;
    op->progress = 1;
    return op;
  }
  async_.push_back({std::string(name), op, 0});
  return op;
}

void SceneManager::StepAsync() {
  // An asynchronous load takes a few frames to "read" the scene, then waits
  // at 0.9 until activation is allowed, then loads at the structural step.
  constexpr int kLoadFrames = 3;
  for (auto it = async_.begin(); it != async_.end();) {
    auto& load = *it;
    if (load.frames < kLoadFrames) {
      ++load.frames;
      // Progress reads 0.3, 0.6 and 0.9 over three calls; the fourth is the earliest that can
      // activate the scene.
      load.op->progress = 0.9f * load.frames / kLoadFrames;
      ++it;
      continue;
    }
    if (!load.op->allowSceneActivation) {
      ++it;
      continue;
    }
    pending_ = load.name;
    pendingOp_ = load.op;
    it = async_.erase(it);
  }
}

void SceneManager::ApplyPending() {
  if (pending_.empty()) return;
  // The slot is emptied before Replace, so a load requested by the builder or an observer is kept
  // for the next call.
  std::string name = std::move(pending_);
  pending_.clear();
  auto op = std::move(pendingOp_);
  Replace(name);
  if (op) {
    op->progress = 1;
    op->isDone = true;
  }
}

// Observers of sceneUnloaded still see the old name in active_, while the builder already sees the
// new one.
void SceneManager::Replace(const std::string& name) {
  std::string old = active_;
  engine_.RemoveSceneObjects();
  if (!old.empty()) sceneUnloaded.OnNext(old);
  active_ = name;
  {
    Engine::BuildScope scope(engine_);
    builders_.at(name)(engine_);
  }
  sceneLoaded.OnNext(name);
}

}  // namespace engine
