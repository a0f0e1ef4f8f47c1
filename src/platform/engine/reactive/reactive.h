#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// One registration with a source (a stream, the event bus, a widget's event):
// the source stops calling it once it is disposed of, on Dispose() or when
// the subscription goes out of scope. Whoever listens keeps the subscription
// beside itself (a member, or Component::Keep), so a listener that is gone is
// never called, and nobody removes a listener by hand.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> dispose) : dispose_(std::move(dispose)) {}
  // A subscription that also ends by itself once `registration` is gone: the
  // source dropped it (cleared its listeners, or went away).
  Subscription(std::function<void()> dispose, std::weak_ptr<const void> registration)
      : dispose_(std::move(dispose)), registration_(std::move(registration)), watched_(true) {}
  Subscription(Subscription&& other) noexcept
      : dispose_(std::exchange(other.dispose_, nullptr)),
        registration_(std::move(other.registration_)),
        watched_(std::exchange(other.watched_, false)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Dispose();
      dispose_ = std::exchange(other.dispose_, nullptr);
      registration_ = std::move(other.registration_);
      watched_ = std::exchange(other.watched_, false);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Dispose(); }

  void Dispose() {
    registration_.reset();
    watched_ = false;
    if (auto d = std::exchange(dispose_, nullptr)) d();
  }
  // Whether the source may still call it: not disposed of, not released, and
  // not dropped by the source.
  bool active() const { return dispose_ && !(watched_ && registration_.expired()); }
  // Lets the subscription live as long as the source (no automatic dispose).
  void Release() {
    dispose_ = nullptr;
    registration_.reset();
    watched_ = false;
  }

 private:
  std::function<void()> dispose_;
  std::weak_ptr<const void> registration_;
  bool watched_ = false;
};

// Keeps several subscriptions and disposes of them together. Subscriptions
// that have ended by themselves are let go as new ones come, so a holder that
// binds a widget again on every showing does not grow.
class SubscriptionBag {
 public:
  void Add(Subscription s) {
    std::erase_if(items_, [](const Subscription& item) { return !item.active(); });
    items_.push_back(std::move(s));
  }
  void Clear() {
    // Disposing may reach back into the bag's owner; the list is let go first.
    std::vector<Subscription> items = std::move(items_);
    items_.clear();
  }
  size_t size() const { return items_.size(); }

 private:
  std::vector<Subscription> items_;
};

// A stream of values. Observers are called synchronously, in the order they
// subscribed. Subscribing or disposing during a call is safe: a new observer
// gets the next value, a disposed one gets no more.
template <typename T>
class Subject {
 public:
  using Observer = std::function<void(const T&)>;

  Subject() : state_(std::make_shared<State>()) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  // The subscription reads as ended once the subject is gone.
  [[nodiscard]] Subscription Subscribe(Observer observer) {
    auto entry = std::make_shared<Entry>(Entry{std::move(observer), true});
    state_->entries.push_back(entry);
    std::weak_ptr<State> weak = state_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription(
        [weak, weakEntry] {
          const std::shared_ptr<Entry> leaving = weakEntry.lock();
          if (!leaving) return;
          leaving->alive = false;
          if (auto state = weak.lock()) {
            if (state->depth == 0) Compact(*state);
            else state->dirty = true;
          }
        },
        weakEntry);
  }

  void OnNext(const T& value) {
    auto state = state_;  // an observer may destroy the subject
    ++state->depth;
    const size_t count = state->entries.size();
    for (size_t i = 0; i < count && i < state->entries.size(); ++i) {
      auto entry = state->entries[i];
      if (entry->alive) entry->observer(value);
    }
    if (--state->depth == 0 && state->dirty) Compact(*state);
  }

  size_t observerCount() const {
    return static_cast<size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                             [](const auto& e) { return e->alive; }));
  }

 private:
  struct Entry {
    Observer observer;
    bool alive;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
    int depth = 0;
    bool dirty = false;
  };
  static void Compact(State& state) {
    std::erase_if(state.entries, [](const auto& e) { return !e->alive; });
    state.dirty = false;
  }
  std::shared_ptr<State> state_;
};

// A value whose changes are observed. A new observer is called at once with
// the current value, then with every change; setting an equal value is no change.
template <typename T>
class ReactiveValue {
 public:
  ReactiveValue() = default;
  explicit ReactiveValue(T value) : value_(std::move(value)) {}

  const T& value() const { return value_; }
  void Set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    changes_.OnNext(value_);
  }
  // Reports the value even when it did not change.
  void ForceSet(T value) {
    value_ = std::move(value);
    changes_.OnNext(value_);
  }
  [[nodiscard]] Subscription Subscribe(typename Subject<T>::Observer observer) {
    observer(value_);
    return changes_.Subscribe(std::move(observer));
  }
  [[nodiscard]] Subscription SubscribeChanges(typename Subject<T>::Observer observer) {
    return changes_.Subscribe(std::move(observer));
  }

 private:
  T value_{};
  Subject<T> changes_;
};

// A signal without a value.
struct Unit {
  bool operator==(const Unit&) const = default;
};

}  // namespace engine
