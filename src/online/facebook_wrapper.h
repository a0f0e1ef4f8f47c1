#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/reactive/reactive.h"
#include "platform/social/social_network.h"

namespace online {

// A list of handlers that any thread may add to or remove from: each change
// builds a new list and swaps it in under a short lock, and raising walks
// the list as it stood when the raise began, outside the lock, so a handler
// may change the list it is called from.
template <typename... Args>
class HandlerList {
 public:
  using Handler = std::function<void(Args...)>;

  // Its id, for Remove.
  int Add(Handler handler) {
    const int id = nextId_.fetch_add(1, std::memory_order_relaxed);
    Change([&](Entries& entries) { entries.push_back({id, handler}); });
    return id;
  }
  void Remove(int id) {
    Change([id](Entries& entries) { std::erase_if(entries, [id](const Entry& e) { return e.id == id; }); });
  }
  void Raise(Args... args) const {
    const std::shared_ptr<const Entries> snapshot = Snapshot();
    for (const Entry& entry : *snapshot) entry.handler(args...);
  }
  size_t size() const { return Snapshot()->size(); }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  using Entries = std::vector<Entry>;

  std::shared_ptr<const Entries> Snapshot() const {
    std::lock_guard lock(mutex_);
    return list_;
  }

  template <typename Edit>
  void Change(Edit edit) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<Entries>(*list_);
    edit(*next);
    list_ = std::move(next);
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const Entries> list_ = std::make_shared<const Entries>();
  std::atomic<int> nextId_{1};
};

// What a failed event carries to its subscribers: the social network's
// error text.
class FacebookException : public std::runtime_error {
 public:
  explicit FacebookException(const social::Result* result)
      : std::runtime_error(result ? result->error : std::string()) {}
};

class IFacebookEvent {
 public:
  virtual ~IFacebookEvent() = default;
  virtual bool IsSuccess() const = 0;
  virtual const social::Result* Result() const = 0;
};

class LoginEvent final : public IFacebookEvent {
 public:
  LoginEvent(social::Result result, bool success) : result_(std::move(result)), success_(success) {}
  bool IsSuccess() const override { return success_; }
  const social::Result* Result() const override { return &result_; }

 private:
  social::Result result_;
  bool success_;
};

class LoginFBEvent final : public IFacebookEvent {
 public:
  bool IsSuccess() const override { return true; }
  const social::Result* Result() const override { return result ? &*result : nullptr; }
  std::optional<social::Result> result;
};

class LogoutEvent final : public IFacebookEvent {
 public:
  bool IsSuccess() const override { return true; }
  const social::Result* Result() const override { return result ? &*result : nullptr; }
  std::optional<social::Result> result;
};

// A stream's listener: each value, or the error that ends the stream, or
// its completion.
template <typename T>
struct Observer {
  std::function<void(const T&)> onNext;
  std::function<void(const FacebookException&)> onError;
  std::function<void()> onCompleted;
};

template <typename T>
class Observable {
 public:
  using SubscribeFn = std::function<engine::Subscription(Observer<T>)>;
  explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  [[nodiscard]] engine::Subscription Subscribe(Observer<T> observer) const { return subscribe_(std::move(observer)); }
  // Completes at once with no value.
  static Observable Empty() {
    return Observable([](Observer<T> observer) {
      if (observer.onCompleted) observer.onCompleted();
      return engine::Subscription();
    });
  }

 private:
  SubscribeFn subscribe_;
};

// The social login's event stream: login and logout results as events.
// Subscriptions may come and go from any thread; events are raised on the
// main thread.
class FacebookWrapper {
 public:
  HandlerList<const IFacebookEvent&> eventStream;

  void OnEventStream(const IFacebookEvent& event) { eventStream.Raise(event); }

  // The events of type T: each successful one passed on, the first failed
  // one ends the stream with its error.
  template <typename T>
  Observable<T> EventStream() {
    return Observable<T>([this](Observer<T> observer) {
      auto id = std::make_shared<std::atomic<int>>(0);
      auto ended = std::make_shared<std::atomic<bool>>(false);
      id->store(eventStream.Add([this, observer, id, ended](const IFacebookEvent& event) {
        const T* typed = dynamic_cast<const T*>(&event);
        if (!typed || ended->load()) return;
        if (typed->IsSuccess()) {
          if (observer.onNext) observer.onNext(*typed);
          return;
        }
        ended->store(true);
        eventStream.Remove(id->load());
        if (observer.onError) observer.onError(FacebookException(typed->Result()));
      }));
      return engine::Subscription([this, id, ended] {
        ended->store(true);
        eventStream.Remove(id->load());
      });
    });
  }
};

}  // namespace online
