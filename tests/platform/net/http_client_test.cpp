/*
 * Runs the asynchronous HTTP client against a real server on the loopback, with a headless app
 * pumped on the test thread to deliver the callbacks. Fetch starts a transfer whose callbacks
 * write into a shared Outcome, and FetchAndWait pumps until the completion has arrived and checks
 * that it came once and on the main thread. Tests that need to act in the middle of a transfer
 * call Fetch and pump by themselves. Routes are registered before the server starts, and handlers
 * that must hang wait until the server is released.
 */
#include "platform/net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/net/url.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using device::testing::PumpUntil;
using device::testing::Settle;
using test_support::LoopbackServer;

// What a completion and the progress reports delivered, and on which thread.
struct Outcome {
  // A count and not a flag, so that a second completion shows up as 2.
  int calls = 0;
  // Set with |= by both callbacks, so one call on a wrong thread stays visible whatever follows.
  bool offMainThread = false;
  HttpResponse response;
  // Progress fraction and byte count of each report, in the order they arrived.
  std::vector<std::pair<float, uint64_t>> reports;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // Must be called on the main thread, since the thread id taken here is the one the callbacks are
  // compared with. The callbacks hold the outcome by shared pointer, so one that arrives late
  // still writes to live memory.
  std::shared_ptr<HttpTransfer> Fetch(const std::string& url, const std::shared_ptr<Outcome>& outcome,
                                      HttpOptions options = {}) {
    const auto main = std::this_thread::get_id();
    return client->Get(
        url,
        [outcome, main](const HttpResponse& response) {
          ++outcome->calls;
          outcome->offMainThread |= std::this_thread::get_id() != main;
          outcome->response = response;
        },
        options,
        [outcome, main](float progress, uint64_t bytes) {
          outcome->offMainThread |= std::this_thread::get_id() != main;
          outcome->reports.emplace_back(progress, bytes);
        });
  }

  // Fetches and waits for the completion, then until the worker is idle and
  // everything posted has run, to catch a second call.
  std::shared_ptr<Outcome> FetchAndWait(const std::string& url, HttpOptions options = {}) {
    auto outcome = std::make_shared<Outcome>();
    Fetch(url, outcome, options);
    // Nothing has been pumped yet, so a call counted here would have run before Get returned. This
    // holds for refused URLs and scripted answers too, as they come through this helper as well.
    EXPECT_EQ(outcome->calls, 0) << "the completion ran inside Get";
    EXPECT_TRUE(PumpUntil(app, [&] { return outcome->calls > 0; })) << url;
    EXPECT_TRUE(Settle(app));
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->offMainThread);
    return outcome;
  }

  // Declared before the client, which takes this app's scheduler in its initializer. Members are
  // built in this order and destroyed in reverse, so the scheduler outlives the client.
  engine::HeadlessApp app;
  LoopbackServer server;
  // Atomic because the server's handlers raise it while the test thread reads it.
  std::atomic<int> hits{0};
  // Last, so it is destroyed first: it cancels its transfers while the server is still up.
  std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(app.engine().scheduler());
};

TEST_F(HttpClientTest, GetDeliversBodyStatusAndFullProgressOnTheMainThread) {
  server.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hello world", "text/plain");
  });
  server.Start();
  auto outcome = std::make_shared<Outcome>();
  // The handle is kept so that its state can be read after the completion has run.
  auto transfer = Fetch(server.Url("/hello"), outcome);
  ASSERT_TRUE(PumpUntil(app, [&] { return outcome->calls > 0; }));
  ASSERT_TRUE(Settle(app));

  EXPECT_EQ(outcome->calls, 1);
  EXPECT_FALSE(outcome->offMainThread);
  EXPECT_EQ(outcome->response.result, HttpResult::kSuccess);
  EXPECT_EQ(outcome->response.statusCode, 200);
  EXPECT_EQ(outcome->response.body, "hello world");
  EXPECT_TRUE(outcome->response.error.empty());
  EXPECT_TRUE(transfer->isDone());
  EXPECT_FLOAT_EQ(transfer->progress(), 1.0f);
  // "hello world" is 11 bytes long.
  EXPECT_EQ(transfer->downloadedBytes(), 11u);
  EXPECT_EQ(client->activeCount(), 0u);
}

TEST_F(HttpClientTest, PostSendsItsBodyAndHeadersFollowsNoRedirectAndKeepsAnErrorBody) {
  std::string seenBody;
  std::string seenTicket;
  // Keeps this value unless the request carries an Expect header. An absent header can thus be
  // told from one that is present but empty.
  std::string seenExpect = "unset";
  server.routes().Post("/call", [&](const httplib::Request& req, httplib::Response& res) {
    seenBody = req.body;
    seenTicket = req.get_header_value("X-Authorization");
    if (req.has_header("Expect")) seenExpect = req.get_header_value("Expect");
    res.status = 401;
    res.set_content(R"({"error":"NotLoggedIn"})", "application/json");
  });
  server.routes().Post("/moved", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    // Status 307 asks the client to repeat the same method and body at the new place. Following it
    // would therefore reach the /call handler and fill seenTicket again.
    res.set_redirect(server.Url("/call"), 307);
  });
  server.Start();
  // Large enough that some HTTP clients would first send "Expect: 100-continue" and hold the body
  // back until the server agrees, which costs an extra wait.
  const std::string big(4000, 'b');
  // Posts and waits like FetchAndWait, but through Post and with the ticket header added. It
  // returns a copy of the response, so the results of two calls can be compared after both have
  // ended.
  auto answer = [&](const std::string& path, const std::string& body) {
    auto outcome = std::make_shared<Outcome>();
    client->Post(server.Url(path), body, {"X-Authorization: abc123"},
                 [outcome](const HttpResponse& response) {
                   ++outcome->calls;
                   outcome->response = response;
                 });
    EXPECT_TRUE(PumpUntil(app, [&] { return outcome->calls > 0; }));
    EXPECT_TRUE(Settle(app));
    EXPECT_EQ(outcome->calls, 1);
    return outcome->response;
  };
  const HttpResponse refused = answer("/call", big);
  EXPECT_EQ(seenBody.size(), big.size());
  EXPECT_EQ(seenTicket, "abc123");
  EXPECT_EQ(seenExpect, "unset") << "a large body goes without waiting to be asked for";
  EXPECT_EQ(refused.result, HttpResult::kProtocolError);
  EXPECT_EQ(refused.statusCode, 401);
  EXPECT_EQ(refused.body, R"({"error":"NotLoggedIn"})");
  // A redirect could carry the ticket elsewhere: it is not followed.
  seenTicket.clear();
  const HttpResponse moved = answer("/moved", "{}");
  EXPECT_EQ(hits.load(), 1);
  EXPECT_EQ(moved.statusCode, 307);
  EXPECT_TRUE(seenTicket.empty());
}

TEST_F(HttpClientTest, StatusCodesMapToResultKinds) {
  server.routes().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    // A 204 answer has no body by the HTTP standard, so none is set and the body check below skips
    // it.
    if (res.status != 204) res.set_content("page " + std::string(req.matches[1]), "text/plain");
  });
  server.Start();
  struct Case {
    int status;
    HttpResult result;
  };
  // 399 and 400 sit on both sides of the border: statuses from 400 up count as protocol errors,
  // while an unfollowed 399 is still a success.
  for (const Case& c : {Case{200, HttpResult::kSuccess}, Case{204, HttpResult::kSuccess},
                        Case{399, HttpResult::kSuccess}, Case{400, HttpResult::kProtocolError},
                        Case{404, HttpResult::kProtocolError}, Case{503, HttpResult::kProtocolError}}) {
    SCOPED_TRACE(c.status);
    auto outcome = FetchAndWait(server.Url("/status/" + std::to_string(c.status)));
    EXPECT_EQ(outcome->response.result, c.result);
    EXPECT_EQ(outcome->response.statusCode, c.status);
    // The error text is empty exactly when the result is a success, so callers can log it without
    // checking the status.
    EXPECT_EQ(outcome->response.error.empty(), c.result == HttpResult::kSuccess);
    // An error page is kept for the caller to log.
    if (c.status != 204) {
      EXPECT_EQ(outcome->response.body, "page " + std::to_string(c.status));
    }
  }
}

TEST_F(HttpClientTest, TransferLongerThanItsTimeOutIsAConnectionError) {
  server.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    server.WaitForRelease();
    res.set_content("late", "text/plain");
  });
  server.Start();
  HttpOptions options;
  // The handler waits for a release that this test does not give, so the 0.2 seconds run out
  // before any answer is sent.
  options.timeoutSeconds = 0.2;
  auto outcome = FetchAndWait(server.Url("/slow"), options);
  EXPECT_EQ(outcome->response.result, HttpResult::kConnectionError);
  // A timeout and an Abort both end as kConnectionError. This flag is what tells them apart.
  EXPECT_FALSE(outcome->response.aborted);
  EXPECT_FALSE(outcome->response.error.empty());
  EXPECT_TRUE(outcome->response.body.empty());
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectionError) {
  const test_support::RefusingPort refusing;
  ASSERT_TRUE(refusing.ok());
  auto outcome = FetchAndWait(refusing.Url("/"));
  EXPECT_EQ(outcome->response.result, HttpResult::kConnectionError);
  // No status line was received, so the code stays at 0.
  EXPECT_EQ(outcome->response.statusCode, 0);
}

TEST_F(HttpClientTest, BodyCutOffPartWayIsAConnectionErrorWithThePartReceived) {
  server.routes().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    // Announces 1000 bytes but delivers 100: the first call has offset 0 and writes them, the
    // second has offset 100 and gives up. The client can see the loss because the announced length
    // is not reached.
    res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;  // the server drops the connection
      const std::string part(100, 'x');
      sink.write(part.data(), part.size());
      return true;
    });
  });
  server.Start();
  auto outcome = FetchAndWait(server.Url("/cut"));
  EXPECT_EQ(outcome->response.result, HttpResult::kConnectionError);
  // The part that did arrive is handed over, although the result is an error.
  EXPECT_EQ(outcome->response.body, std::string(100, 'x'));
}

TEST_F(HttpClientTest, BodyAboveTheLimitIsADataProcessingError) {
  server.routes().Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/octet-stream");
  });
  // No length announced: the limit must hold while the bytes arrive.
  server.routes().Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    const size_t total = std::stoul(req.matches[1]);
    res.set_chunked_content_provider("application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
      // Ends the stream properly once the total is sent. For 1000 bytes the chunks are 256, 256,
      // 256 and 232, and the next call has offset 1000 and finishes.
      if (offset >= total) {
        sink.done();
        return true;
      }
      const std::string chunk(std::min<size_t>(256, total - offset), 'c');
      sink.write(chunk.data(), chunk.size());
      return true;
    });
  });
  server.Start();
  struct Case {
    std::string path;
    HttpResult result;
  };
  HttpOptions options;
  // The limit is inclusive: 1000 bytes pass and 1001 fail. In the chunked case of 5000 the fourth
  // chunk would bring the count to 1024, so the transfer fails there and not at the end.
  options.maxBodyBytes = 1000;
  for (const Case& c : {Case{"/sized/1000", HttpResult::kSuccess}, Case{"/sized/1001", HttpResult::kDataProcessingError},
                        Case{"/chunked/1000", HttpResult::kSuccess},
                        Case{"/chunked/5000", HttpResult::kDataProcessingError}}) {
    SCOPED_TRACE(c.path);
    auto outcome = FetchAndWait(server.Url(c.path), options);
    EXPECT_EQ(outcome->response.result, c.result);
    // Holds for the failed cases too: whatever part of the body is kept may not exceed the limit.
    EXPECT_LE(outcome->response.body.size(), options.maxBodyBytes);
    if (c.result == HttpResult::kSuccess) {
      EXPECT_EQ(outcome->response.body.size(), 1000u);
    }
  }
}

// Fixture for ending a transfer that is truly under way: its data has begun to arrive but its end
// has not. The server is already started when the test body begins, so no further route is added
// there.
class StalledStreamTest : public HttpClientTest {
 protected:
  void SetUp() override {
    // One chunk, then the stream stalls until the test ends.
    server.routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          const std::string chunk(4096, 's');
          sink.write(chunk.data(), chunk.size());
          return true;
        }
        // The second call blocks here, on the server's side, with 4096 bytes already sent.
        // Returning false afterwards ends the stream without a proper finish.
        server.WaitForRelease();
        return false;
      });
    });
    server.Start();
  }
};

TEST_F(StalledStreamTest, AbortEndsTheTransferWithOneAbortedCompletion) {
  auto outcome = std::make_shared<Outcome>();
  auto transfer = Fetch(server.Url("/stall"), outcome);
  // Waits for the whole first chunk, so that Abort hits a running transfer and the size of the
  // kept body is known.
  ASSERT_TRUE(PumpUntil(app, [&] { return transfer->downloadedBytes() == 4096; }));
  transfer->Abort();
  ASSERT_TRUE(PumpUntil(app, [&] { return outcome->calls > 0; }));
  ASSERT_TRUE(Settle(app));
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_TRUE(transfer->isDone());
  EXPECT_EQ(outcome->response.result, HttpResult::kConnectionError);
  // Abort still reports to the caller, with this flag set and the bytes received so far. Cancel,
  // tested below, reports nothing.
  EXPECT_TRUE(outcome->response.aborted);
  EXPECT_EQ(outcome->response.body.size(), 4096u);
}

TEST_F(StalledStreamTest, CancelEndsTheTransferAndNoCallbackRunsAfterIt) {
  auto outcome = std::make_shared<Outcome>();
  auto transfer = Fetch(server.Url("/stall"), outcome);
  // Waits on the reports and not on the transfer's own counter, so progress callbacks are known to
  // have run before the cancel. A silent callback later then means that Cancel stopped it.
  ASSERT_TRUE(PumpUntil(app, [&] { return !outcome->reports.empty() && outcome->reports.back().second == 4096; }));
  transfer->Cancel();
  const size_t reportsAtCancel = outcome->reports.size();
  // No completion will come after a cancel, so the handle is polled instead.
  ASSERT_TRUE(PumpUntil(app, [&] { return transfer->isDone(); }));
  ASSERT_TRUE(Settle(app));
  EXPECT_EQ(outcome->calls, 0);
  // Compared with the count taken right after Cancel: a report that was still queued at that time
  // must be dropped as well.
  EXPECT_EQ(outcome->reports.size(), reportsAtCancel);
  EXPECT_EQ(client->activeCount(), 0u);
}

TEST_F(HttpClientTest, ProgressRisesFromHalfToWholeOnTheMainThread) {
  server.routes().Get("/halves", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(20000, "application/octet-stream", [this](size_t offset, size_t, httplib::DataSink& sink) {
      // The second half waits until the test has seen the first.
      if (offset > 0) server.WaitForRelease();
      // The halves hold different digits, so a body with swapped or repeated parts would fail the
      // comparison at the end.
      const std::string half(10000, offset == 0 ? '1' : '2');
      sink.write(half.data(), half.size());
      return true;
    });
  });
  server.Start();
  auto outcome = std::make_shared<Outcome>();
  auto transfer = Fetch(server.Url("/halves"), outcome);
  ASSERT_TRUE(PumpUntil(app, [&] {
    // 10000 of 20000 bytes is 0.5, which a float holds exactly, so comparing the pair with == is
    // sound here.
    return !outcome->reports.empty() && outcome->reports.back() == std::make_pair(0.5f, uint64_t{10000});
  }));
  EXPECT_FLOAT_EQ(transfer->progress(), 0.5f);
  EXPECT_EQ(outcome->calls, 0);
  server.Release();
  ASSERT_TRUE(PumpUntil(app, [&] { return outcome->calls > 0; }));

  EXPECT_FALSE(outcome->offMainThread);
  EXPECT_EQ(outcome->response.result, HttpResult::kSuccess);
  EXPECT_EQ(outcome->response.body, std::string(10000, '1') + std::string(10000, '2'));
  EXPECT_FLOAT_EQ(transfer->progress(), 1.0f);
  // How many reports arrive depends on how the network splits the data, so the loop checks rules
  // and not a fixed list: values stay in range, and neither progress nor bytes ever go back.
  for (size_t i = 0; i < outcome->reports.size(); ++i) {
    const auto [progress, bytes] = outcome->reports[i];
    EXPECT_GE(progress, 0.0f);
    EXPECT_LE(progress, 1.0f);
    EXPECT_LE(bytes, 20000u);
    if (i > 0) {
      EXPECT_GE(progress, outcome->reports[i - 1].first);
      EXPECT_GE(bytes, outcome->reports[i - 1].second);
    }
  }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsReachTheNetwork) {
  server.routes().Get("/count", [this](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("counted", "text/plain");
  });
  server.Start();
  // The address of the running server is used in most of the URLs, so a wrongly accepted one could
  // reach it and raise the hit count.
  const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
  // Besides foreign schemes the list has an address without a scheme, an empty string, and one
  // that begins with HTTP but lacks the colon.
  for (const std::string& url : std::vector<std::string>{"ftp://" + hostAndPort + "/count", "file:///etc/hostname", "gopher://" + hostAndPort + "/count",
        "javascript:alert(1)", hostAndPort + "/count", std::string(), "HTTP//" + hostAndPort + "/count"}) {
    SCOPED_TRACE(url);
    auto outcome = FetchAndWait(url);
    EXPECT_EQ(outcome->response.result, HttpResult::kConnectionError);
    EXPECT_TRUE(outcome->response.body.empty());
  }
  EXPECT_EQ(hits.load(), 0);
  // The scheme is not case-sensitive.
  auto outcome = FetchAndWait("HTTP://" + hostAndPort + "/count");
  EXPECT_EQ(outcome->response.body, "counted");
  EXPECT_EQ(hits.load(), 1);
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimitAndNeverToLocalFiles) {
  server.routes().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    // The number in the path is the count of redirects still to come, so /hop/5 needs five before
    // it lands.
    const int left = std::stoi(req.matches[1]);
    if (left == 0) {
      res.set_content("landed", "text/plain");
    } else {
      res.set_redirect("/hop/" + std::to_string(left - 1));
    }
  });
  server.routes().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/passwd");
  });
  server.Start();
  struct Case {
    std::string path;
    int maxRedirects;
    HttpResult result;
    long status;
    std::string body;
  };
  // With a limit of 5, /hop/6 is followed as far as /hop/1, whose 302 is then reported as a
  // protocol error. With a limit of 0 nothing is followed and the 302 itself counts as a success.
  // The redirect to a file fails as a connection error but keeps the 302 it came with.
  for (const Case& c : {Case{"/hop/0", 5, HttpResult::kSuccess, 200, "landed"},
                        Case{"/hop/5", 5, HttpResult::kSuccess, 200, "landed"},
                        Case{"/hop/6", 5, HttpResult::kProtocolError, 302, ""},
                        Case{"/hop/1", 0, HttpResult::kSuccess, 302, ""},
                        Case{"/to-file", 5, HttpResult::kConnectionError, 302, ""}}) {
    SCOPED_TRACE(c.path + " with " + std::to_string(c.maxRedirects));
    HttpOptions options;
    options.maxRedirects = c.maxRedirects;
    options.allowLocalFiles = true;  // even then a redirect may not read the disk
    auto outcome = FetchAndWait(server.Url(c.path), options);
    EXPECT_EQ(outcome->response.result, c.result);
    EXPECT_EQ(outcome->response.statusCode, c.status);
    if (!c.body.empty()) {
      EXPECT_EQ(outcome->response.body, c.body);
    }
    // A passwd file normally has an entry for root, so this text would show that the file was
    // read.
    EXPECT_EQ(outcome->response.body.find("root:"), std::string::npos);
  }
}

// This machine's first IPv4 address that is not the loopback, if it has one.
std::optional<std::string> NonLoopbackAddress() {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* entry = all; entry && !found; entry = entry->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before its family is read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    // The text is copied into the string, so the result stays valid after the list is freed.
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) && !IsLoopbackAddress(text)) found = text;
  }
  freeifaddrs(all);
  return found;
}

TEST_F(HttpClientTest, ARedirectLandsOnPlainHttpOnlyOnTheLoopback) {
  // A server reachable from outside the loopback, as any host on the network.
  const std::optional<std::string> address = NonLoopbackAddress();
  if (!address) GTEST_SKIP() << "this machine has no address besides the loopback";
  httplib::Server outside;
  outside.Get("/landed", [](const httplib::Request&, httplib::Response& res) { res.set_content("outside", "text/plain"); });
  // Bound to all interfaces, so it answers on the address found above. Binding apart from
  // listening gives the port number before the serving thread starts.
  const int outsidePort = outside.bind_to_any_port("0.0.0.0");
  ASSERT_GT(outsidePort, 0);
  // From here to the join the test uses EXPECT and not ASSERT. An early return would destroy a
  // thread that can still be joined, which ends the whole process.
  std::thread serving([&] { outside.listen_after_bind(); });

  const std::string elsewhere = "http://" + *address + ":" + std::to_string(outsidePort) + "/landed";
  server.routes().Get("/away", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(elsewhere); });
  server.routes().Get("/home", [&](const httplib::Request&, httplib::Response& res) {
    // Names the host instead of giving its number, so the rule must let localhost through as a
    // redirect target.
    res.set_redirect("http://localhost:" + std::to_string(server.port()) + "/here");
  });
  server.routes().Get("/here", [](const httplib::Request&, httplib::Response& res) { res.set_content("here", "text/plain"); });
  server.Start();

  auto away = FetchAndWait(server.Url("/away"));
  EXPECT_EQ(away->response.result, HttpResult::kConnectionError);
  EXPECT_EQ(away->response.body.find("outside"), std::string::npos);
  EXPECT_FALSE(away->response.aborted);
  // The error has to name the reason, so that this refusal is not mistaken for a server that could
  // not be reached.
  EXPECT_NE(away->response.error.find("plain http"), std::string::npos) << away->response.error;
  // Between loopback addresses a redirect is followed as before.
  EXPECT_EQ(FetchAndWait(server.Url("/home"))->response.body, "here");

  while (!outside.is_running()) std::this_thread::yield();
  // The server's stop has an effect only once it is running, hence the wait above. It makes
  // listen_after_bind return, without which the join would hang.
  outside.stop();
  serving.join();
}

TEST(LoopbackAddresses, AreTheV4BlockTheV6OneAndTheirMappedForm) {
  for (const char* ip : {"127.0.0.1", "127.1.2.3", "::1", "::ffff:127.0.0.1"}) EXPECT_TRUE(IsLoopbackAddress(ip)) << ip;
  // 1270.0.0.1 starts with the same three digits as a loopback address, so comparing a prefix
  // without its dot would wrongly accept it. The empty string is not a loopback address either.
  for (const char* ip : {"10.0.0.1", "128.0.0.1", "::2", "::ffff:10.0.0.1", "", "1270.0.0.1"}) {
    EXPECT_FALSE(IsLoopbackAddress(ip)) << ip;
  }
}

// Adds a folder on disk holding a picture, a subfolder and a link to that subfolder. The server is
// not started, as these URLs name files.
class LocalFileTest : public HttpClientTest {
 protected:
  void SetUp() override {
    fs::create_directories(folder / "a folder");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before a test reads it.
    std::ofstream(folder / "picture one.png", std::ios::binary) << kBytes;
    fs::create_directory_symlink(folder / "a folder", folder / "link");
  }

  // The length 7 is given because the text holds a zero byte; without it the string would stop
  // after 4 bytes. With the 50 bytes that follow, the file has 57.
  const std::string kBytes = std::string("\x89PNG\0\r\n", 7) + std::string(50, '\xff');
  test_support::TempFolder temp{"http-local"};
  // Must stay below temp, whose path it reads while the fixture is being built.
  const fs::path folder = temp.path();
};

TEST_F(LocalFileTest, RegularFilesAreReadOnlyWhenAskedForAndNothingElse) {
  struct Case {
    std::string url;
    bool allow;
    uint64_t limit;
    HttpResult result;
  };
  // 1048576 bytes, far more than the 57 in the file, so the limit plays no part in the cases that
  // use it.
  const uint64_t kNoLimit = 1 << 20;
  for (const Case& c : {
           Case{FileUrlFromPath(folder / "picture one.png"), true, kNoLimit, HttpResult::kSuccess},
           Case{"file://localhost" + FileUrlFromPath(folder / "picture one.png").substr(7), true, kNoLimit,
                HttpResult::kSuccess},
           Case{FileUrlFromPath(folder / "picture one.png"), false, kNoLimit, HttpResult::kConnectionError},
           Case{FileUrlFromPath(folder / "picture one.png"), true, 10, HttpResult::kDataProcessingError},
           Case{FileUrlFromPath(folder / "a folder"), true, kNoLimit, HttpResult::kConnectionError},
           Case{FileUrlFromPath(folder / "link"), true, kNoLimit, HttpResult::kConnectionError},
           Case{FileUrlFromPath(folder / "missing.png"), true, kNoLimit, HttpResult::kConnectionError},
           Case{"file://otherhost" + (folder / "picture one.png").string(), true, kNoLimit,
                HttpResult::kConnectionError},
           Case{"file:///dev/zero", true, kNoLimit, HttpResult::kConnectionError},
       }) {
    SCOPED_TRACE(c.url);
    HttpOptions options;
    options.allowLocalFiles = c.allow;
    options.maxBodyBytes = c.limit;
    auto outcome = FetchAndWait(c.url, options);
    EXPECT_EQ(outcome->response.result, c.result);
    // A failed read hands over no bytes, even when the file was merely too large.
    EXPECT_EQ(outcome->response.body, c.result == HttpResult::kSuccess ? kBytes : std::string());
  }
}

TEST_F(HttpClientTest, KnobsAnswerWithoutTheNetwork) {
  server.routes().Get("/count", [this](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("real", "text/plain");
  });
  server.Start();

  client->SetOffline(true);
  auto offline = FetchAndWait(server.Url("/count"));
  EXPECT_EQ(offline->response.result, HttpResult::kConnectionError);
  // Offline mode is a switch and has to be turned off again, unlike the two knobs below, which are
  // used up by one call.
  client->SetOffline(false);

  client->FailNextCall(HttpResult::kProtocolError, "scripted", 503);
  auto failed = FetchAndWait(server.Url("/count"));
  EXPECT_EQ(failed->response.result, HttpResult::kProtocolError);
  EXPECT_EQ(failed->response.statusCode, 503);
  EXPECT_EQ(failed->response.error, "scripted");

  HttpResponse scripted;
  scripted.result = HttpResult::kSuccess;
  scripted.statusCode = 200;
  scripted.body = R"({"country":"XX"})";
  client->RespondNext(scripted);
  auto answered = FetchAndWait(server.Url("/count"));
  EXPECT_EQ(answered->response.body, scripted.body);
  // The server was up and had the route all along, so zero hits shows that the three answers above
  // were made without it.
  EXPECT_EQ(hits.load(), 0);

  // Knobs last for one call: the next one reaches the server.
  auto real = FetchAndWait(server.Url("/count"));
  EXPECT_EQ(real->response.body, "real");
  EXPECT_EQ(hits.load(), 1);
}

TEST_F(HttpClientTest, LatencyIsCountedInFramesOfRealTime) {
  // Half a second comes out as 30 frames: after 29 steps nothing has arrived, and the next step
  // brings the answer.
  client->SetLatency(0.5);
  HttpResponse scripted;
  scripted.result = HttpResult::kSuccess;
  client->RespondNext(scripted);
  auto outcome = std::make_shared<Outcome>();
  // The scripted answer is used in place of a connection, so nothing needs to listen at this
  // address.
  Fetch("http://127.0.0.1:1/unused", outcome);
  app.Step(29);
  EXPECT_EQ(outcome->calls, 0);
  app.Step();
  EXPECT_EQ(outcome->calls, 1);
  // A paused game (time scale 0) does not hold the answer back.
  client->RespondNext(scripted);
  // The latency set above still applies, while the response had to be scripted again. With game
  // time standing still, the answer must come within the same 30 frames.
  app.engine().time().SetTimeScale(0);
  auto paused = std::make_shared<Outcome>();
  Fetch("http://127.0.0.1:1/unused", paused);
  app.Step(30);
  EXPECT_EQ(paused->calls, 1);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsTransfersInFlight) {
  server.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    server.WaitForRelease();
    res.set_content("late", "text/plain");
  });
  server.Start();
  auto outcome = std::make_shared<Outcome>();
  auto transfer = Fetch(server.Url("/slow"), outcome);
  // Destroys the client while its request may still be waiting in the handler. The test's own
  // handle keeps the transfer object alive, so its state can be read afterwards.
  client.reset();
  server.Release();
  // Gives a callback that was wrongly left in the queue the chance to run before the count is
  // checked.
  app.Step(10);
  EXPECT_EQ(outcome->calls, 0);
  EXPECT_TRUE(transfer->isDone());
}

TEST(HttpClientAccess, AnEngineHasOneClientUntilItEnds) {
  engine::HeadlessApp app;
  HttpClient& first = HttpClient::Of(app.engine());
  // Addresses are compared, so a second client with equal contents would not pass.
  EXPECT_EQ(&first, &HttpClient::Of(app.engine()));
}

}  // namespace
}  // namespace net
