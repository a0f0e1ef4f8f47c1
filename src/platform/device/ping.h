#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class Engine;
}

namespace device {

// One ping in flight. Whether it is answered and its time can be read from
// any thread; an unanswered ping (no route, no answer) stays not done.
class Ping {
 public:
  bool isDone() const { return done_.load(std::memory_order_acquire); }
  // The round trip in milliseconds; meaningful once done.
  int time() const { return time_.load(std::memory_order_acquire); }
  // Any thread; the first answer counts.
  void Answer(int milliseconds);
  // Blocks until answered or `seconds` pass; whether it was answered. For
  // tools and tests; the game polls isDone once a frame.
  bool WaitDone(double seconds) const;

 private:
  std::atomic<int> time_{-1};
  std::atomic<bool> done_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable answered_;
};

// Starts pings to an address. Each engine has one (`Of`); the game's is the
// TCP pinger, and tests put a scripted one in its place with `Install`.
class Pinger {
 public:
  virtual ~Pinger() = default;
  virtual std::shared_ptr<Ping> Start(const std::string& address) = 0;

  static Pinger& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<Pinger> pinger);
};

// Times the opening of a TCP connection to the address's DNS port (53), on a
// worker thread: an ICMP echo needs rights the game does not have. A
// connection that is neither made nor refused within two seconds leaves its
// ping unanswered. The destructor waits for the workers.
class TcpPinger final : public Pinger {
 public:
  ~TcpPinger() override;
  std::shared_ptr<Ping> Start(const std::string& address) override;

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::mutex mutex_;
  std::vector<Worker> workers_;
};

}  // namespace device
