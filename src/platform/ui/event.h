#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/reactive/reactive.h"

namespace ui {

// Listeners of a widget event (a click, a changed value). Two sets: listeners
// bound by the screen's builder (persistent) and listeners added at run time.
// RemoveAllListeners drops only the run-time ones, as a rebinding feature
// expects. Adding returns the listener's subscription, which its owner keeps
// (Component::Keep, or a member): the listener is called until that is
// disposed of or the event drops it. Listeners added while the event runs are
// called from the next call on; one removed during a call is not called after
// that.
template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  [[nodiscard]] engine::Subscription AddListener(Listener listener) { return Add(std::move(listener), false); }
  [[nodiscard]] engine::Subscription AddPersistentListener(Listener listener) {
    return Add(std::move(listener), true);
  }
  void RemoveAllListeners() {
    std::erase_if(state_->entries, [](const auto& e) {
      if (e->persistent) return false;
      e->removed = true;
      return true;
    });
  }
  void Invoke(Args... args) {
    const auto snapshot = state_->entries;
    for (const auto& e : snapshot) {
      if (!e->removed) e->listener(args...);
    }
  }
  size_t listenerCount() const { return state_->entries.size(); }
  size_t runtimeListenerCount() const {
    return static_cast<size_t>(
        std::count_if(state_->entries.begin(), state_->entries.end(), [](const auto& e) { return !e->persistent; }));
  }

 private:
  struct Entry {
    Listener listener;
    bool persistent;
    bool removed = false;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
  };
  engine::Subscription Add(Listener listener, bool persistent) {
    auto entry = std::make_shared<Entry>(Entry{std::move(listener), persistent});
    state_->entries.push_back(entry);
    std::weak_ptr<State> state = state_;
    std::weak_ptr<Entry> weakEntry = entry;
    return engine::Subscription(
        [state, weakEntry] {
          const auto leaving = weakEntry.lock();
          if (!leaving || leaving->removed) return;
          leaving->removed = true;
          if (const auto held = state.lock()) std::erase(held->entries, leaving);
        },
        weakEntry);
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ui
