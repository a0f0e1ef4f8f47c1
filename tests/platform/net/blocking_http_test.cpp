/*
 * Checks a blocking HTTP client: which URLs it may send to, which requests it turns down before
 * sending, and how it reuses connections. The URL and status-name tests are tables of input and
 * expected answer. The other two drive one client through a sequence of calls, so their order
 * matters: what one call leaves behind, such as an abort or an open connection, shows in the next.
 */
#include "platform/net/blocking_http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "platform/net/http_status.h"
#include "support/loopback_server.h"

namespace net {
namespace {

TEST(BlockingHttp, SendsHttpsAnywhereAndPlainHttpOnlyToTheLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : {Case{"https://dwh.perchline.example/log/session", true},
                        Case{"HTTPS://dwh.perchline.example/", true},
                        Case{"http://127.0.0.1:8765/log", true},
                        Case{"http://user@127.0.0.1/", true},
                        Case{"http://dwh.perchline.example/log", false},
                        Case{"http://localhost:8765/", false},
                        Case{"http://127.0.0.1.example.com/", false},
                        Case{"http://127.0.0.1@example.com/", false},
                        Case{"http://[::1]/", false},
                        Case{"ftp://127.0.0.1/file", false},
                        Case{"file:///etc/passwd", false},
                        Case{"https://", false},
                        Case{"dwh.perchline.example/log", false},
                        Case{"https://a.example/\r\nHost: b", false},
                        Case{"", false}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsBlockingUrlAllowed(c.url), c.allowed);
  }
}

TEST(BlockingHttp, RefusesWithoutSendingWhatItDoesNotSend) {
  BlockingHttpClient client;
  BlockingRequest request;
  request.url = "http://example.com/";
  EXPECT_EQ(client.Send(request).result, BlockingResult::kRefused);
  request.url = "https://example.com/";
  // The URL is now an allowed one, so the refusal must come from the header: a line break in its
  // value would start a second header line.
  request.headers = {{"X-Injected", "a\r\nHost: evil"}};
  EXPECT_EQ(client.Send(request).result, BlockingResult::kRefused);
  request.headers = {{"Bad:Name", "a"}};
  EXPECT_EQ(client.Send(request).result, BlockingResult::kRefused);
  // Cleared so that the method alone is left to cause the refusal.
  request.headers = {};
  request.method = "GET\r\nX: y";
  EXPECT_EQ(client.Send(request).result, BlockingResult::kRefused);
  // Aborted before it starts: nothing goes out either.
  request.method = "GET";
  client.AbortAll();
  EXPECT_EQ(client.Send(request).result, BlockingResult::kAborted);
}

TEST(BlockingHttp, LaterRequestsGoOverTheConnectionOfEarlierOnes) {
  test_support::LoopbackServer server;
  // Answers with the client's port: one port, one connection.
  server.routes().Post("/port", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::to_string(req.remote_port), "text/plain");
  });
  server.routes().Post("/stall", [&server](const httplib::Request&, httplib::Response& res) {
    server.WaitForRelease();
    res.set_content("late", "text/plain");
  });
  server.Start();
  BlockingHttpClient client;
  BlockingRequest request;
  request.method = "POST";
  request.url = server.Url("/port");
  request.body = "{}";
  request.contentType = "application/json";
  std::set<std::string> ports;
  for (int i = 0; i < 3; ++i) {
    const BlockingResponse response = client.Send(request);
    ASSERT_EQ(response.result, BlockingResult::kAnswered) << response.error;
    // The set folds equal ports together, so three answers over one connection leave a single
    // entry.
    ports.insert(response.body);
  }
  EXPECT_EQ(ports.size(), 1u);

  // A request that ran out of time leaves no half-read connection behind.
  BlockingRequest stalled = request;
  stalled.url = server.Url("/stall");
  stalled.timeout = std::chrono::milliseconds(100);
  EXPECT_EQ(client.Send(stalled).result, BlockingResult::kTimedOut);
  // Lets the stalled handler write its answer at last. On a reused connection the next request
  // could read that late text as its own answer.
  server.Release();
  const BlockingResponse after = client.Send(request);
  ASSERT_EQ(after.result, BlockingResult::kAnswered) << after.error;
  EXPECT_NE(after.body, "late");
}

TEST(HttpStatus, NamesAsThePlatformSpellsThemOrTheNumber) {
  struct Case {
    long status;
    const char* name;
  };
  // 418 and 599 come back as their digits, as does 0, which is no HTTP status at all.
  for (const Case& c : {Case{200, "OK"}, Case{204, "NoContent"}, Case{302, "Found"}, Case{400, "BadRequest"},
                        Case{404, "NotFound"}, Case{413, "RequestEntityTooLarge"}, Case{429, "TooManyRequests"},
                        Case{500, "InternalServerError"}, Case{503, "ServiceUnavailable"}, Case{418, "418"},
                        Case{599, "599"}, Case{0, "0"}}) {
    EXPECT_EQ(HttpStatusName(c.status), c.name) << c.status;
  }
}

}  // namespace
}  // namespace net
