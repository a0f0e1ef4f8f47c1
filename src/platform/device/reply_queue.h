#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace engine {
class Scheduler;
}

namespace device {

// Hands a stand-in's answers to the main thread after its latency, counted in
// real time on the engine's scheduler, so that tests step frames instead of
// sleeping. An answer never runs inside the call that asked for it: with no
// latency it runs in the next frame. Answers given the same latency run in the
// order they were queued. Answers still waiting when the queue is destroyed
// are dropped, so an answer may use its owner freely.
//
// `After` may be called from any thread; the queue itself is made and
// destroyed on the main thread, and must not outlive the engine.
class ReplyQueue {
 public:
  explicit ReplyQueue(engine::Scheduler& scheduler);
  ~ReplyQueue();
  ReplyQueue(const ReplyQueue&) = delete;
  ReplyQueue& operator=(const ReplyQueue&) = delete;

  void After(double seconds, std::function<void()> reply);

 private:
  engine::Scheduler& scheduler_;
  std::thread::id mainThread_;
  std::shared_ptr<const bool> alive_;
};

}  // namespace device
