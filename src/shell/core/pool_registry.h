#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"

namespace engine {
class Engine;
class Object;
}

namespace shell {

// The registry behind SimplePool2 and SimplePool: per template path, a queue
// of switched-off members waiting for reuse. Each engine has its own, made
// on first use and gone with the engine. Members are held by handle, so a
// member destroyed meanwhile (with its scene, say) is dropped when it comes up
// and never handed out again.
class PoolRegistry {
 public:
  static constexpr int DEFAULT_POOL_SIZE = 3;

  class Pool {
   public:
    explicit Pool(std::string templatePath) : templatePath_(std::move(templatePath)) {}

    const std::string& templatePath() const { return templatePath_; }
    // Queued members, including any destroyed since they were queued.
    int StackCount() const { return static_cast<int>(inactive_.size()); }
    bool IsMember(const engine::Object& object) const;

   private:
    friend class PoolRegistry;
    engine::Object* Make(engine::Engine& engine, engine::Object* parent);
    void Forget(const engine::Object& object);

    std::string templatePath_;
    std::deque<engine::ObjectRef> inactive_;
    std::vector<engine::ObjectRef> members_;
    int nextId_ = 1;
  };

  using Action = std::function<void()>;

  explicit PoolRegistry(engine::Engine& engine) : engine_(&engine) {}

  // Makes a pool for the template when it has none. The capacity is a hint
  // the queue does not need.
  void Init(std::string_view templatePath, int qty);
  // A queued member of the template moved to pos and turned to rot (degrees),
  // switched on; or a new member at the scene's top level. nullptr when the
  // template is unknown.
  engine::Object* Spawn(std::string_view templatePath, engine::Vec3 pos, float rot);
  // Switches a member off and queues it; runs `beforeReturn` first when the
  // object is a member. An object that no pool made is logged and destroyed.
  void Despawn(engine::Object& object, const Action& beforeReturn = {});
  std::vector<engine::Object*> Preload(std::string_view templatePath, int qty, engine::Object* newParent);
  void PoolPreLoad(std::string_view templatePath, int qty, engine::Object* newParent);
  int GetStackCount(std::string_view templatePath) const;
  // Forgets every pool; the objects stay as they are.
  void ClearPool() { pools_.clear(); }

  const Pool* FindPool(std::string_view templatePath) const;

 private:
  Pool* Find(std::string_view templatePath);

  engine::Engine* engine_;

  // In the order made, so "the first pool that holds an object" is stable.
  std::vector<std::unique_ptr<Pool>> pools_;
};

}  // namespace shell
