#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/reply_queue.h"

namespace engine {
class Engine;
class Scheduler;
}  // namespace engine

namespace net {

// How a transfer ended.
enum class HttpResult {
  kInProgress,
  kSuccess,
  // No answer: refused, unreachable, timed out, cut off, aborted, an address
  // or scheme this client does not accept.
  kConnectionError,
  // The server answered with a status of 400 or more, or redirected too often.
  kProtocolError,
  // The answer arrived but could not be kept: too large, badly encoded.
  kDataProcessingError,
};
std::string_view HttpResultName(HttpResult result);

struct HttpOptions {
  // Seconds allowed to connect, and for the whole transfer (0: no limit).
  double connectTimeoutSeconds = 10;
  double timeoutSeconds = 60;
  // Redirects followed (to http or https only); one more is a protocol error.
  int maxRedirects = 5;
  // A longer body ends the transfer with a data-processing error.
  uint64_t maxBodyBytes = 32ull << 20;
  // Also accept "file://" addresses naming a regular local file. Off unless
  // the caller reads its own files (the picture cache), so that an address
  // from elsewhere can never read the disk.
  bool allowLocalFiles = false;
};

struct HttpResponse {
  HttpResult result = HttpResult::kInProgress;
  // The server's status (the last one after redirects); 0 when none came, and
  // for local files.
  long statusCode = 0;
  // The bytes received, also for a protocol error (the server's error page)
  // and for a transfer cut off part way.
  std::string body;
  // Why it failed, for the log; empty on success.
  std::string error;
  bool aborted = false;
};

namespace detail {
struct TransferState;
class CurlWorker;
}  // namespace detail

// A transfer in flight, shared by the caller and the client's worker.
class HttpTransfer {
 public:
  explicit HttpTransfer(std::shared_ptr<detail::TransferState> state) : state_(std::move(state)) {}

  // Share of the body received, 0 to 1 (0 while the length is unknown), and
  // bytes received. Any thread.
  float progress() const;
  uint64_t downloadedBytes() const;
  // The transfer has ended (its completion may still be on its way).
  bool isDone() const;
  const std::string& url() const;

  // Ends the transfer; its completion still runs, once, with a connection
  // error and `aborted` set. Any thread; nothing happens once it is done.
  void Abort();
  // Ends the transfer and drops its callbacks: neither progress nor
  // completion runs after this returns (on the main thread).
  void Cancel();

 private:
  std::shared_ptr<detail::TransferState> state_;
};

// HTTP GET into memory. Transfers run on one worker thread, many at once;
// every callback runs on the main thread, posted through the engine's
// scheduler: progress at most once per frame while bytes arrive, then the
// completion exactly once (unless cancelled).
//
// Only http and https addresses go to the network, redirects included;
// "file://" only with `allowLocalFiles`.
//
// Access: `HttpClient::Of(engine)`, made on first use and destroyed with the
// engine, or an own instance for a test. Destroying the client cancels what
// is still running and waits for its worker. Main thread only, except the
// transfer's getters and Abort.
class HttpClient {
 public:
  using Completion = std::function<void(const HttpResponse&)>;
  using Progress = std::function<void(float progress, uint64_t downloadedBytes)>;

  explicit HttpClient(engine::Scheduler& scheduler);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  static HttpClient& Of(engine::Engine& engine);

  std::shared_ptr<HttpTransfer> Get(std::string url, Completion done, HttpOptions options = {},
                                    Progress progress = {});
  // HTTP POST of `body` with extra header lines ("Name: value"); it follows
  // no redirect, whatever the options say, so what it carries goes only to
  // the address given. The answer's body comes back also for a status of
  // 400 or more (a protocol error).
  std::shared_ptr<HttpTransfer> Post(std::string url, std::string body, std::vector<std::string> headers,
                                     Completion done, HttpOptions options = {});

  // Transfers started whose reply is not yet queued for the main thread
  // (once it is 0, every reply arrives by the next frame, unless a latency
  // knob holds it back). Each also holds one of the scheduler's work tokens
  // for that time, and reports its arriving bytes as progress.
  size_t activeCount() const;

  // Test settings. Offline: every transfer ends with a connection error,
  // without touching the network. Latency: seconds of real time, on the
  // engine's scheduler, added before each completion. FailNextCall and
  // RespondNext answer the next Get with the given result or response
  // instead of the network.
  void SetOffline(bool offline) { offline_ = offline; }
  void SetLatency(double seconds) { latency_ = seconds < 0 ? 0 : seconds; }
  void FailNextCall(HttpResult result, std::string error, long statusCode = 0);
  void RespondNext(HttpResponse response);

 private:
  std::shared_ptr<HttpTransfer> Start(std::shared_ptr<detail::TransferState> state, Completion done, Progress progress);
  void Deliver(const std::shared_ptr<detail::TransferState>& state, HttpResponse response, double delay);

  engine::Scheduler& scheduler_;
  // Declared before the worker, so that it is still there while the worker stops.
  device::ReplyQueue replies_;
  std::unique_ptr<detail::CurlWorker> worker_;
  bool offline_ = false;
  double latency_ = 0;
  std::optional<HttpResponse> nextResponse_;
};

}  // namespace net
