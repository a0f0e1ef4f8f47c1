// The A/B exchange against a stand-in gateway on 127.0.0.1: the request,
// the reply applied by name to typed fields only, the stored reply applied
// at the next start, and readers that never wait on the exchange.
#include "services/publisher_sdk/config/vantrel_config.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/core/object.h"
#include "services/publisher_sdk/config/real_config.h"
#include "services/publisher_sdk/config/vantrel_ab_config.h"
#include "services/publisher_sdk/dwh/dwh_message.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/support/dwh_server.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

using test_support::LogCapture;
using testing::PublisherServer;
using testing::SdkRun;

constexpr const char* kPath = "/gateway/abtestingservice/rmconfigs/getRemoteConfigsByFilters";

// Points the SDK at the local server's base address; the path is added by the code under test and
// checked against kPath.
SdkSettings GatewayAt(const std::string& base) {
  SdkSettings settings;
  settings.abGatewayUrl = base;
  settings.gameId = "perchline-test";
  return settings;
}

// Keys in any letter case; an item naming no field, one that does not
// convert, and one naming a field of no record.
constexpr const char* kReply = R"({
  "runningABTesting": "colours_b",
  "CONFIGS": [
    {"name": "configFloat", "value": 2.5, "abTesting": true},
    {"Name": "config1", "Value": "abc", "AbTesting": false},
    {"Name": "configTest2", "Value": 17},
    {"Name": "sdk_", "Value": 1},
    {"Name": "dayCalculationChange", "Value": "4", "AbTesting": true}
  ]})";

// Follows one exchange from request to stored reply. Items are matched to fields by name and
// converted to the field's type; those that match nothing or do not convert are passed over
// without spoiling the rest.
TEST(VantrelConfigThreads, AReplySetsOnlyTheRecordsTypedFieldsAndIsStored) {
  LogCapture log;
  PublisherServer server;
  server.SetReply(kReply);
  test_support::TempFolder folder{"ab-first"};
  SdkRun run{folder.path(), false, GatewayAt(server.base())};
  run.Host();
  VantrelConfigs& configs = run.sdk->configs();
  configs.Init();
  // Init returns once the exchange has ended, so the results can be read straight away without
  // stepping frames.
  ASSERT_TRUE(configs.UpdatedFromNet());

  ASSERT_EQ(server.count(), 1u);
  const PublisherServer::Received request = server.received()[0];
  EXPECT_EQ(request.path, kPath);
  EXPECT_EQ(request.gameId, "perchline-test");
  EXPECT_EQ(request.body.at("RunningAbTesting"), "") << "nothing stored yet";
  // The first login is kept in milliseconds and sent in whole seconds.
  EXPECT_EQ(request.body.at("CreatedDate"), run.sdk->info().FirstLogInMillis() / 1000);
  const engine::Json& properties = request.body.at("Properties");
  ASSERT_EQ(properties.size(), 5u);
  EXPECT_EQ(properties[0].at("Name"), "deviceName");
  EXPECT_EQ(properties[1], (engine::Json{{"Name", "numberOfVideos"}, {"Value", "0"}}));
  EXPECT_EQ(properties[4], (engine::Json{{"Name", "level"}, {"Value", "0"}}));
  EXPECT_TRUE(request.body.at("AbTestingConfigs").empty());

  const std::shared_ptr<RealConfig> record = configs.Instance<RealConfig>();
  ASSERT_NE(record, nullptr);
  // Three conversions show here: the number 2.5 fills a float, the number 17 becomes the text
  // "17", and the text "4" becomes the integer 4. The reply has no config2, so that field keeps
  // its default.
  EXPECT_FLOAT_EQ(record->configFloat(), 2.5f);
  EXPECT_EQ(record->config1(), 0) << "a value that does not convert leaves the field";
  EXPECT_EQ(record->config2(), "ashdgauig");
  EXPECT_EQ(record->configTest2(), "17");
  EXPECT_EQ(record->dayCalculationChange(), 4);
  EXPECT_EQ(configs.RunningAbTesting(), "colours_b");
  // Only items marked abTesting are listed, as name:value joined by underscores. config1 is marked
  // false and configTest2 has no mark, so both are left out, although configTest2 was applied.
  EXPECT_EQ(configs.TestingValueText(), "configFloat:2.5_dayCalculationChange:4");
  EXPECT_TRUE(run.sdk->data().HasKey("VANTREL_CONFIG"));

  // Messages carry the test and its values.
  run.sdk->messages().FillHeader();
  // The header is filled after the exchange, so that the message built from it carries the test
  // name and the values just received.
  const engine::OrderedJson message = DwhPropertyLog(*run.sdk, "p", "v", 0).ToJson();
  EXPECT_EQ(message.at("abTestingVariable"), "colours_b");
  EXPECT_EQ(message.at("abTestingValue"), "configFloat:2.5_dayCalculationChange:4");

  // Once per start.
  configs.Init();
  // A second Init in the same run sends nothing; the server's count is the proof, as the values
  // would look the same either way.
  EXPECT_EQ(server.count(), 1u);

  // The demonstration shows the record once the exchange has ended.
  run.app.engine().CreateObject("AbDemo")->AddComponent<VantrelAbConfig>();
  run.app.Step();
  run.app.Step();
  EXPECT_EQ(log.Count("\"configFloat\":2.5"), 1);
  // The request's log line shows the device's name as a digest.
  ASSERT_TRUE(log.Has("\"CreatedDate\""));
  // Goes through every line that holds the request body: the plain device name must be absent and
  // a digest present.
  for (const std::string& line : log.lines()) {
    if (line.find("\"CreatedDate\"") == std::string::npos) continue;
    EXPECT_EQ(line.find(run.sdk->info().DeviceName()), std::string::npos) << line;
    EXPECT_NE(line.find("sha256:"), std::string::npos) << line;
  }
}

TEST(VantrelConfigThreads, TheNextStartAppliesTheStoredReplyAndReportsItsTest) {
  LogCapture log;
  PublisherServer server;
  server.SetReply(kReply);
  test_support::TempFolder folder{"ab-second"};
  {
    // The first run quits and is destroyed at the end of this block, before another opens the same
    // folder. What the second start knows about the test can then come only from what was stored.
    SdkRun first{folder.path(), false, GatewayAt(server.base())};
    first.Host();
    first.sdk->configs().Init();
    first.sdk->host().ApplicationQuit();
  }
  // The second start finds the gateway failing: the stored values stay.
  server.SetAnswer(PublisherServer::Answer::kServerError);
  SdkRun second{folder.path(), false, GatewayAt(server.base())};
  second.Host();
  VantrelConfigs& configs = second.sdk->configs();
  configs.Init();
  ASSERT_EQ(server.count(), 2u);
  const engine::Json request = server.received()[1].body;
  EXPECT_EQ(request.at("RunningAbTesting"), "colours_b");
  // The stored test items go back with the JSON types they arrived in: 2.5 as a number, "4" as
  // text. Items outside the test are not reported.
  EXPECT_EQ(request.at("AbTestingConfigs"),
            (engine::Json::array({{{"Name", "configFloat"}, {"Value", 2.5}},
                                  {{"Name", "dayCalculationChange"}, {"Value", "4"}}})));
  // This turns true when the exchange has ended, whether or not it succeeded.
  EXPECT_TRUE(configs.UpdatedFromNet());
  EXPECT_FLOAT_EQ(configs.Instance<RealConfig>()->configFloat(), 2.5f);
  EXPECT_TRUE(log.Has("InternalServerError", LogCapture::Level::kError));
}

// In the "no values" row the test name "t" is taken into memory, but with no Configs in the reply
// nothing is written to the store. The other two rows leave the name empty as well.
TEST(VantrelConfigThreads, OfflineOrAReplyWithoutValuesStoresNothing) {
  struct Case {
    const char* what;
    PublisherServer::Answer answer;
    const char* reply;
    const char* runningAfter;
  };
  for (const Case c : {Case{"server error", PublisherServer::Answer::kServerError, "{}", ""},
                       Case{"no values", PublisherServer::Answer::kOk, R"({"RunningAbTesting": "t"})", "t"},
                       Case{"not JSON", PublisherServer::Answer::kOk, "<html>", ""}}) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    // Made anew for each row, along with the log and the run, so no count or stored value carries
    // over.
    PublisherServer server;
    server.SetAnswer(c.answer);
    server.SetReply(c.reply);
    SdkRun run{{}, false, GatewayAt(server.base())};
    run.Host();
    run.sdk->configs().Init();
    EXPECT_TRUE(run.sdk->configs().UpdatedFromNet());
    EXPECT_EQ(run.sdk->configs().RunningAbTesting(), c.runningAfter);
    EXPECT_FALSE(run.sdk->data().HasKey("VANTREL_CONFIG"));
    EXPECT_EQ(log.Count("", LogCapture::Level::kError), 1);
  }
}

// A second record class, as a build might add.
class RoundsConfig final : public VantrelConfig {
 public:
  using VantrelConfig::VantrelConfig;
  // Pairs each reply name with the address of a member, through which the value is written. The
  // addresses stay valid as long as the record lives.
  std::vector<Field> Fields() override { return {FieldOf("rounds", &rounds_), FieldOf("hard", &hard_)}; }
  engine::OrderedJson ToJson() const override { return {}; }
  int rounds() const {
    // Values may be written on the thread that runs the exchange while another reads, so each
    // getter copies the value under the lock.
    std::lock_guard lock(valuesMutex_);
    return rounds_;
  }
  bool hard() const {
    std::lock_guard lock(valuesMutex_);
    return hard_;
  }

 private:
  // The default a reader gets until a reply is applied; the test reads this 3 while the gateway
  // stalls.
  int rounds_ = 3;
  bool hard_ = false;
};

TEST(VantrelConfigThreads, EveryRecordIsMadeOnceAndReadersNeverWaitOnTheExchange) {
  LogCapture log;
  PublisherServer server;
  server.SetReply(R"({"RunningAbTesting": "r", "Configs": [{"Name": "rounds", "Value": 7.5},
                                                           {"Name": "hard", "Value": "TRUE"},
                                                           {"Name": "config1", "Value": 9}]})");
  // Has to be set before Init, so that the request hangs until Release and leaves time to read in
  // the middle of the exchange.
  server.SetAnswer(PublisherServer::Answer::kStall);
  SdkRun run{{}, false, GatewayAt(server.base())};
  run.Host();
  VantrelConfigs& configs = run.sdk->configs();
  // The record classes are replaced before the exchange starts. The front entry keeps RealConfig
  // in the list, which the last check of this test relies on.
  configs.UseRecordClasses(
      {VantrelConfigs::RecordClasses().front(),
       ConfigRecordClass{"RoundsConfig", [](VantrelSdk& sdk) { return std::make_shared<RoundsConfig>(sdk); }}});
  // Both record modules start the exchange; it runs once.
  std::thread a([&] { configs.Init(); });
  std::thread b([&] { configs.Init(); });
  // Waits until the gateway holds the request, so the reads below surely happen during the
  // exchange and not before it.
  ASSERT_TRUE(server.WaitForCount(1));
  // The exchange waits on the gateway with its lock held; a reader does not.
  EXPECT_FALSE(configs.UpdatedFromNet());
  EXPECT_NE(configs.Instance<RoundsConfig>(), nullptr);
  EXPECT_EQ(configs.Instance<RoundsConfig>()->rounds(), 3);
  // Comes before the joins; both threads would otherwise stay blocked on the stalled gateway and
  // the test would hang.
  server.Release();
  a.join();
  b.join();
  EXPECT_EQ(server.count(), 1u);
  EXPECT_EQ(configs.Configs().size(), 2u);
  EXPECT_TRUE(configs.UpdatedFromNet());
  // One reply serves both records: 7.5 becomes 8 and "TRUE" becomes true in RoundsConfig, while
  // config1 lands in RealConfig.
  EXPECT_EQ(configs.Instance<RoundsConfig>()->rounds(), 8) << "7.5 rounds half to even";
  EXPECT_TRUE(configs.Instance<RoundsConfig>()->hard());
  EXPECT_EQ(configs.Instance<RealConfig>()->config1(), 9);
}

}  // namespace
}  // namespace publisher_sdk
