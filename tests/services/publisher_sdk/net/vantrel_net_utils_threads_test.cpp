// The SDK's blocking HTTP from its workers, against a loopback server that
// answers, answers with nothing, refuses with a body, stalls, or is not
// there at all.
#include "services/publisher_sdk/net/vantrel_net_utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

// The test server is the compiled cpp-httplib of the system, built without
// ThreadSanitizer: its own thread pool's hand-over is invisible to the
// sanitizer and reads as a race inside the library. Only frames in that
// library are excused.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }

namespace publisher_sdk {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackServer;
using testing::SdkRun;

// The longest any wait in these tests may take. A passing run ends its waits much sooner, so the
// size only matters when something hangs.
constexpr auto kBound = std::chrono::seconds(30);

// What the server saw of the last request to "/echo".
struct Seen {
  // The handler writes the fields on a server thread while the test reads them on its own, so both
  // sides take this lock.
  std::mutex mutex;
  std::string body;
  std::string contentType;
  std::string contentLength;
  std::string gameId;
  std::string method;
};

class NetUtilsTest : public ::testing::Test {
 protected:
  // The routes are registered before the server starts, so no request can arrive while the table
  // is still being changed.
  void SetUp() override {
    auto& routes = server.routes();
    // Copies the request for the test to inspect. A header that was not sent reads as an empty
    // text, which is how the tests below recognise a missing Content-Type.
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(seen.mutex);
      seen.body = req.body;
      seen.contentType = req.get_header_value("Content-Type");
      seen.contentLength = req.get_header_value("Content-Length");
      seen.gameId = req.get_header_value("Game-Id");
      seen.method = req.method;
      res.set_content("{\"ok\":true}", "application/json");
    };
    routes.Post("/echo", echo);
    routes.Put("/echo", echo);
    routes.Post("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    routes.Post("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("missing", "text/plain");
    });
    routes.Post("/teapot", [](const httplib::Request&, httplib::Response& res) {
      res.status = 418;
      res.set_content("short and stout", "text/plain");
    });
    // Counts the request and then holds it without an answer. The lock ends with the inner block,
    // before the wait; held any longer, it would keep the test from reading the count.
    routes.Post("/stall", [this](const httplib::Request&, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        ++stalled;
      }
      arrived.notify_all();
      server.WaitForRelease();
      res.set_content("late", "text/plain");
    });
    // Answers only once two requests are in at once.
    routes.Post("/pair", [this](const httplib::Request& req, httplib::Response& res) {
      // The wait gives the mutex up while it sleeps, which lets the second request in. The first
      // one counts 1 and sleeps; the second counts 2, wakes it, and both answer 200. A request
      // left alone answers 500 when the bound runs out.
      std::unique_lock lock(mutex);
      ++paired;
      arrived.notify_all();
      const bool together = arrived.wait_for(lock, kBound, [this] { return paired >= 2; });
      res.status = together ? 200 : 500;
      res.set_content("pair " + req.body, "text/plain");
    });
    // A redirect to a path without a route, so a client that followed it would end at a 404.
    routes.Get("/home", [](const httplib::Request&, httplib::Response& res) {
      res.status = 301;
      res.set_header("Location", "/elsewhere");
    });
    server.Start();
  }

  std::string Url(const char* path) { return server.Url(path); }

  test_support::LogCapture log;
  LoopbackServer server;
  Seen seen;
  std::mutex mutex;
  std::condition_variable arrived;
  int stalled = 0;
  int paired = 0;
  // Members are destroyed in reverse order, so the SDK goes first, while the server it sends to
  // still exists.
  SdkRun run{{}, /*manualClock=*/false};
  // Refers into the run above and is initialised from it, so it has to stay declared after it.
  VantrelNetUtils& http = run.sdk->net();
};

// What one DoRequest gave: its answer, or its exception's kind and message.
struct Outcome {
  std::string answer;
  std::string kind;
  std::string message;
};

template <typename Call>
Outcome Capture(Call call) {
  // The kind starts empty. An exception of a type not listed below passes through, and the outcome
  // it should have filled keeps a kind that matches no expectation.
  Outcome outcome;
  try {
    outcome.answer = call();
    outcome.kind = "answer";
  } catch (const HttpStatusException& e) {
    outcome = {"", "status " + std::to_string(e.status()), e.what()};
  } catch (const HttpTimeoutException& e) {
    outcome = {"", "timeout", e.what()};
  } catch (const HttpTransportException& e) {
    outcome = {"", "transport", e.what()};
  } catch (const std::invalid_argument& e) {
    outcome = {"", "refused", e.what()};
  }
  return outcome;
}

TEST_F(NetUtilsTest, WorkersGetTheAnswerOrAnExceptionOfItsKind) {
  run.Host();
  // A port where connecting is refused, which gives a failure without any HTTP answer. The
  // assertion guards the case that relies on it.
  test_support::RefusingPort closed;
  ASSERT_TRUE(closed.ok());
  struct Case {
    std::string url;
    std::chrono::milliseconds timeout;
    std::string answer;
    std::string kind;
    std::string message;
  };
  // An error status gives a message made of the status and the body: 404 with "missing" reads
  // "NotFoundmissing", 418 appears as its number, and "/nowhere", with no route and no body,
  // leaves just "NotFound". The stalled request has only 200 ms because its server does not answer
  // by itself. An empty message in this table means that the text is not compared.
  const std::vector<Case> cases = {
      {Url("/echo"), 5s, "{\"ok\":true}", "answer", ""},
      {Url("/empty"), 5s, "", "answer", ""},
      {Url("/missing"), 5s, "", "status 404", "NotFoundmissing"},
      {Url("/teapot"), 5s, "", "status 418", "418short and stout"},
      {Url("/nowhere"), 5s, "", "status 404", "NotFound"},
      {Url("/stall"), 200ms, "", "timeout", ""},
      {closed.Url("/x"), 5s, "", "transport", ""},
      // Plain http leaves the machine for nobody.
      {"http://example.com/x", 5s, "", "refused", ""},
  };
  // All queued at once, so both workers take from the queue.
  std::vector<Outcome> outcomes(cases.size());
  std::vector<std::shared_ptr<VantrelThreadUtils::OneTimeAction>> sent;
  for (size_t i = 0; i < cases.size(); ++i) {
    // The index is copied, since the loop has moved on by the time a worker runs. Each worker
    // writes only its own element of a vector already at full size, so the outcomes need no lock.
    sent.push_back(run.sdk->threads().Execute([&, i] {
      outcomes[i] = Capture([&] { return http.DoRequest("POST", cases[i].url, "{\"n\":1}", cases[i].timeout); });
    }));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.url);
    // The outcome is read only after its action has finished; before that the worker may still be
    // writing it.
    ASSERT_TRUE(sent[i]->WaitDone(kBound));
    EXPECT_EQ(outcomes[i].kind, c.kind);
    EXPECT_EQ(outcomes[i].answer, c.answer);
    if (!c.message.empty()) {
      EXPECT_EQ(outcomes[i].message, c.message);
    }
  }
  // Eight requests were queued, yet the pool never grew beyond two workers.
  EXPECT_EQ(run.sdk->threads().peakPoolSize(), 2);
  // A timeout of zero stands for the default of 100 seconds and not for giving up at once; other
  // values such as 5 seconds are kept.
  EXPECT_EQ(VantrelNetUtils::EffectiveTimeout(0ms), 100s);
  EXPECT_EQ(VantrelNetUtils::EffectiveTimeout(5s), 5s);
}

TEST_F(NetUtilsTest, ABodyGoesAsJsonWithTheHeadersAndABlankOneNotAtAll) {
  const VantrelNetUtils::Headers headers = {{"Game-Id", "com.perchline.game"}, {"X-Order", "2"}};
  // The name holds letters of two and three bytes, so a body that was converted or measured in
  // characters would arrive changed or cut short.
  http.DoRequest("POST", Url("/echo"), headers, std::string_view("{\"name\":\"Đức\"}"), 5s);
  {
    // The lock is confined to this block. The echo handler needs the same mutex, so keeping it
    // during the next request would block the handler and the request would time out.
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.body, "{\"name\":\"Đức\"}");
    EXPECT_EQ(seen.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(seen.gameId, "com.perchline.game");
  }
  // Whitespace only, an empty text and no body at all must look the same on the wire.
  for (std::optional<std::string_view> blank : {std::optional<std::string_view>(" \n\t "),
                                                std::optional<std::string_view>(""),
                                                std::optional<std::string_view>()}) {
    http.DoRequest("POST", Url("/echo"), blank, 5s);
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "");
    // No content type is sent without content, but the length is still stated as 0.
    EXPECT_EQ(seen.contentType, "");
    EXPECT_EQ(seen.contentLength, "0");
  }
  // The overload without a body, here to check that the method is passed on as given.
  http.DoRequest("PUT", Url("/echo"), VantrelNetUtils::Headers{}, 5s);
  std::lock_guard lock(seen.mutex);
  EXPECT_EQ(seen.method, "PUT");
}

TEST_F(NetUtilsTest, TwoWorkersSendAtOnce) {
  run.Host();
  std::string first;
  std::string second;
  // The zero timeout becomes 100 seconds, longer than the 30 seconds the handler waits for a
  // partner, so a lone request fails by the server's 500 and not by its own timeout.
  auto a = run.sdk->threads().Execute([&] { first = http.DoRequest("POST", Url("/pair"), "a", 0s); });
  auto b = run.sdk->threads().Execute([&] { second = http.DoRequest("POST", Url("/pair"), "b", 0s); });
  ASSERT_TRUE(a->WaitDone(kBound));
  ASSERT_TRUE(b->WaitDone(kBound));
  // A 500 from the handler would be thrown inside the worker and show up here, before the answers
  // are compared.
  EXPECT_EQ(a->Exception(), nullptr);
  EXPECT_EQ(b->Exception(), nullptr);
  EXPECT_EQ(first, "pair a");
  EXPECT_EQ(second, "pair b");
  EXPECT_EQ(run.sdk->threads().peakPoolSize(), 2);
}

TEST_F(NetUtilsTest, QuitAbortsARequestInFlightAndEndsTheWorkers) {
  run.Host();
  Outcome outcome;
  // The timeout of 60 seconds is twice the bound used for waiting, so when the action ends in time
  // it was the quit that ended it.
  auto sending = run.sdk->threads().Execute(
      [&] { outcome = Capture([&] { return http.DoRequest("POST", Url("/stall"), "{}", 60s); }); });
  {
    std::unique_lock lock(mutex);
    // Waits until the request has reached the server. Quitting earlier could catch it before it
    // was sent, and nothing in flight would be tested.
    ASSERT_TRUE(arrived.wait_for(lock, kBound, [this] { return stalled == 1; }));
  }
  run.sdk->host().ApplicationQuit();
  ASSERT_TRUE(sending->WaitDone(kBound));
  // An aborted request counts as a transport failure and not as a timeout.
  EXPECT_EQ(outcome.kind, "transport");
  // The action is done a little before its worker is gone, so the pool size is waited for instead
  // of being read once.
  ASSERT_TRUE(run.sdk->changes().WaitFor([&] { return run.sdk->threads().poolSize() == 0; }));
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(NetUtilsTest, TheConnectivityCheckAsksTheSiteOfTheDevicesLanguage) {
  ConnectivitySites sites{Url("/home"), "https://chinese.example/", "https://other.example/"};
  // The language is taken from the front of the locale name: "fa" picks the first site, "zh" the
  // second, and "vi" falls to the third.
  VantrelNetUtils persian(sites, "fa_IR.UTF-8");
  EXPECT_EQ(persian.ConnectivitySite(), Url("/home"));
  EXPECT_EQ(VantrelNetUtils(sites, "zh_CN.UTF-8").ConnectivitySite(), "https://chinese.example/");
  EXPECT_EQ(VantrelNetUtils(sites, "vi_VN.UTF-8").ConnectivitySite(), "https://other.example/");
  // Any answer counts, a redirect too; without an address there is no check.
  EXPECT_TRUE(persian.HasInternet(5000, "https://ignored.example/"));
  // The same reachable site gives false here, so the address passed in decides whether a check
  // takes place, though not which site is asked.
  EXPECT_FALSE(persian.HasInternet(5000, std::nullopt));
  test_support::RefusingPort closed;
  // All three sites point to the refusing port, so the result does not depend on which one an
  // empty locale picks.
  VantrelNetUtils offline({closed.Url("/"), closed.Url("/"), closed.Url("/")}, "");
  EXPECT_FALSE(offline.HasInternet(5000, "https://ignored.example/"));
}

}  // namespace
}  // namespace publisher_sdk
