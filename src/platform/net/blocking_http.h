#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// One request of the blocking client. Headers go out in the order given.
struct BlockingRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  // Sent as is, with `contentType`, when present (an empty body included).
  std::optional<std::string> body;
  std::string contentType;
  // The whole exchange, connecting included; at least one millisecond.
  std::chrono::milliseconds timeout{std::chrono::seconds(100)};
  // A longer answer ends the request as a transport failure.
  uint64_t maxBodyBytes = 32ull << 20;
};

// How a blocking request ended.
enum class BlockingResult {
  // An answer arrived, whatever its status.
  kAnswered,
  // The time-out passed first.
  kTimedOut,
  // No answer: refused, unreachable, a broken connection, an answer too large.
  kTransportError,
  // Ended from another thread (BlockingHttpClient::AbortAll).
  kAborted,
  // Not sent: an address or header this client does not send.
  kRefused,
};

struct BlockingResponse {
  BlockingResult result = BlockingResult::kTransportError;
  long statusCode = 0;  // 0 unless answered
  std::string body;
  std::string error;  // why it failed, for the log; empty when answered
};

// Whether the client sends to this address: https anywhere, plain http only
// to 127.0.0.1 (the loopback stand-ins), nothing else.
bool IsBlockingUrlAllowed(std::string_view url);

// HTTP requests that block their calling thread until the answer, the
// time-out or an abort, from any number of threads at once. Each request has
// its own handle; name lookups and TLS sessions are shared, and a request
// goes over a connection an earlier one to the same host left open.
// Redirects are not followed: a 3xx is the answer.
//
// Thread-safe; destroy it only once no Send is running (AbortAll first).
class BlockingHttpClient {
 public:
  BlockingHttpClient();
  ~BlockingHttpClient();
  BlockingHttpClient(const BlockingHttpClient&) = delete;
  BlockingHttpClient& operator=(const BlockingHttpClient&) = delete;

  BlockingResponse Send(const BlockingRequest& request);

  // Ends every request in flight at once (they report kAborted), and every
  // later one before it starts, until Resume.
  void AbortAll();
  void Resume();

  // Requests currently inside Send.
  size_t inFlight() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
