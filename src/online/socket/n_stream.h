#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "online/socket/n_error.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/timing/scheduler.h"

namespace online {

// The failure of a stream that took longer than its time-out.
inline NError TimeoutError() { return NError(NErrorCode::Success, "Timeout"); }
inline bool IsTimeout(const NError& error) { return error.Error == NErrorCode::Success && error.ErrorMessage == "Timeout"; }

// One outcome, told to every subscriber: a value (after which it is over) or
// a failure. A subscriber that comes after the end hears it at once.
template <typename T>
class NAsync {
 public:
  using OnValue = std::function<void(const T&)>;
  using OnError = std::function<void(const NException&)>;

  bool ended() const { return state_->value || state_->error; }

  void Resolve(T value) {
    if (ended()) return;
    state_->value = std::make_shared<T>(std::move(value));
    Tell();
  }
  void Fail(NException error) {
    if (ended()) return;
    state_->error = std::make_shared<NException>(std::move(error));
    Tell();
  }

  [[nodiscard]] engine::Subscription Subscribe(OnValue onValue, OnError onError) {
    if (ended()) {
      if (state_->value && onValue) onValue(*state_->value);
      if (state_->error && onError) onError(*state_->error);
      return engine::Subscription();
    }
    auto entry = std::make_shared<Entry>(Entry{std::move(onValue), std::move(onError), true});
    state_->entries.push_back(entry);
    return engine::Subscription([weak = std::weak_ptr<Entry>(entry)] {
      if (auto e = weak.lock()) e->alive = false;
    });
  }

 private:
  struct Entry {
    OnValue onValue;
    OnError onError;
    bool alive;
  };
  struct State {
    std::shared_ptr<T> value;
    std::shared_ptr<NException> error;
    std::vector<std::shared_ptr<Entry>> entries;
  };
  void Tell() {
    std::shared_ptr<State> state = state_;
    std::vector<std::shared_ptr<Entry>> entries = std::move(state->entries);
    state->entries.clear();
    for (const auto& entry : entries) {
      if (!entry->alive) continue;
      if (state->value && entry->onValue) entry->onValue(*state->value);
      if (state->error && entry->onError) entry->onError(*state->error);
    }
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A stream that does nothing until subscribed and runs its work once per
// subscription; it ends with one value or one failure. Disposing the
// subscription stops what it tells.
template <typename T>
class NStream {
 public:
  using OnValue = std::function<void(const T&)>;
  using OnError = std::function<void(const NException&)>;

  // What a subscription's work reports to; only its first end counts, and
  // nothing after a dispose.
  class Sink {
   public:
    Sink(OnValue onValue, OnError onError) : onValue_(std::move(onValue)), onError_(std::move(onError)) {}
    bool open() const { return !over_; }
    void Yield(const T& value) {
      if (over_) return;
      over_ = true;
      if (onValue_) onValue_(value);
    }
    void Fail(const NException& error) {
      if (over_) return;
      over_ = true;
      if (onError_) onError_(error);
    }
    void Dispose() { over_ = true; }

   private:
    OnValue onValue_;
    OnError onError_;
    bool over_ = false;
  };
  using Start = std::function<void(const std::shared_ptr<Sink>& sink)>;

  explicit NStream(Start start) : start_(std::move(start)) {}

  static NStream Just(T value) {
    return NStream([value](const std::shared_ptr<Sink>& sink) { sink->Yield(value); });
  }
  static NStream Error(NError error) {
    return NStream([error](const std::shared_ptr<Sink>& sink) { sink->Fail(NException(error)); });
  }
  // The outcome of `async`, at once when it has ended already.
  static NStream From(NAsync<T> async) {
    return NStream([async](const std::shared_ptr<Sink>& sink) mutable {
      auto kept = std::make_shared<engine::Subscription>();
      *kept = async.Subscribe([sink, kept](const T& value) { sink->Yield(value); },
                              [sink, kept](const NException& error) { sink->Fail(error); });
    });
  }

  [[nodiscard]] engine::Subscription Subscribe(OnValue onValue = {}, OnError onError = {}) const {
    auto sink = std::make_shared<Sink>(std::move(onValue), std::move(onError));
    start_(sink);
    return engine::Subscription([sink] { sink->Dispose(); });
  }
  // Subscribes for good: the work runs to its end whatever the caller does.
  void Run(OnValue onValue = {}, OnError onError = {}) const {
    engine::Subscription s = Subscribe(std::move(onValue), std::move(onError));
    s.Release();
  }

  // Fails with TimeoutError when no end comes within `seconds` of real time.
  NStream Timeout(engine::Engine& engine, double seconds) const {
    Start inner = start_;
    engine::Engine* e = &engine;
    return NStream([inner, e, seconds](const std::shared_ptr<Sink>& sink) {
      auto timer = std::make_shared<engine::TimerHandle>();
      auto wrapped = std::make_shared<Sink>([sink, timer](const T& value) {
        timer->Cancel();
        sink->Yield(value);
      }, [sink, timer](const NException& error) {
        timer->Cancel();
        sink->Fail(error);
      });
      *timer = e->scheduler().After(
          seconds,
          [sink, wrapped] {
            wrapped->Dispose();
            sink->Fail(NException(TimeoutError()));
          },
          engine::TimeKind::kReal);
      inner(wrapped);
    });
  }

 private:
  Start start_;
};

}  // namespace online
