#pragma once

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/reactive/reactive.h"

namespace shell {

// Messages by type: a handler of T hears every T raised after it was added,
// on the raiser's thread (the main thread), in the order handlers were added.
// One router per engine; every scene unload drops all handlers (the start-up
// hook arranges that), so a handler lives at most as long as its scene.
class MessageRouter {
 public:
  explicit MessageRouter(engine::Engine&) {}

  template <typename T>
  void Raise(const T& message) {
    if (auto* subject = Find<T>()) subject->OnNext(message);
  }
  template <typename T>
  [[nodiscard]] engine::Subscription AddHandler(std::function<void(const T&)> handler) {
    auto& slot = subjects_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<engine::Subject<T>>();
    return std::static_pointer_cast<engine::Subject<T>>(slot)->Subscribe(std::move(handler));
  }
  template <typename T>
  size_t HandlerCount() {
    auto* subject = Find<T>();
    return subject ? subject->observerCount() : 0;
  }
  // Drops every handler of every type.
  void Clear() { subjects_.clear(); }

 private:
  template <typename T>
  engine::Subject<T>* Find() {
    auto it = subjects_.find(std::type_index(typeid(T)));
    return it == subjects_.end() ? nullptr : static_cast<engine::Subject<T>*>(it->second.get());
  }
  std::map<std::type_index, std::shared_ptr<void>> subjects_;
};

// Shorthands over the running engine's router. Removing a handler is
// disposing of the subscription AddHandler returned.
class GameUtils {
 public:
  GameUtils() = delete;

  template <typename T>
  static void RaiseMessage(const T& message) {
    Router().Raise(message);
  }
  template <typename T>
  [[nodiscard]] static engine::Subscription AddHandler(std::function<void(const T&)> handler) {
    return Router().AddHandler<T>(std::move(handler));
  }
  static MessageRouter& Router() { return engine::Engine::Current().Extension<MessageRouter>(); }
};

// Field-less messages of the start-up router; nothing sends them yet.
struct ReloadConfig {};
struct ReloadPlayfabConfig {};

}  // namespace shell
