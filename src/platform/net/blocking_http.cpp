#include "platform/net/blocking_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <set>
#include <vector>

namespace net {
namespace {

// The body being received and its limit.
struct Sink {
  std::string body;
  uint64_t limit = 0;
  bool overflow = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  const size_t bytes = size * count;
  if (sink.body.size() + bytes > sink.limit) {
    sink.overflow = true;
    return 0;  // curl ends the transfer with a write error
  }
  sink.body.append(data, bytes);
  return bytes;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Scheme and host of an address as curl itself reads it, so that the rule
// below judges the same host the request goes to.
bool SchemeAndHost(std::string_view url, std::string* scheme, std::string* host) {
  CURLU* parsed = curl_url();
  if (!parsed) return false;
  const std::string text(url);
  bool ok = curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
  char* part = nullptr;
  if (ok && curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    *scheme = part;
    curl_free(part);
  } else {
    ok = false;
  }
  part = nullptr;
  if (ok && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    *host = part;
    curl_free(part);
  } else {
    ok = false;
  }
  curl_url_cleanup(parsed);
  return ok;
}

BlockingResponse Failure(BlockingResult result, std::string error) {
  BlockingResponse response;
  response.result = result;
  response.error = std::move(error);
  return response;
}

}  // namespace

bool IsBlockingUrlAllowed(std::string_view url) {
  if (HasLineBreak(url)) return false;
  std::string scheme;
  std::string host;
  if (!SchemeAndHost(url, &scheme, &host)) return false;
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "https") return !host.empty();
  return scheme == "http" && host == "127.0.0.1";
}

struct BlockingHttpClient::Impl {
  Impl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, Lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, Unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    // Name lookups and TLS sessions only: curl does not support one
    // connection cache used by concurrent threads.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~Impl() {
    for (CURLM* multi : idle) curl_multi_cleanup(multi);
    curl_share_cleanup(share);
  }

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->locks[Slot(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[Slot(data)].unlock(); }
  static size_t Slot(curl_lock_data data) {
    const auto index = static_cast<size_t>(data);
    return index < CURL_LOCK_DATA_LAST ? index : 0;
  }

  BlockingResponse Run(const BlockingRequest& request);
  // A multi handle from the idle ones, with the connections its earlier
  // requests left open, or a new one.
  CURLM* TakeMulti();
  void ReturnMulti(CURLM* multi);

  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  // Requests in flight, each woken from its poll by AbortAll.
  mutable std::mutex mutex;
  std::set<CURLM*> running;
  bool aborting = false;
  // Each keeps its own connection cache: a request takes one alone, so no
  // cache is used by two threads at once, and the next request to the same
  // host goes over the connection left open.
  std::vector<CURLM*> idle;
};

// More than the workers that send at once: the rest are closed.
constexpr size_t kMaxIdleMultis = 4;

CURLM* BlockingHttpClient::Impl::TakeMulti() {
  {
    std::lock_guard lock(mutex);
    if (!idle.empty()) {
      CURLM* multi = idle.back();
      idle.pop_back();
      return multi;
    }
  }
  return curl_multi_init();
}

void BlockingHttpClient::Impl::ReturnMulti(CURLM* multi) {
  {
    std::lock_guard lock(mutex);
    if (idle.size() < kMaxIdleMultis) {
      idle.push_back(multi);
      return;
    }
  }
  curl_multi_cleanup(multi);
}

BlockingResponse BlockingHttpClient::Impl::Run(const BlockingRequest& request) {
  if (!IsBlockingUrlAllowed(request.url)) {
    return Failure(BlockingResult::kRefused, "Only https, or http to 127.0.0.1, is sent: " + request.url);
  }
  if (request.method.empty() || HasLineBreak(request.method)) {
    return Failure(BlockingResult::kRefused, "Not a request method");
  }
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
      curl_slist_free_all(headers);
      return Failure(BlockingResult::kRefused, "Not a header: " + name);
    }
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  // Without a body curl would name a form's type; with one, the caller's.
  const std::string contentType = request.body ? "Content-Type: " + request.contentType : "Content-Type:";
  headers = curl_slist_append(headers, contentType.c_str());
  // No "Expect: 100-continue" round trip before a body.
  headers = curl_slist_append(headers, "Expect:");

  CURL* easy = curl_easy_init();
  CURLM* multi = TakeMulti();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) ReturnMulti(multi);
    curl_slist_free_all(headers);
    return Failure(BlockingResult::kTransportError, "Cannot start a request");
  }
  Sink sink;
  sink.limit = request.maxBodyBytes;
  char errorText[CURL_ERROR_SIZE] = {};
  const long timeoutMs = std::max<long>(1, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_SHARE, share);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Perchline");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  const std::string& method = request.method;
  if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (request.body || method == "POST" || method == "PUT" || method == "PATCH") {
    // The body as given, or an empty one (Content-Length: 0).
    static const char kNone[] = "";
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body ? request.body->data() : kNone);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body ? request.body->size() : 0));
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  curl_multi_add_handle(multi, easy);

  bool aborted = false;
  {
    std::lock_guard lock(mutex);
    aborted = aborting;
    if (!aborted) running.insert(multi);
  }
  CURLcode code = CURLE_OK;
  bool finished = false;
  bool multiBroken = false;
  while (!aborted && !finished) {
    int stillRunning = 0;
    if (curl_multi_perform(multi, &stillRunning) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      multiBroken = true;
      break;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE) {
        code = message->data.result;
        finished = true;
      }
    }
    if (finished) break;
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    std::lock_guard lock(mutex);
    aborted = aborting;
  }
  {
    std::lock_guard lock(mutex);
    running.erase(multi);
  }

  BlockingResponse response;
  if (aborted) {
    response = Failure(BlockingResult::kAborted, "Request aborted");
  } else if (finished && code == CURLE_OK) {
    response.result = BlockingResult::kAnswered;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
    response.body = std::move(sink.body);
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    response = Failure(BlockingResult::kTimedOut, "No answer within " + std::to_string(timeoutMs) + " ms");
  } else if (sink.overflow) {
    response = Failure(BlockingResult::kTransportError,
                       "Answer larger than " + std::to_string(request.maxBodyBytes) + " bytes");
  } else {
    response = Failure(BlockingResult::kTransportError, errorText[0] ? errorText : curl_easy_strerror(code));
  }
  // A transfer cut off midway closes its connection here; a finished one
  // stays open in the multi's cache for the next request.
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  if (multiBroken) {
    curl_multi_cleanup(multi);
  } else {
    ReturnMulti(multi);
  }
  curl_slist_free_all(headers);
  return response;
}

BlockingHttpClient::BlockingHttpClient() : impl_(std::make_unique<Impl>()) {}
BlockingHttpClient::~BlockingHttpClient() = default;

BlockingResponse BlockingHttpClient::Send(const BlockingRequest& request) { return impl_->Run(request); }

void BlockingHttpClient::AbortAll() {
  std::lock_guard lock(impl_->mutex);
  impl_->aborting = true;
  for (CURLM* multi : impl_->running) curl_multi_wakeup(multi);
}

void BlockingHttpClient::Resume() {
  std::lock_guard lock(impl_->mutex);
  impl_->aborting = false;
}

size_t BlockingHttpClient::inFlight() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->running.size();
}

}  // namespace net
