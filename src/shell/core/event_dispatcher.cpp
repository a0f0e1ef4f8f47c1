#include "shell/core/event_dispatcher.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"

namespace shell {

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
  // The listeners go with the chains (their subscriptions read as ended); a
  // post under way still finishes the chain it holds.
  book_->chains.clear();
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

engine::Subscription EventDispatcher::RegisterListener(EventID id, EventCallback callback) {
  if (removed()) return {};
  auto entry = std::make_shared<Entry>(Entry{std::move(callback)});
  Chain& chain = Writable(book_->chains[id]);
  chain.entries.push_back(entry);
  ++chain.live;
  std::weak_ptr<Book> book = book_;
  std::weak_ptr<Entry> weakEntry = entry;
  return engine::Subscription(
      [book, weakEntry, id] {
        const std::shared_ptr<Entry> leaving = weakEntry.lock();
        if (!leaving || !leaving->alive) return;
        leaving->alive = false;
        if (const std::shared_ptr<Book> held = book.lock()) Leave(*held, id);
      },
      weakEntry);
}

void EventDispatcher::Leave(Book& book, EventID id) {
  // A live entry is in its id's chain, unless the bus was removed and let go
  // of every chain: a chain is dropped by a post only once all its entries left.
  auto it = book.chains.find(id);
  if (it == book.chains.end() || !it->second) return;
  Chain& current = *it->second;
  if (current.live > 0) --current.live;
  if (current.live >= current.entries.size() / 2) return;
  Chain& chain = Writable(it->second);
  std::erase_if(chain.entries, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
}

void EventDispatcher::PostEvent(EventID id, const EventPayload& payload) {
  auto it = book_->chains.find(id);
  if (it == book_->chains.end()) return;
  if (!it->second || it->second->live == 0) {
    book_->chains.erase(it);
    return;
  }
  // Holding the chain keeps it whole whatever the callbacks register,
  // dispose of or post, and even if one of them takes the bus down with its
  // scene; a listener that disposes of itself finishes its own call.
  const std::shared_ptr<const Chain> chain = it->second;
  for (const std::shared_ptr<Entry>& entry : chain->entries) {
    if (entry->alive) entry->callback(payload);
  }
}

bool EventDispatcher::HasEntry(EventID id) const { return book_->chains.contains(id); }

size_t EventDispatcher::ListenerCount(EventID id) const {
  auto it = book_->chains.find(id);
  return it == book_->chains.end() || !it->second ? 0 : it->second->live;
}

namespace EventDispatcherExtension {

engine::Subscription RegisterListener(const engine::Component& /*receiver*/, EventID id, EventCallback callback) {
  return EventDispatcher::Instance().RegisterListener(id, std::move(callback));
}

void PostEvent(const engine::Component& /*receiver*/, EventID id, const EventPayload& payload) {
  EventDispatcher::Instance().PostEvent(id, payload);
}

void PostEvent(const engine::Component& receiver, EventID id) { PostEvent(receiver, id, EventPayload{}); }

}  // namespace EventDispatcherExtension

}  // namespace shell
