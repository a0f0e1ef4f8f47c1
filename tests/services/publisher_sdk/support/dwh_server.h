#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/data/json.h"
#include "support/loopback_server.h"

namespace publisher_sdk::testing {

// A stand-in of the publisher's warehouse and A/B gateway on 127.0.0.1: it
// keeps every POST (path, headers we look at, body) and answers as told.
class PublisherServer {
 public:
  enum class Answer { kOk, kNotFound, kServerError, kStall };

  struct Received {
    std::string path;
    std::string gameId;  // the "Game-Id" header
    engine::Json body;   // null when the body is not JSON
    // A warehouse request's message, read from its "data" text.
    engine::Json message() const { return engine::Json::parse(body.at("data").get<std::string>()); }
  };

  PublisherServer() {
    server_.routes().Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      Answer answer;
      std::string reply;
      {
        std::lock_guard lock(mutex_);
        received_.push_back(Received{request.path, request.get_header_value("Game-Id"),
                                     engine::Json::parse(request.body, nullptr, false)});
        if (received_.back().body.is_discarded()) received_.back().body = nullptr;
        answer = answer_;
        reply = reply_;
      }
      arrived_.notify_all();
      switch (answer) {
        case Answer::kOk:
          response.set_content(reply, "application/json");
          return;
        case Answer::kNotFound:
          response.status = 404;
          response.set_content("no such endpoint", "text/plain");
          return;
        case Answer::kServerError:
          response.status = 500;
          return;
        case Answer::kStall:
          // Answers as told once released (a client that gave up meanwhile
          // gets nothing).
          server_.WaitForRelease();
          response.set_content(reply, "application/json");
          return;
      }
    });
    server_.Start();
  }

  void SetAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  // The body of an answer of 200.
  void SetReply(std::string reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  size_t count() const {
    std::lock_guard lock(mutex_);
    return received_.size();
  }
  // Blocks until `n` requests have arrived (false after a generous bound).
  bool WaitForCount(size_t n) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return received_.size() >= n; });
  }
  std::string base() const { return server_.Url(""); }
  // Lets stalled answers go.
  void Release() { server_.Release(); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Received> received_;
  Answer answer_ = Answer::kOk;
  std::string reply_ = "{}";
  // Last: it stops (and its handlers end) before the rest goes.
  test_support::LoopbackServer server_;
};

}  // namespace publisher_sdk::testing
