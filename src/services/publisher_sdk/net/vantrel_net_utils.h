#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {
class BlockingHttpClient;
}

namespace publisher_sdk {

// A non-2xx answer: the message is the status's name and the answer's body
// with nothing between ("NotFound" "missing" gives "NotFoundmissing"), or the
// number when the status has no name.
class HttpStatusException : public std::runtime_error {
 public:
  HttpStatusException(long status, const std::string& message) : std::runtime_error(message), status_(status) {}
  long status() const { return status_; }

 private:
  long status_;
};

// No answer within the request's time-out.
class HttpTimeoutException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No answer at all: refused, unreachable, cut off, or aborted at quit.
class HttpTransportException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The sites the connectivity check asks, by the device's language; any
// well-known site that answers serves.
struct ConnectivitySites {
  std::string persian = "https://www.aparat.com/";
  std::string chinese = "https://www.baidu.com/";
  std::string other = "https://www.google.com/";
};

// The SDK's blocking HTTP: from a worker thread, never the main one. One
// client for the whole run; each request has its own handle, time-out and
// answer, so both workers may send at once. Only https is sent, and plain
// http to 127.0.0.1 (see net::IsBlockingUrlAllowed); another address throws
// std::invalid_argument.
class VantrelNetUtils {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  static constexpr std::chrono::seconds kDefaultTimeout{100};

  // `locale` is the device's locale name ("fa_IR.UTF-8"), read once.
  VantrelNetUtils(ConnectivitySites sites, std::string locale);
  ~VantrelNetUtils();
  VantrelNetUtils(const VantrelNetUtils&) = delete;
  VantrelNetUtils& operator=(const VantrelNetUtils&) = delete;

  // Sends and returns the body of a 2xx answer. A body that is empty or only
  // white space is not sent; otherwise it goes as UTF-8 "application/json".
  // Headers follow in the given order. A time-out of zero means 100 seconds.
  std::string DoRequest(std::string_view method, std::string_view url, const Headers& headers,
                        std::optional<std::string_view> jsonBody, std::chrono::milliseconds timeout);
  std::string DoRequest(std::string_view method, std::string_view url, std::optional<std::string_view> jsonBody,
                        std::chrono::milliseconds timeout);
  std::string DoRequest(std::string_view method, std::string_view url, const Headers& headers,
                        std::chrono::milliseconds timeout);
  std::string DoRequest(std::string_view method, std::string_view url, std::chrono::milliseconds timeout);

  // Whether a well-known site answers within `timeoutMillis`; false at once
  // without a URL. The URL itself is not asked: the site comes from the
  // settings, by the device's language.
  bool HasInternet(int timeoutMillis, std::optional<std::string_view> url);
  // The site HasInternet asks.
  const std::string& ConnectivitySite() const;

  static std::chrono::milliseconds EffectiveTimeout(std::chrono::milliseconds timeout);

  // Ends requests in flight (they throw HttpTransportException) and refuses
  // new ones until Resume: the app quits.
  void AbortAll();
  void Resume();
  size_t inFlight() const;

 private:
  std::unique_ptr<net::BlockingHttpClient> client_;
  ConnectivitySites sites_;
  std::string locale_;
};

}  // namespace publisher_sdk
