#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/reactive/reactive.h"

namespace engine {

class Engine;

// Progress of an asynchronous scene load. progress rises to 0.9 while the
// load is held, then to 1 when the scene is in place (isDone).
struct SceneLoadOperation {
  float progress = 0;
  bool isDone = false;
  // While false the load stops at 0.9 and waits.
  bool allowSceneActivation = true;
};

// Scenes by name, each a builder that makes the scene's objects. One scene is
// active at a time; a load replaces every object that is not persistent, at
// the structural step at the end of the frame.
class SceneManager {
 public:
  using Builder = std::function<void(Engine&)>;

  explicit SceneManager(Engine& engine) : engine_(engine) {}

  void Register(std::string name, Builder builder);
  bool Has(std::string_view name) const;
  // Every registered scene, by name.
  std::vector<std::string> Names() const;

  // Replaces the active scene at the end of this frame. Unknown names are
  // refused with an error line and change nothing.
  bool LoadScene(std::string_view name);
  // The same, spread over a few frames with progress to watch.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);

  const std::string& activeScene() const { return active_; }
  bool loadPending() const { return !pending_.empty(); }

  // Called with the scene name after the new scene's objects are built (and
  // created), before any of them starts.
  Subject<std::string> sceneLoaded;
  // Called with the old scene's name after its objects are removed.
  Subject<std::string> sceneUnloaded;

  // The structural step, called by the engine.
  void ApplyPending();
  // Advances asynchronous loads, called by the engine once per frame.
  void StepAsync();

 private:
  void Replace(const std::string& name);

  Engine& engine_;
  std::map<std::string, Builder, std::less<>> builders_;
  std::string active_;
  std::string pending_;
  std::shared_ptr<SceneLoadOperation> pendingOp_;
  struct AsyncLoad {
    std::string name;
    std::shared_ptr<SceneLoadOperation> op;
    int frames = 0;
  };
  std::vector<AsyncLoad> async_;
};

}  // namespace engine
