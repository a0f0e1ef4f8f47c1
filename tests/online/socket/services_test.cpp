/*
 * Checks the socket services on a headless engine: account link tests, stored counters, the cached
 * data queues, value type tests and the login streams. Logins are made by handing a response
 * straight to NSocket. Queues and counters live in the engine's prefs, so tests plant text there
 * before the services read it, or look there after a save. The streams are tested for when a
 * callback runs: during the subscription or at a later login.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <typeindex>

#include "online/n_socket.h"
#include "online/socket/n_observable.h"
#include "online/socket/n_services.h"
#include "online/socket/user_data_services.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/storage/prefs.h"

namespace online {
namespace {

class SocketServicesTest : public ::testing::Test {
 protected:
  SocketServicesTest() { device::LocalDevice::InstallOn(app.engine()); }
  engine::Prefs& prefs() { return app.engine().prefs(); }
  void LogInWith(const std::string& body) {
    MessageResponse response;
    response.Status = 1;
    response.Body = engine::OrderedJson::parse(body);
    NSocket::Instance().OnLoginSucess(response);
  }
  engine::HeadlessApp app;
};

TEST_F(SocketServicesTest, LinkTestsReadTheLoginsProfile) {
  EXPECT_FALSE(NServices::IsVerified());
  EXPECT_FALSE(NServices::IsFBLinked());
  EXPECT_FALSE(NServices::IsGoogleLinked());
  EXPECT_FALSE(NServices::IsGameCenterLinked());
  EXPECT_FALSE(NServices::IsAppleLinked());
  LogInWith(R"({"NId":"n","AppleId":"a-1","FacebookId":""})");
  EXPECT_TRUE(NServices::IsAppleLinked());
  EXPECT_FALSE(NServices::IsFBLinked());
  // One linked account is enough: Apple reads linked, Facebook does not, and IsVerified holds.
  EXPECT_TRUE(NServices::IsVerified());
  // Logged in, the sequence ends at once.
  bool done = false;
  NServices::LoginSequence(true).Run([&](const engine::Unit&) { done = true; });
  EXPECT_TRUE(done);
}

TEST_F(SocketServicesTest, CountersAreStoredUnderTheirKeys) {
  EXPECT_EQ(UserDataServices::DataChangeCount(), 0);
  UserDataServices::SetDataChangeCount(4);
  UserDataServices::SetDataEventCount(9);
  // The default of -1 tells a missing key from a stored count.
  EXPECT_EQ(prefs().GetInt("DATA_CHANGE_COUNT", -1), 4);
  EXPECT_EQ(prefs().GetInt("DATA_EVENT_COUNT", -1), 9);
  // The login request carries the change count, 4, as its data version, not the event count.
  EXPECT_EQ(NSocket::Instance().LoginRequest().DataVersion, 4);
}

TEST_F(SocketServicesTest, StoredQueueThatIsNoJsonReadsEmptyAndIsKeptUntilAWrite) {
  prefs().SetString("PRIVATE_DATAQUEUE_V1", "{broken");
  // This one parses, but as an array, where the queue is stored as an object keyed by entry.
  prefs().SetString("EVENT_STREAM_CACHED", "[1,2]");
  UserDataServices& services = UserDataServices::Instance();
  EXPECT_TRUE(services.PrivateDataQueueNew().empty());
  EXPECT_TRUE(services.Event_queue().empty());
  EXPECT_EQ(prefs().GetString("PRIVATE_DATAQUEUE_V1", ""), "{broken");
  EXPECT_EQ(prefs().GetString("EVENT_STREAM_CACHED", ""), "[1,2]");

  // No change mark is needed, since the first save writes regardless. The key appears twice in the
  // stored text, as the map's key and as the field's Key.
  services.PrivateDataQueueNew()["coins"] = DataField{"coins", engine::OrderedJson(3)};
  services.SaveCachedData();
  EXPECT_EQ(prefs().GetString("PRIVATE_DATAQUEUE_V1", ""), R"({"coins":{"Key":"coins","Val":3}})");
}

TEST_F(SocketServicesTest, StoredQueuesReadBack) {
  prefs().SetString("PRIVATE_DATAQUEUE_V1", R"({"b":{"Key":"b","Val":"x"}})");
  prefs().SetString("EVENT_STREAM_CACHED", R"({"e1":{"Event_Name":"level_end","Data":{"n":1}}})");
  UserDataServices& services = UserDataServices::Instance();
  // Counted first, because operator[] on a map would add a missing entry.
  ASSERT_EQ(services.PrivateDataQueueNew().count("b"), 1u);
  EXPECT_EQ(services.PrivateDataQueueNew()["b"].Val, "x");
  ASSERT_EQ(services.Event_queue().count("e1"), 1u);
  EXPECT_EQ(services.Event_queue()["e1"].Event_Name, "level_end");
}

TEST_F(SocketServicesTest, SaveWritesOnceAfterStartAndThenOnlyOnChange) {
  UserDataServices& services = UserDataServices::Instance();
  services.SaveCachedData();
  EXPECT_EQ(prefs().GetString("PRIVATE_DATAQUEUE_V1", "none"), "{}");
  // Planted behind the services' back: a save with nothing changed must leave it there.
  prefs().SetString("PRIVATE_DATAQUEUE_V1", "marker");
  services.SaveCachedData();
  EXPECT_EQ(prefs().GetString("PRIVATE_DATAQUEUE_V1", ""), "marker");
  // Once marked as changed, the save writes the queue from memory, which is still empty, and so
  // replaces the marker with {}.
  services.MarkPrivateChanged();
  services.SaveCachedData();
  EXPECT_EQ(prefs().GetString("PRIVATE_DATAQUEUE_V1", ""), "{}");
}

TEST_F(SocketServicesTest, NumberKindsOfValueTypes) {
  struct Case {
    std::type_index type;
    bool integer;
    bool floating;
  };
  // An optional is judged by the type it wraps, and bool counts as neither kind although C++ calls
  // it integral.
  const Case cases[] = {
      {typeid(int32_t), true, false},          {typeid(std::optional<int64_t>), true, false},
      {typeid(float), false, true},            {typeid(std::optional<double>), false, true},
      {typeid(std::string), false, false},     {typeid(bool), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserDataServices::IsInteger(c.type), c.integer) << c.type.name();
    EXPECT_EQ(UserDataServices::IsNumericFloat(c.type), c.floating) << c.type.name();
  }
}

TEST_F(SocketServicesTest, LoginAndDataSuccessWaitsForTheFlag) {
  NObservable& streams = NObservable::Of(app.engine());
  engine::SubscriptionBag bag;
  int fired = 0;
  streams.LoginAndDataSuccessSubject([&] { ++fired; }, bag);
  streams.LoginSuccess.ForceSet(false);
  EXPECT_EQ(fired, 0);
  streams.LoginSuccess.Set(true);
  // Publishes true a second time; the callback has had its one run, so the count stays at 1.
  streams.LoginSuccess.ForceSet(true);
  EXPECT_EQ(fired, 1);
  // The flag is already true, so this subscriber runs during the call and the count goes from 1 to
  // 2.
  streams.LoginAndDataSuccessSubject([&] { ++fired; }, bag);
  EXPECT_EQ(fired, 2);
}

TEST_F(SocketServicesTest, LoginSubjectFiresAtOnceWhenLoggedInElseAtEachLogin) {
  NObservable& streams = NObservable::Of(app.engine());
  engine::SubscriptionBag bag;
  int logins = 0;
  streams.LoginSubject([&] { ++logins; }, bag);
  EXPECT_EQ(logins, 0);
  LogInWith(R"({"NId":"a"})");
  EXPECT_EQ(logins, 1);
  int late = 0;
  streams.LoginSubject([&] { ++late; }, bag);
  EXPECT_EQ(late, 1);
}

}  // namespace
}  // namespace online
