/*
 * Keeps one pool per template path and moves members between in use and queued. A pool holds two
 * handle lists: members_, the objects it made, which decides ownership, and inactive_, the queue
 * of those free for reuse. Spawn takes from the front of the queue and falls back to Make, while
 * Despawn finds the owning pool through members_ and appends to the back, so the member idle
 * longest is reused first.
 */
#include "shell/core/pool_registry.h"

#include <algorithm>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"

namespace shell {

bool PoolRegistry::Pool::IsMember(const engine::Object& object) const {
  return std::any_of(members_.begin(), members_.end(),
                     [&](const engine::ObjectRef& member) { return member == &object; });
}

// Appends a number to the template's name, so a template named "Heart" gives "Heart (1)", then
// "Heart (2)"; a failed instantiation uses up no number. The new object is recorded as a member
// but not queued: Spawn hands it out directly, PoolPreLoad queues it itself.
engine::Object* PoolRegistry::Pool::Make(engine::Engine& engine, engine::Object* parent) {
  engine::Object* made = engine.resources().Instantiate(templatePath_, parent);
  if (!made) return nullptr;
  made->SetName(made->name() + " (" + std::to_string(nextId_++) + ")");
  // Members destroyed with their scenes leave dead handles; drop them here so
  // the list tracks live members only.
  std::erase_if(members_, [](const engine::ObjectRef& member) { return !member.alive(); });
  members_.push_back(made->ref());
  return made;
}

void PoolRegistry::Pool::Forget(const engine::Object& object) {
  std::erase_if(inactive_, [&](const engine::ObjectRef& queued) { return queued == &object; });
}

PoolRegistry::Pool* PoolRegistry::Find(std::string_view templatePath) {
  for (auto& pool : pools_) {
    if (pool->templatePath_ == templatePath) return pool.get();
  }
  return nullptr;
}

const PoolRegistry::Pool* PoolRegistry::FindPool(std::string_view templatePath) const {
  return const_cast<PoolRegistry*>(this)->Find(templatePath);
}

void PoolRegistry::Init(std::string_view templatePath, int /*qty*/) {
  if (templatePath.empty() || Find(templatePath)) return;
  pools_.push_back(std::make_unique<Pool>(std::string(templatePath)));
}

engine::Object* PoolRegistry::Spawn(std::string_view templatePath, engine::Vec3 pos, float rot) {
  if (templatePath.empty()) {
    engine::Log::Error("A pool needs a template made from a template path");
    return nullptr;
  }
  // With a non-empty path this guarantees that a pool exists, so the Find below can be
  // dereferenced.
  Init(templatePath, DEFAULT_POOL_SIZE);
  Pool& pool = *Find(templatePath);
  engine::Object* member = nullptr;
  while (!member) {
    if (pool.inactive_.empty()) {
      member = pool.Make(*engine_, nullptr);
      if (!member) return nullptr;
      break;
    }
    engine::ObjectRef next = pool.inactive_.front();
    pool.inactive_.pop_front();
    // A dead handle or an object already being destroyed is skipped, and the loop tries the next
    // entry until the queue runs out and a new member is made.
    engine::Object* candidate = next.get();
    if (candidate && !candidate->destroying()) member = candidate;
  }
  member->SetPosition(pos);
  member->SetRotation(rot);
  member->SetActive(true);
  return member;
}

void PoolRegistry::Despawn(engine::Object& object, const Action& beforeReturn) {
  for (auto& pool : pools_) {
    if (!pool->IsMember(object)) continue;
    if (beforeReturn) beforeReturn();
    if (object.activeSelf()) {
      object.SetActive(false);
      pool->Forget(object);  // never queued twice, even if it was switched on by hand
      pool->inactive_.push_back(object.ref());
    }
    return;
  }
  engine::Log::Warning(
      engine::Log::Line("Object '", object.name(), "' wasn't spawned from a pool. Destroying it instead."));
  object.Destroy();
}

std::vector<engine::Object*> PoolRegistry::Preload(std::string_view templatePath, int qty, engine::Object* newParent) {
  Init(templatePath, qty);
  std::vector<engine::Object*> objects;
  for (int i = 0; i < qty; ++i) {
    engine::Object* object = Spawn(templatePath, {}, 0);
    if (!object) break;
    if (newParent) object->SetParent(newParent, true);
    objects.push_back(object);
  }
  // Returned only after the whole batch is spawned; despawning inside the loop would let the next
  // Spawn hand the same object out again. With 2 live members queued, a qty of 5 reuses those 2,
  // makes 3 and leaves 5 queued.
  for (engine::Object* object : objects) Despawn(*object);
  return objects;
}

void PoolRegistry::PoolPreLoad(std::string_view templatePath, int qty, engine::Object* newParent) {
  Init(templatePath, 1);
  Pool* pool = Find(templatePath);
  if (!pool) return;
  // Unlike Preload, this ignores what is already queued: with 2 waiting, a qty of 5 leaves 7.
  for (int i = 0; i < qty; ++i) {
    engine::Object* object = pool->Make(*engine_, newParent);
    if (!object) return;
    object->SetActive(false);
    pool->inactive_.push_back(object->ref());
  }
}

int PoolRegistry::GetStackCount(std::string_view templatePath) const {
  const Pool* pool = FindPool(templatePath);
  return pool ? pool->StackCount() : 0;
}

}  // namespace shell
