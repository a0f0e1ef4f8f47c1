#include "shell/core/event_dispatcher.h"

#include <atomic>

#include "platform/engine/engine.h"
#include "platform/engine/instance_slot.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace shell {

EventCallback::EventCallback(void (*function)(const EventPayload&))
    : key_("f:"), function_(function) {
  key_.append(reinterpret_cast<const char*>(&function), sizeof(function));
}

EventCallback::EventCallback(const void* target, std::string_view operation, Function function)
    : target_(target), key_("n:"), function_(std::move(function)) {
  key_ += operation;
}

std::string EventCallback::AnonymousKey() {
  static std::atomic<uint64_t> next{1};
  return "a:" + std::to_string(next.fetch_add(1, std::memory_order_relaxed));
}

namespace {

using Slot = engine::InstanceSlot<EventDispatcher>;

EventDispatcher* LiveOrNull(EventDispatcher* bus) { return bus && !bus->removed() ? bus : nullptr; }

}  // namespace

EventDispatcher& EventDispatcher::Instance() {
  if (EventDispatcher* live = Live()) return *live;
  engine::Engine& world = engine::Engine::Current();
  engine::Object* object = world.CreateObject(kObjectName);
  auto* bus = object->AddComponent<EventDispatcher>();
  // Inside a scene build OnCreated is held back; the bus is the instance from
  // now on either way, so a second use in the same build finds it.
  Slot::Of(world) = bus->RefAs<EventDispatcher>();
  return *bus;
}

EventDispatcher* EventDispatcher::Live() { return LiveOrNull(Slot::Current()); }

void EventDispatcher::OnCreated() {
  EventDispatcher* held = LiveOrNull(Slot::Of(engine()).get());
  if (!held || held == this) {
    Slot::Of(engine()) = RefAs<EventDispatcher>();
    return;
  }
  engine::Log::Warning(engine::Log::Line("An instance of EventDispatcher already exist : ", held->object().name(),
                                         " So destroy this instance : ", object().name()));
  object().Destroy();
}

void EventDispatcher::OnRemoved() {
  if (Slot::Of(engine()).get() != this) return;
  listeners_.clear();
  Slot::Release(engine(), this);
}

EventDispatcher::Chain& EventDispatcher::Writable(std::shared_ptr<Chain>& chain) {
  if (!chain) {
    chain = std::make_shared<Chain>();
  } else if (chain.use_count() > 1) {
    chain = std::make_shared<Chain>(*chain);
  }
  return *chain;
}

void EventDispatcher::RegisterListener(EventID id, EventCallback callback) {
  Chain& chain = Writable(listeners_[id]);
  chain.entries.emplace_back(std::move(callback));
  ++chain.live;
}

void EventDispatcher::RemoveListener(EventID id, const EventCallback& callback) {
  auto it = listeners_.find(id);
  if (it == listeners_.end() || !it->second) return;
  const auto& entries = it->second->entries;
  for (size_t i = entries.size(); i-- > 0;) {
    if (!entries[i] || !(*entries[i] == callback)) continue;
    Chain& chain = Writable(it->second);
    chain.entries[i].reset();
    --chain.live;
    if (chain.live < chain.entries.size() / 2) {
      std::erase_if(chain.entries, [](const std::optional<EventCallback>& entry) { return !entry; });
    }
    return;
  }
}

void EventDispatcher::PostEvent(EventID id, const EventPayload& payload) {
  auto it = listeners_.find(id);
  if (it == listeners_.end()) return;
  if (!it->second || it->second->live == 0) {
    listeners_.erase(it);
    return;
  }
  // Holding the chain keeps it whole whatever the callbacks register, remove
  // or post, and even if one of them takes the bus down with its scene.
  const std::shared_ptr<const Chain> chain = it->second;
  for (const std::optional<EventCallback>& callback : chain->entries) {
    if (callback) (*callback)(payload);
  }
}

bool EventDispatcher::HasEntry(EventID id) const { return listeners_.contains(id); }

size_t EventDispatcher::ListenerCount(EventID id) const {
  auto it = listeners_.find(id);
  return it == listeners_.end() || !it->second ? 0 : it->second->live;
}

namespace EventDispatcherExtension {

void RegisterListener(const engine::Component& /*receiver*/, EventID id, EventCallback callback) {
  EventDispatcher::Instance().RegisterListener(id, std::move(callback));
}

void PostEvent(const engine::Component& /*receiver*/, EventID id, const EventPayload& payload) {
  EventDispatcher::Instance().PostEvent(id, payload);
}

void PostEvent(const engine::Component& receiver, EventID id) { PostEvent(receiver, id, EventPayload{}); }

void RemoveListener(const engine::Component& /*receiver*/, EventID id, const EventCallback& callback) {
  if (EventDispatcher* bus = EventDispatcher::Live()) bus->RemoveListener(id, callback);
}

}  // namespace EventDispatcherExtension

}  // namespace shell
