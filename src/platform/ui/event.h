#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Listeners of a widget event (a click, a changed value). Two sets: listeners
// bound by the screen's builder (persistent) and listeners added at run time.
// RemoveAllListeners drops only the run-time ones, as a rebinding feature
// expects. Listeners added or removed while the event runs take effect for
// the next call; a listener removed during a call is not called after that.
template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = uint64_t;

  Id AddListener(Listener listener) { return Add(std::move(listener), false); }
  Id AddPersistentListener(Listener listener) { return Add(std::move(listener), true); }
  bool RemoveListener(Id id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->removed = true;
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }
  void RemoveAllListeners() {
    std::erase_if(entries_, [](const auto& e) {
      if (e->persistent) return false;
      e->removed = true;
      return true;
    });
  }
  void Invoke(Args... args) {
    const auto snapshot = entries_;
    for (const auto& e : snapshot) {
      if (!e->removed) e->listener(args...);
    }
  }
  size_t listenerCount() const { return entries_.size(); }
  size_t runtimeListenerCount() const {
    size_t n = 0;
    for (const auto& e : entries_) n += e->persistent ? 0 : 1;
    return n;
  }

 private:
  struct Entry {
    Id id;
    Listener listener;
    bool persistent;
    bool removed = false;
  };
  Id Add(Listener listener, bool persistent) {
    const Id id = nextId_++;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), persistent}));
    return id;
  }
  std::vector<std::shared_ptr<Entry>> entries_;
  Id nextId_ = 1;
};

}  // namespace ui
