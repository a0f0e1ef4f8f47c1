// The warehouse logger against a stand-in server on 127.0.0.1: what goes
// out and where, what a failure does to a message in this run and the next,
// the queue kept across stops and in the store file, and producers on
// several threads while the flush and the stops run.
#include "services/publisher_sdk/dwh/dwh_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/data/json.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/support/dwh_server.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

namespace fs = std::filesystem;
using test_support::LogCapture;
using testing::PublisherServer;
using testing::SdkRun;
using Answer = PublisherServer::Answer;

// An empty base is allowed and means that nothing is sent, as the test of the queue's limit uses.
SdkSettings WarehouseAt(const std::string& base) {
  SdkSettings settings;
  settings.dwhBaseUrl = base;
  return settings;
}

// A running SDK on the real clock (the flush paces itself 200 ms a step),
// its host alive.
struct Logger {
  explicit Logger(const std::string& base, const fs::path& folder = {}) : run(folder, false, WarehouseAt(base)) {
    run.Host();
  }
  // Getting the logger is itself an access that can start a flush, so several tests call this
  // without logging anything, just to set the waiting messages going.
  ILog& Log() { return DWHLog::Log(run.app.engine()); }
  DWHLog& dwh() { return run.sdk->dwhLog(); }
  template <typename Pred>
  bool WaitFor(Pred done) {
    return run.sdk->changes().WaitFor(done);
  }
  // The server counts a request before the logger has dealt with the answer. Waiting for the flush
  // to end as well makes the queues and log lines settled enough to check.
  bool Idle() { return WaitFor([&] { return !dwh().Flushing(); }); }
  // A pause stores the waiting queue in the store and holds flushes back until Continue, so
  // messages logged in between pile up.
  void Stop() { run.sdk->host().ApplicationPause(true); }
  void Continue() { run.sdk->host().ApplicationPause(false); }

  SdkRun run;
};

// Keeps the order of arrival and any repeats, so a comparison also catches a message sent twice.
std::vector<std::string> Paths(const PublisherServer& server) {
  std::vector<std::string> paths;
  for (const auto& received : server.received()) paths.push_back(received.path);
  return paths;
}

TEST(DwhLogThreads, EachMessageGoesToItsKindsPathWithItsJsonAsAText) {
  LogCapture log;
  PublisherServer server;
  Logger logger{server.base()};
  // The fraction is there to show cutting rather than rounding: 41.9 must arrive as 41.
  logger.Log().LevelLog(3, TimeSpan(41.9), 0, "normal", LevelStatus::Pass);
  logger.Log().ResourceLog(3, FlowType::Source, "level", "level_reward", "coin", 25);
  logger.Log().SessionLog(300, "gameplay");
  ASSERT_TRUE(logger.WaitFor([&] { return server.count() == 3 && !logger.dwh().Flushing(); }));

  // The order of arrival is left open here, but a multiset still notices a repeated path.
  std::multiset<std::string> paths;
  for (const auto& received : server.received()) paths.insert(received.path);
  EXPECT_EQ(paths, (std::multiset<std::string>{"/level-log", "/resource-log", "/session-log"}));
  for (const auto& received : server.received()) {
    SCOPED_TRACE(received.path);
    const engine::Json& body = received.body;
    ASSERT_TRUE(body.is_object());
    ASSERT_TRUE(body.at("data").is_string()) << "the message goes as a JSON text";
    EXPECT_EQ(body.at("URL"), server.base() + received.path);
    EXPECT_EQ(body.at("FailCount"), 0);
    EXPECT_EQ(body.at("Sent"), false);
    if (received.path == "/level-log") {
      EXPECT_EQ(received.message().at("duration"), 41) << "whole seconds, cut";
      EXPECT_EQ(received.message().at("status"), "Pass");
    }
    if (received.path == "/session-log") {
      // The call without a level sends 0 on this fresh store.
      EXPECT_EQ(received.message().at("level"), 0);
    }
  }
  EXPECT_TRUE(logger.dwh().WaitingQueue().empty());
  EXPECT_TRUE(logger.dwh().NoWaitingQueue().empty());
  EXPECT_TRUE(log.Has("Message is sent to " + server.base() + "/level-log:(2 bytes)"));
  // No test in this group runs the start-up, so logging warns about it but still sends.
  EXPECT_TRUE(log.Has("Vantrel SDK initialization incomplete, please check the value of VantrelMain.InitComplete "
                      "before calling!!!",
                      LogCapture::Level::kWarning));
}

TEST(DwhLogThreads, AFailedMessageWaitsForTheNextRunAndGoesAgainWithACountOfZero) {
  LogCapture log;
  PublisherServer server;
  Logger logger{server.base()};
  // Set before the message is logged, because the flush may send it straight away.
  server.SetAnswer(Answer::kServerError);
  logger.Log().PropertyLog(0, "first", "a", 0);
  ASSERT_TRUE(logger.WaitFor([&] { return server.count() == 1; }));
  // The first flush must be over before the answer is switched, so that the failure has been
  // recorded on the message.
  ASSERT_TRUE(logger.Idle());
  EXPECT_TRUE(log.Has("InternalServerError (0 bytes)", LogCapture::Level::kError));

  // In this run it is passed over: only the new one goes.
  server.SetAnswer(Answer::kOk);
  logger.Log().PropertyLog(0, "second", "b", 0);
  ASSERT_TRUE(logger.WaitFor([&] { return server.count() == 2; }));
  ASSERT_TRUE(logger.Idle());
  // Entry 0 is the failed try of "first", so entry 1 shows that the next flush went past it.
  EXPECT_EQ(server.received()[1].message().at("pName"), "second");
  ASSERT_EQ(logger.dwh().WaitingQueue().size(), 1u);
  // Sent means tried in this run, not delivered: it is what makes later flushes pass over a
  // message that still waits.
  EXPECT_TRUE(logger.dwh().WaitingQueue()[0].Sent);

  // The stop stores it; the continue queues it again, fresh.
  logger.Stop();
  VantrelData& data = logger.run.sdk->data();
  // An entry without a value is read as JSON null, so the check below fails plainly instead of the
  // parser throwing.
  const engine::Json stored = engine::Json::parse(data.Snapshot().at("Request_Queue").value_or("null"));
  ASSERT_TRUE(stored.is_array());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(logger.dwh().WaitingQueue().empty());
  EXPECT_TRUE(log.Has("Unsent requests Save success : 1 requests"));
  // No flush while stopped.
  logger.Log().PropertyLog(0, "while stopped", "c", 0);
  EXPECT_FALSE(logger.dwh().Flushing());
  logger.Continue();
  // The stored list is removed once loaded, or the next load would queue the same message again.
  EXPECT_FALSE(data.HasKey("Request_Queue"));
  // These are "first", loaded from the store, and "while stopped", which was logged into the live
  // queue.
  EXPECT_EQ(logger.dwh().WaitingQueue().size(), 2u);
  EXPECT_TRUE(log.Has("Unsent requests Load success : 1 requests"));
  logger.Log();
  // Four requests in all: the failed try, "second", "while stopped" and the repeat of "first",
  // which was loaded behind the message already queued and so comes last.
  ASSERT_TRUE(logger.WaitFor([&] { return server.count() == 4 && !logger.dwh().Flushing(); }));
  const auto received = server.received();
  EXPECT_EQ(received[3].message().at("pName"), "first");
  EXPECT_EQ(received[3].body.at("FailCount"), 0);
  EXPECT_EQ(received[3].body.at("Sent"), false);
}

TEST(DwhLogThreads, ThreeFailuresInARowEndAFlushAndTheNextAccessTriesTheRest) {
  LogCapture log;
  test_support::RefusingPort refusing;
  ASSERT_TRUE(refusing.ok());
  Logger logger{refusing.Url("")};
  // Stopped first so that all four messages are queued before any flush. Otherwise a flush could
  // begin after the first one, and the count of failures in a row would depend on timing.
  logger.Stop();
  for (int i = 0; i < 4; ++i) logger.Log().ActionLog("home", "shop", i, 0);
  logger.Continue();
  logger.Log();
  // The flush tries messages 0, 1 and 2, logs fail counts 1, 2 and 3 and gives up, leaving message
  // 3 untried.
  ASSERT_TRUE(logger.WaitFor([&] { return log.Has("The connection to server is unstable"); }));
  ASSERT_TRUE(logger.Idle());
  for (int count = 1; count <= 3; ++count) {
    EXPECT_EQ(log.Count("Sending message to server fail count " + std::to_string(count), LogCapture::Level::kWarning),
              1);
  }
  // The one not tried goes with the next access; then only failed ones are
  // left, which end the flush at once.
  logger.Log();
  // The count starts anew with each flush, so the fourth message's failure logs "fail count 1" a
  // second time. The first three are marked Sent and passed over.
  ASSERT_TRUE(logger.WaitFor([&] { return log.Count("Sending message to server fail count 1") == 2; }));
  ASSERT_TRUE(logger.Idle());
  // A single failure in the second flush is short of three, so the warning is not repeated.
  EXPECT_EQ(log.Count("The connection to server is unstable"), 1);
  const auto waiting = logger.dwh().WaitingQueue();
  ASSERT_EQ(waiting.size(), 4u);
  for (const DataWrapper& wrapper : waiting) EXPECT_TRUE(wrapper.Sent);
}

// A refusal such as NotFound is final, unlike a server error or a lost connection, after which a
// message stays in the waiting queue. Resource messages go through the other queue and get one try
// whatever happens.
TEST(DwhLogThreads, AMessageTheServerRefusesIsDroppedAndAResourceMessageIsNeverRetried) {
  LogCapture log;
  PublisherServer server;
  Logger logger{server.base()};
  server.SetAnswer(Answer::kNotFound);
  logger.Log().FunnelLog(1, "tutorial", "open", 0);
  logger.Log().ResourceLog(1, FlowType::Sink, "decor", "decor_buy", "gem", 5);
  ASSERT_TRUE(logger.WaitFor([&] { return server.count() == 2 && !logger.dwh().Flushing(); }));
  EXPECT_TRUE(logger.dwh().WaitingQueue().empty());
  EXPECT_TRUE(logger.dwh().NoWaitingQueue().empty());
  // The size is that of the body "no such endpoint", 16 characters; the log gives the length and
  // not the text.
  EXPECT_TRUE(log.Has("NotFound (16 bytes)", LogCapture::Level::kError));
  EXPECT_TRUE(log.Has("The server refused a DwhFunnelLog message for good"));
  EXPECT_FALSE(log.Has("no such endpoint")) << "a server's answer is not copied into the log";

  server.SetAnswer(Answer::kOk);
  // A stop and a continue would bring back anything that had been kept, so a count still at 2
  // shows that neither message was stored.
  logger.Stop();
  logger.Continue();
  logger.Log();
  ASSERT_TRUE(logger.Idle());
  EXPECT_EQ(server.count(), 2u);
}

TEST(DwhLogThreads, AStalledSendTimesOutAndTheMessageWaits) {
  LogCapture log;
  PublisherServer server;
  Logger logger{server.base()};
  server.SetAnswer(Answer::kStall);
  logger.Log().SessionLog(3, 120, "pvp");
  // Waits for the logged failure rather than for the server's count, since a stalled request
  // reaches the server well before the send is given up.
  ASSERT_TRUE(logger.WaitFor([&] { return log.Has("Sending message to server fail count 1"); }));
  ASSERT_TRUE(logger.Idle());
  ASSERT_EQ(logger.dwh().WaitingQueue().size(), 1u);
  EXPECT_EQ(logger.dwh().WaitingQueue()[0].FailCount, 1);
}

TEST(DwhLogThreads, WithoutAFlushTheQueueKeepsTheNewest101) {
  LogCapture log;
  // No warehouse address: nothing is sent, everything waits.
  Logger logger{""};
  for (int i = 0; i < 105; ++i) logger.Log().PropertyLog(0, "n", std::to_string(i), 0);
  // Of the values 0 to 104 the oldest four, 0 to 3, are dropped, which leaves 4 at the front and
  // 104 at the back.
  const auto waiting = logger.dwh().WaitingQueue();
  ASSERT_EQ(waiting.size(), 101u);
  EXPECT_EQ(engine::Json::parse(waiting.front().Data).at("pValue"), "4");
  EXPECT_EQ(engine::Json::parse(waiting.back().Data).at("pValue"), "104");
  EXPECT_FALSE(logger.dwh().Flushing());
  // The missing address is reported once, not for each of the 105 messages.
  EXPECT_EQ(log.Count("No data-warehouse address is set"), 1);
}

TEST(DwhLogThreads, StoredRequestsGoToTheSettingsAddressNeverTheStoredOne) {
  LogCapture log;
  test_support::TempFolder folder{"dwh-stored"};
  fs::create_directories(folder.path() / "data" / "Sdk");
  const std::string message = R"({"pName":"old","pValue":"1"})";
  // The first entry's kind wins over its address, so it goes to /property-log and not /level-log.
  // The second has no kind and is recognised by the end of its address, action-log. The third
  // offers neither and is dropped.
  const engine::Json waiting = engine::Json::array({
      {{"data", message}, {"URL", "https://elsewhere.example/steal/level-log"}, {"kind", "DwhPropertyLog"}},
      {{"data", message}, {"URL", "https://elsewhere.example/action-log"}, {"FailCount", 1}, {"Sent", true}},
      {{"data", message}, {"URL", "https://elsewhere.example/anything"}},
  });
  {
    std::ofstream file(folder.path() / "data" / "Sdk" / "Data.txt");
    // The list is stored as JSON text inside the JSON file, hence the inner dump. The second key
    // holds text that is no list, to show that it does not stop the first from loading.
    file << engine::Json{{"Request_Queue_Waiting", waiting.dump()}, {"Request_Queue", "not a list"}}.dump();
  }
  PublisherServer server;
  Logger logger{server.base(), folder.path()};
  logger.Log();
  ASSERT_TRUE(logger.WaitFor([&] { return server.count() == 2 && !logger.dwh().Flushing(); }));
  EXPECT_EQ(Paths(server), (std::vector<std::string>{"/property-log", "/action-log"}));
  for (const auto& received : server.received()) {
    EXPECT_EQ(received.body.at("URL"), server.base() + received.path);
    // The second entry was stored with a fail count of 1 and marked Sent. Loading resets both, or
    // this run would pass it over.
    EXPECT_EQ(received.body.at("FailCount"), 0);
  }
  EXPECT_EQ(log.Count("1 stored requests name no message kind and are dropped"), 1);
  EXPECT_FALSE(logger.run.sdk->data().HasKey("Request_Queue")) << "an unreadable list is dropped";
}

TEST(DwhLogThreads, ProducersOnSeveralThreadsDuringFlushesAndStopsLoseNothing) {
  LogCapture log;
  PublisherServer server;
  Logger logger{server.base()};
  // Three producers with six messages each make 18, far below the queue's limit of 101, so a
  // missing value cannot be put down to the limit.
  constexpr int kPerThread = 6;
  std::vector<std::thread> producers;
  for (int t = 0; t < 2; ++t) {
    // The thread's number is copied because the loop goes on changing it; the rest may be shared
    // by reference since the threads are joined before it goes out of scope.
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) logger.Log().PropertyLog(0, "probe", std::to_string(t * 100 + i), 0);
    });
  }
  std::set<std::string> sent;
  for (int i = 0; i < kPerThread; ++i) {
    logger.Log().PropertyLog(0, "probe", std::to_string(900 + i), 0);
    // The ranges 0 to 5, 100 to 105 and 900 to 905 do not overlap, so each value names one
    // message.
    sent.insert(std::to_string(900 + i));
    // Stops and continues while the others log and the flush sends.
    logger.Stop();
    logger.Continue();
  }
  for (std::thread& producer : producers) producer.join();
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < kPerThread; ++i) sent.insert(std::to_string(t * 100 + i));
  }
  // With the producers done, this access starts a flush for whatever the last continue put back in
  // the queue.
  logger.Log();
  // Collected as a set, so a message that arrives twice counts once: the test is about loss, not
  // repeats.
  const auto arrived = [&] {
    std::set<std::string> values;
    for (const auto& received : server.received()) values.insert(received.message().at("pValue").get<std::string>());
    return values;
  };
  ASSERT_TRUE(logger.WaitFor([&] { return arrived() == sent && !logger.dwh().Flushing(); }))
      << arrived().size() << " of " << sent.size();
  EXPECT_TRUE(logger.dwh().WaitingQueue().empty());
}

}  // namespace
}  // namespace publisher_sdk
