/*
 * Fetches HTTP and local file addresses into memory on a worker thread and brings the answers back
 * through a reply queue. A request becomes a shared state record; Start either answers it on the
 * spot (scripted, offline, bad scheme) or hands it to the worker, which drives curl and ends the
 * transfer in Finish. From there Deliver queues the completion. The caller's handle, the worker
 * and queued replies share the record, so its fields are split by the thread that may touch them,
 * with atomics for what crosses over. The worker must be joined before its curl multi handle is
 * freed.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/net/url.h"

namespace net {
namespace {

// The status stays 0 and the body empty; the abort path in Run fills both in afterwards from what
// had already arrived.
HttpResponse Failure(HttpResult result, std::string error) {
  HttpResponse response;
  response.result = result;
  response.error = std::move(error);
  return response;
}

}  // namespace

namespace detail {

// Wakes the worker's poll from any thread, until the worker has stopped.
class Waker {
 public:
  // A caller may keep its HttpTransfer, and through it this object, longer than the client lives,
  // so the multi handle is borrowed and can be taken away by Close.
  explicit Waker(CURLM* multi) : multi_(multi) {}
  void Wake() {
    std::lock_guard lock(mutex_);
    if (multi_) curl_multi_wakeup(multi_);
  }
  // Taking the lock waits out a Wake in progress, so the multi handle can be freed once this
  // returns; later Wake calls do nothing.
  void Close() {
    std::lock_guard lock(mutex_);
    multi_ = nullptr;
  }

 private:
  std::mutex mutex_;
  CURLM* multi_;
};

// Shared by the caller's handle, the worker and the queued replies. It can hand out owning
// pointers to itself because curl's callbacks receive only a raw pointer, while a progress report
// has to keep the state alive until it runs.
struct TransferState : std::enable_shared_from_this<TransferState> {
  // Set before the worker sees the state, then only read.
  std::string url;
  HttpOptions options;
  // A POST's body and the request's extra header lines.
  std::optional<std::string> postBody;
  std::vector<std::string> headers;
  // Copied from the client at the start, so the worker never reads the client's own setting, which
  // the main thread may change.
  double latency = 0;
  // Stays null for a transfer that was answered without the worker.
  std::shared_ptr<Waker> waker;
  CurlWorker* worker = nullptr;
  // Held from the hand-over to the worker until the reply is queued for the
  // main thread: the scheduler's idle signal.
  engine::Scheduler::WorkToken work;

  std::atomic<float> progress{0};
  std::atomic<uint64_t> downloaded{0};
  // Set before the completion is queued; from then on Abort does nothing.
  std::atomic<bool> done{false};
  // Only a request: the worker acts on it, either in its sweep of running transfers or in
  // OnTransferInfo.
  std::atomic<bool> abortRequested{false};
  std::atomic<bool> cancelled{false};
  // Set on the worker when a report is queued and cleared by that report when it runs, which keeps
  // reports from piling up behind a slow main thread.
  std::atomic<bool> progressQueued{false};

  // Main thread only.
  HttpClient::Completion completion;
  HttpClient::Progress onProgress;

  // Worker only.
  CURL* easy = nullptr;
  // Curl keeps the pointer and does not copy the list, so it is freed only after the easy handle.
  curl_slist* headerList = nullptr;
  std::string body;
  // Tells a body cut off by WriteBody from any other write error, since curl reports both with the
  // same code.
  bool overflow = false;
  // Some hop so far was https; a plain http hop was refused.
  bool viaHttps = false;
  bool refusedHop = false;
  // Starts at -1 so that the first callback, even with 0 bytes received, counts as a change and is
  // reported.
  curl_off_t lastReported = -1;
  // Curl writes here for as long as the easy handle lives; an empty text makes ResponseFor fall
  // back to curl's general wording for the code.
  char errorText[CURL_ERROR_SIZE] = {};
};

// One thread that runs every transfer through a curl multi handle.
class CurlWorker {
 public:
  using Finished = std::function<void(const std::shared_ptr<TransferState>&, HttpResponse)>;
  using Progressed = std::function<void(const std::shared_ptr<TransferState>&)>;

  // Both run on the worker thread: a transfer has ended, or has new bytes.
  CurlWorker(Finished finished, Progressed progressed);
  ~CurlWorker();

  void Start(std::shared_ptr<TransferState> state);
  const std::shared_ptr<Waker>& waker() const { return waker_; }
  size_t active() const { return active_.load(); }

  // Called from curl's callbacks on the worker.
  void ReportProgress(TransferState& state);

 private:
  void Run();
  // False means the transfer has already been finished with an error, so the caller must not put
  // it among the running ones.
  bool Add(const std::shared_ptr<TransferState>& state);
  void Finish(const std::shared_ptr<TransferState>& state, HttpResponse response);
  HttpResponse ResponseFor(TransferState& state, CURLcode code);
  HttpResponse ReadLocalFile(TransferState& state);

  Finished finished_;
  Progressed progressed_;
  CURLM* multi_;
  std::shared_ptr<Waker> waker_;
  // Guards incoming_ and stopping_, the two members that other threads and the worker both change
  // or read without atomics.
  std::mutex mutex_;
  std::vector<std::shared_ptr<TransferState>> incoming_;
  bool stopping_ = false;
  // Raised by Start on the calling thread, lowered by Finish on the worker.
  std::atomic<size_t> active_{0};
  std::thread thread_;
};

namespace {

// The limit is checked before anything is appended, so the kept body never exceeds it. With a
// limit of 1000 and 900 bytes held, a block of 100 is kept, while one of 101 is dropped whole and
// ends the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& state = *static_cast<TransferState*>(user);
  const size_t bytes = size * count;
  if (state.body.size() + bytes > state.options.maxBodyBytes) {
    state.overflow = true;
    return 0;  // curl ends the transfer with a write error
  }
  state.body.append(data, bytes);
  state.downloaded.store(state.body.size(), std::memory_order_relaxed);
  state.work.Progressed();
  return bytes;
}

// A non-zero return makes curl end the transfer as aborted by callback. The total is 0 while the
// length is unknown, and progress then stays where it was; with 512 of 2048 bytes it becomes 0.25.
int OnTransferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& state = *static_cast<TransferState*>(user);
  if (state.abortRequested.load()) return 1;
  if (total > 0) {
    state.progress.store(std::min(1.0f, static_cast<float>(now) / static_cast<float>(total)),
                         std::memory_order_relaxed);
  }
  // Curl also calls this when nothing has moved, so only a changed byte count leads to a report.
  if (now != state.lastReported) {
    state.lastReported = now;
    state.worker->ReportProgress(state);
  }
  return 0;
}

// Runs before every request of a transfer, redirects included, once the
// connection stands. Plain http is for the loopback only (the local content
// server, tests): a redirect may land on it from http on 127.0.0.1, never
// after https and never on another host, so a redirect cannot strip TLS.
int CheckHop(void* user, char* primaryIp, char*, int, int) {
  auto& state = *static_cast<TransferState*>(user);
  char* url = nullptr;
  long redirects = 0;
  curl_easy_getinfo(state.easy, CURLINFO_EFFECTIVE_URL, &url);
  curl_easy_getinfo(state.easy, CURLINFO_REDIRECT_COUNT, &redirects);
  if (UrlScheme(url ? url : "") == "https") {
    state.viaHttps = true;
    return CURL_PREREQFUNC_OK;
  }
  if (redirects == 0 || (!state.viaHttps && IsLoopbackAddress(primaryIp ? primaryIp : ""))) {
    return CURL_PREREQFUNC_OK;
  }
  // An abort by the caller ends with the same curl code, so this flag is what lets ResponseFor
  // name the right cause.
  state.refusedHop = true;
  return CURL_PREREQFUNC_ABORT;
}

// Rounds to the nearest millisecond: 0.0126 seconds gives 12.6 + 0.5 = 13.1, cut to 13. Zero and
// negative values give 0.
long Milliseconds(double seconds) { return seconds <= 0 ? 0 : static_cast<long>(seconds * 1000.0 + 0.5); }

}  // namespace

CurlWorker::CurlWorker(Finished finished, Progressed progressed)
    : finished_(std::move(finished)), progressed_(std::move(progressed)) {
  static std::once_flag once;
  // Curl's global set-up is process-wide, so it runs once however many clients are made.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  waker_ = std::make_shared<Waker>(multi_);
  // Started last, because Run uses the multi handle and the other members straight away.
  thread_ = std::thread([this] { Run(); });
}

// The order matters: the flag is set before the wake-up so that the worker sees it, the wake-up
// saves waiting out the poll, and the join makes sure nobody uses the multi handle when it is
// freed. Closing the waker before waking would turn the wake-up into nothing.
CurlWorker::~CurlWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  waker_->Wake();
  thread_.join();
  waker_->Close();
  curl_multi_cleanup(multi_);
}

void CurlWorker::Start(std::shared_ptr<TransferState> state) {
  state->worker = this;
  state->waker = waker_;
  // Counted before the hand-over; otherwise a fast worker could lower the count in Finish before
  // it was raised, and the unsigned number would wrap.
  ++active_;
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(state));
  }
  // A wake-up sent while the worker is not polling is kept by curl and ends its next poll at once,
  // so a new transfer is not left waiting.
  waker_->Wake();
}

void CurlWorker::ReportProgress(TransferState& state) {
  // One report waits at a time; it reads the newest figures when it runs.
  if (!state.progressQueued.exchange(true)) progressed_(state.shared_from_this());
}

// Each round takes in new transfers, ends aborted ones, lets curl work, collects what has finished
// and then sleeps in the poll. Curl's handles are used on this thread, so they need no lock.
void CurlWorker::Run() {
  std::vector<std::shared_ptr<TransferState>> running;
  for (;;) {
    std::vector<std::shared_ptr<TransferState>> fresh;
    bool stop = false;
    {
      std::lock_guard lock(mutex_);
      // Swapping empties the shared list in one step, so the lock is not held while transfers are
      // set up or files are read.
      fresh.swap(incoming_);
      stop = stopping_;
    }
    if (stop) {
      // The client is going away: nothing is reported any more.
      for (auto& state : running) {
        // An easy handle has to leave the multi handle before it is freed, and its header list
        // goes after it.
        curl_multi_remove_handle(multi_, state->easy);
        curl_easy_cleanup(state->easy);
        state->easy = nullptr;
        curl_slist_free_all(state->headerList);
        state->headerList = nullptr;
        state->done = true;
        state->work.Release();
      }
      // These were never given a curl handle or header list, so only the flag and the work token
      // need settling.
      for (auto& state : fresh) {
        state->done = true;
        state->work.Release();
      }
      return;
    }
    for (auto& state : fresh) {
      if (UrlScheme(state->url) == "file") {
        // The file is read in full right here, so other transfers wait meanwhile; it never joins
        // the running list.
        Finish(state, ReadLocalFile(*state));
      } else if (Add(state)) {
        running.push_back(state);
      }
    }
    // This runs after new transfers are added and before curl is driven, so one aborted before its
    // first round ends without sending anything.
    std::erase_if(running, [this](const std::shared_ptr<TransferState>& state) {
      if (!state->abortRequested.load()) return false;
      HttpResponse response = Failure(HttpResult::kConnectionError, "Request aborted");
      response.aborted = true;
      // Status and partial body are taken before Finish, which frees the easy handle the status is
      // read from.
      curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
      response.body = std::move(state->body);
      Finish(state, std::move(response));
      return true;
    });

    int stillRunning = 0;
    // Drives all transfers without blocking; the write, progress and hop callbacks run on this
    // thread from inside curl.
    curl_multi_perform(multi_, &stillRunning);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto it = std::find_if(running.begin(), running.end(),
                             [&](const auto& state) { return state->easy == message->easy_handle; });
      if (it == running.end()) continue;
      // A copy of the pointer, because erasing the list entry would otherwise drop the worker's
      // hold on the state that is about to be finished.
      std::shared_ptr<TransferState> state = *it;
      running.erase(it);
      // The result code is copied out before Finish removes the handle, since removal invalidates
      // curl's message.
      Finish(state, ResponseFor(*state, message->data.result));
    }
    // Sleeps until a socket is ready, a curl timer is due or someone calls Wake, for at most 1000
    // milliseconds.
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
}

// Curl is given raw pointers into the state, so the state must stay in the running list, at a
// fixed address, until Finish has freed the handle.
bool CurlWorker::Add(const std::shared_ptr<TransferState>& state) {
  CURL* easy = curl_easy_init();
  if (!easy) {
    Finish(state, Failure(HttpResult::kConnectionError, "Cannot start a transfer"));
    return false;
  }
  state->easy = easy;
  const HttpOptions& options = state->options;
  curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
  if (state->postBody) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // Curl does not copy these bytes, so postBody must stay unchanged during the transfer. The
    // explicit size lets the body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state->postBody->data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state->postBody->size()));
    // The whole body goes at once, without waiting for a "100 Continue".
    state->headerList = curl_slist_append(state->headerList, "Expect:");
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  for (const std::string& line : state->headers) state->headerList = curl_slist_append(state->headerList, line.c_str());
  if (state->headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state->headerList);
  // Keeps curl from using signals for its time-outs, which would not suit a process with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // From https, redirects stay on https; from http, CheckHop keeps them on
  // the loopback.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, UrlScheme(state->url) == "https" ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, CheckHop);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, state.get());
  // With a limit of 0 a redirect is not an error but the answer: a 302 comes back as a success
  // with status 302. With a limit of 5, the sixth redirect ends as a protocol error.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(options.maxRedirects, 0)));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options.timeoutSeconds));
  // Lets curl refuse a body whose announced length is too large before reading it; WriteBody
  // catches those that announce none.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  // The loopback never goes through a proxy from the environment.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Perchline");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
  // Curl leaves the progress callback uncalled unless this is switched off, and with it both
  // progress reports and the abort check would be lost.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, state.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state->errorText);
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    Finish(state, Failure(HttpResult::kConnectionError, "Cannot start a transfer"));
    return false;
  }
  return true;
}

// Must run before Finish, as it reads the status from the live easy handle. The body is moved out
// whatever the code, so an error page or a partial body still reaches the caller.
HttpResponse CurlWorker::ResponseFor(TransferState& state, CURLcode code) {
  HttpResponse response;
  long status = 0;
  curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
  response.statusCode = status;
  const std::string detail = state.errorText[0] ? state.errorText : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OK:
      // Curl counts any complete answer as a success, so the status decides here: 404 becomes a
      // protocol error, 304 stays a success.
      if (status >= 400) {
        response.result = HttpResult::kProtocolError;
        response.error = "HTTP status " + std::to_string(status);
      } else {
        response.result = HttpResult::kSuccess;
      }
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      response.result = HttpResult::kConnectionError;
      if (state.refusedHop) {
        response.error = "A redirect to plain http outside the loopback was refused";
      } else {
        response.error = "Request aborted";
        response.aborted = true;
      }
      break;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      // Too large can show in two ways, by curl's own length check or by the overflow flag from
      // WriteBody; a write error without the flag is treated as a broken transfer.
      response.result = state.overflow || code == CURLE_FILESIZE_EXCEEDED ? HttpResult::kDataProcessingError
                                                                          : HttpResult::kConnectionError;
      response.error = response.result == HttpResult::kDataProcessingError
                           ? "Body larger than " + std::to_string(state.options.maxBodyBytes) + " bytes"
                           : detail;
      break;
    case CURLE_BAD_CONTENT_ENCODING:
      response.result = HttpResult::kDataProcessingError;
      response.error = detail;
      break;
    case CURLE_TOO_MANY_REDIRECTS:
      response.result = HttpResult::kProtocolError;
      response.error = "Redirect limit exceeded";
      break;
    // Failed lookups, refused connections and time-outs all end up here.
    default:
      response.result = HttpResult::kConnectionError;
      response.error = detail;
      break;
  }
  response.body = std::move(state.body);
  return response;
}

HttpResponse CurlWorker::ReadLocalFile(TransferState& state) {
  const auto path = FilePathFromUrl(state.url);
  if (!path) return Failure(HttpResult::kConnectionError, "Not a local file address");
  // The error-code overloads report failures as values; an exception leaving the worker thread
  // would end the process.
  std::error_code ec;
  // Follows links, so a link to a device or a folder is refused too.
  if (!std::filesystem::is_regular_file(*path, ec)) {
    return Failure(HttpResult::kConnectionError, "No such regular file");
  }
  const auto size = std::filesystem::file_size(*path, ec);
  if (ec) return Failure(HttpResult::kConnectionError, "Cannot read the file");
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > state.options.maxBodyBytes) {
    return Failure(HttpResult::kDataProcessingError,
                   "Body larger than " + std::to_string(state.options.maxBodyBytes) + " bytes");
  }
  std::ifstream in(*path, std::ios::binary);
  std::string body(static_cast<size_t>(size), '\0');
  // Reading fewer bytes than the size taken above counts as a failure, for instance when the file
  // shrank in between. An empty file reads 0 bytes and succeeds with an empty body.
  if (!in.read(body.data(), static_cast<std::streamsize>(size))) {
    return Failure(HttpResult::kConnectionError, "Cannot read the file");
  }
  HttpResponse response;
  response.result = HttpResult::kSuccess;
  response.body = std::move(body);
  state.downloaded.store(response.body.size());
  return response;
}

// The common end of a transfer on the worker: curl finishes, failures to start, aborts and local
// files. The last has no easy handle, hence the test.
void CurlWorker::Finish(const std::shared_ptr<TransferState>& state, HttpResponse response) {
  if (state->easy) {
    curl_multi_remove_handle(multi_, state->easy);
    curl_easy_cleanup(state->easy);
    state->easy = nullptr;
  }
  curl_slist_free_all(state->headerList);
  state->headerList = nullptr;
  // Also brings a transfer of unknown length, whose progress never moved, to 1; a failed one keeps
  // the share it reached.
  if (response.result == HttpResult::kSuccess) state->progress.store(1.0f);
  state->done.store(true);
  finished_(state, std::move(response));
  // Counted until the reply is queued for the main thread, so whoever sees
  // no transfer left gets every answer by the next frame; the count first,
  // so that an idle scheduler never sees it still up.
  --active_;
  state->work.Release();
}

}  // namespace detail

using detail::TransferState;

std::string_view HttpResultName(HttpResult result) {
  switch (result) {
    case HttpResult::kInProgress: return "InProgress";
    case HttpResult::kSuccess: return "Success";
    case HttpResult::kConnectionError: return "ConnectionError";
    case HttpResult::kProtocolError: return "ProtocolError";
    case HttpResult::kDataProcessingError: return "DataProcessingError";
  }
  return "?";
}

// Relaxed reads suffice for a display figure, but progress and byte count are separate values and
// may be a step apart.
float HttpTransfer::progress() const { return state_->progress.load(std::memory_order_relaxed); }
uint64_t HttpTransfer::downloadedBytes() const { return state_->downloaded.load(std::memory_order_relaxed); }
bool HttpTransfer::isDone() const { return state_->done.load(); }
const std::string& HttpTransfer::url() const { return state_->url; }

// Returns without waiting; the worker ends the transfer after the wake-up. If it completes in the
// meantime, its ordinary result is delivered instead.
void HttpTransfer::Abort() {
  if (state_->done.load()) return;
  state_->abortRequested.store(true);
  if (state_->waker) state_->waker->Wake();
}

// The flag stops replies that are already queued, and the callbacks are dropped here even if the
// transfer is done and Abort has nothing left to do. They are plain members shared with those
// replies, hence the main thread rule.
void HttpTransfer::Cancel() {
  state_->cancelled.store(true);
  state_->completion = nullptr;
  state_->onProgress = nullptr;
  Abort();
}

namespace {

struct ClientSlot {
  explicit ClientSlot(engine::Engine&) {}
  std::unique_ptr<HttpClient> client;
};

}  // namespace

HttpClient::HttpClient(engine::Scheduler& scheduler) : scheduler_(scheduler), replies_(scheduler) {
  worker_ = std::make_unique<detail::CurlWorker>(
      [this](const std::shared_ptr<TransferState>& state, HttpResponse response) {
        // Runs on the worker, which is why the latency comes from the state and not from the
        // client.
        Deliver(state, std::move(response), state->latency);
      },
      [this](const std::shared_ptr<TransferState>& state) {
        replies_.After(0, [state] {
          // Cleared before the figures are read, so bytes that arrive during the callback can
          // queue another report instead of going unannounced.
          state->progressQueued.store(false);
          if (state->cancelled.load() || !state->onProgress) return;
          state->onProgress(state->progress.load(), state->downloaded.load());
        });
      });
}

// Defined here because the worker's type is incomplete in the header and its unique_ptr needs the
// full type to delete it.
HttpClient::~HttpClient() = default;

HttpClient& HttpClient::Of(engine::Engine& engine) {
  ClientSlot& slot = engine.Extension<ClientSlot>();
  if (!slot.client) slot.client = std::make_unique<HttpClient>(engine.scheduler());
  return *slot.client;
}

void HttpClient::FailNextCall(HttpResult result, std::string error, long statusCode) {
  HttpResponse response;
  response.result = result;
  response.error = std::move(error);
  response.statusCode = statusCode;
  // Holds one answer only: a second call before the next transfer replaces the first.
  nextResponse_ = std::move(response);
}

void HttpClient::RespondNext(HttpResponse response) { nextResponse_ = std::move(response); }

size_t HttpClient::activeCount() const { return worker_->active(); }

std::shared_ptr<HttpTransfer> HttpClient::Get(std::string url, Completion done, HttpOptions options,
                                              Progress progress) {
  auto state = std::make_shared<TransferState>();
  state->url = std::move(url);
  state->options = options;
  return Start(std::move(state), std::move(done), std::move(progress));
}

std::shared_ptr<HttpTransfer> HttpClient::Post(std::string url, std::string body, std::vector<std::string> headers,
                                               Completion done, HttpOptions options) {
  auto state = std::make_shared<TransferState>();
  state->url = std::move(url);
  // What a POST carries is for the address it names, never for a redirect.
  options.maxRedirects = 0;
  // A file address is therefore turned away in Start as an unsupported scheme, even if the caller
  // had allowed local files.
  options.allowLocalFiles = false;
  state->options = options;
  state->postBody = std::move(body);
  state->headers = std::move(headers);
  return Start(std::move(state), std::move(done), {});
}

// The checks run in a fixed order: a scripted answer comes first and is used up even when offline
// or for an address that would be refused, then the offline setting, then the scheme.
std::shared_ptr<HttpTransfer> HttpClient::Start(std::shared_ptr<detail::TransferState> state, Completion done,
                                                Progress progress) {
  const HttpOptions& options = state->options;
  state->latency = latency_;
  state->completion = std::move(done);
  state->onProgress = std::move(progress);
  auto transfer = std::make_shared<HttpTransfer>(state);

  // Answers without the worker, so no work token is taken and activeCount does not rise. The
  // returned handle already reads as done, while the completion still goes through the queue.
  auto answerAtOnce = [&](HttpResponse response) {
    state->done.store(true);
    if (response.result == HttpResult::kSuccess) {
      state->downloaded.store(response.body.size());
      state->progress.store(1.0f);
    }
    Deliver(state, std::move(response), latency_);
  };
  if (nextResponse_) {
    HttpResponse scripted = std::move(*nextResponse_);
    nextResponse_.reset();
    answerAtOnce(std::move(scripted));
    return transfer;
  }
  if (offline_) {
    answerAtOnce(Failure(HttpResult::kConnectionError, "Cannot connect to destination host (offline)"));
    return transfer;
  }
  const std::string scheme = UrlScheme(state->url);
  // An "ftp" address fails here, and so does "file" unless the options allow it; the scheme is
  // quoted in the error.
  const bool accepted = scheme == "http" || scheme == "https" || (scheme == "file" && options.allowLocalFiles);
  if (!accepted) {
    answerAtOnce(Failure(HttpResult::kConnectionError, "Unsupported address scheme \"" + scheme + "\""));
    return transfer;
  }
  // Taken before the hand-over, because the worker uses and releases the token and may do so as
  // soon as it has the state.
  state->work = scheduler_.BeginWork();
  worker_->Start(state);
  return transfer;
}

// Called on the worker for finished transfers and on the calling thread for immediate answers;
// both only queue the reply.
void HttpClient::Deliver(const std::shared_ptr<TransferState>& state, HttpResponse response, double delay) {
  // Shared, so that the scheduler's copies of the action do not copy the body.
  auto shared = std::make_shared<const HttpResponse>(std::move(response));
  replies_.After(delay, [state, shared] {
    // Tested when the reply runs, not when it is queued, as Cancel may come in between.
    if (state->cancelled.load()) return;
    // Moved out before the call, so a completion that cancels its own transfer does not destroy
    // the function being run. Emptying the state also breaks the cycle that arises when a callback
    // holds its own handle.
    Completion done = std::move(state->completion);
    state->completion = nullptr;
    state->onProgress = nullptr;
    if (done) done(*shared);
  });
}

}  // namespace net
