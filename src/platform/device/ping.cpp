/*
 * Measures how long a TCP connect to an IPv4 address takes, on a worker thread per request. Start
 * hands back a shared Ping at once, and the worker answers it when the host responds; without a
 * response the Ping stays undone. The worker shares ownership of the Ping, so a caller may drop
 * its own pointer early. Finished threads are joined by the next Start, the rest by the
 * destructor.
 */
#include "platform/device/ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/engine/core/engine.h"

namespace device {

namespace {

constexpr int kWaitMilliseconds = 2000;

struct PingerSlot {
  std::unique_ptr<Pinger> pinger;
};

// The connect time in milliseconds, or -1 when no answer came.
int TimeConnect(const std::string& address) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(53);
  if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) return -1;
  // Non-blocking, so connect returns at once with EINPROGRESS and the poll below can limit the
  // wait.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const auto started = std::chrono::steady_clock::now();
  int result = -1;
  const int rc = connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  bool answered = rc == 0;
  if (!answered && errno == EINPROGRESS) {
    pollfd watch{fd, POLLOUT, 0};
    if (poll(&watch, 1, kWaitMilliseconds) == 1) {
      int error = 0;
      socklen_t size = sizeof error;
      // Writable only means that the attempt has ended; SO_ERROR tells how.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      // A refusal is an answer from the host too.
      answered = error == 0 || error == ECONNREFUSED;
    }
  }
  if (answered) {
    result = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  }
  close(fd);
  return result;
}

}  // namespace

void Ping::Answer(int milliseconds) {
  {
    // Changing the state under the lock keeps a waiter from missing the notification between its
    // check and its sleep. The first answer wins, and the time is stored before the flag, so
    // whoever sees the flag also sees the time.
    std::lock_guard lock(mutex_);
    if (done_.load(std::memory_order_acquire)) return;
    time_.store(milliseconds, std::memory_order_release);
    done_.store(true, std::memory_order_release);
  }
  answered_.notify_all();
}

bool Ping::WaitDone(double seconds) const {
  std::unique_lock lock(mutex_);
  return answered_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return isDone(); });
}

Pinger& Pinger::Of(engine::Engine& engine) {
  PingerSlot& slot = engine.Extension<PingerSlot>();
  if (!slot.pinger) slot.pinger = std::make_unique<TcpPinger>();
  return *slot.pinger;
}

void Pinger::Install(engine::Engine& engine, std::unique_ptr<Pinger> pinger) {
  engine.Extension<PingerSlot>().pinger = std::move(pinger);
}

TcpPinger::~TcpPinger() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // Joined outside the lock; a worker still in its poll can hold this up for about
  // kWaitMilliseconds.
  for (Worker& worker : workers) worker.thread.join();
}

std::shared_ptr<Ping> TcpPinger::Start(const std::string& address) {
  auto ping = std::make_shared<Ping>();
  std::lock_guard lock(mutex_);
  // Finished workers are joined as new ones start, so the list stays short.
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.finished->load(std::memory_order_acquire)) return false;
    // `finished` is the worker's last store, so this join hardly waits. It is needed because
    // destroying a joinable std::thread ends the program.
    worker.thread.join();
    return true;
  });
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([ping, address, finished] {
    const int time = TimeConnect(address);
    if (time >= 0) ping->Answer(time);
    finished->store(true, std::memory_order_release);
  });
  workers_.push_back(Worker{std::move(thread), std::move(finished)});
  return ping;
}

}  // namespace device
