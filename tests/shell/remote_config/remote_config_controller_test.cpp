/*
 * Drives the static RemoteConfigController through its whole cycle against a local configuration
 * backend and checks what the getters give back. A test puts texts on the server or scripts how
 * the next fetch ends, runs Fetch(), then reads through the typed, string and JSON getters. Server
 * values have to be set before the fetch, because the getters read what the last activation
 * brought and not the server. Results that leave no value behind are checked by counting captured
 * log lines.
 */
#include "shell/remote_config/remote_config_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/device/support/pump.h"
#include "platform/engine/logging/log.h"
#include "platform/remote/support/remote_fixture.h"
#include "shell/startup/force_update_controller.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace shell {
namespace {

using test_support::LogCapture;
using device::testing::PumpUntil;
using test_support::TempFolder;
using engine::Log;
using remote::LocalRemoteConfig;

class RemoteConfigControllerTest : public ::testing::Test {
 protected:
  // Pumps frames until the controller says the fetch is over. That only means it ended: the
  // outcome test below also gets here for offline, throttled and cancelled fetches. The ASSERT
  // leaves this helper alone, so the calling test still runs on after a time-out.
  void Fetch() {
    RemoteConfigController::RemoteConfigFirebaseInit();
    RemoteConfigController::FetchData();
    ASSERT_TRUE(PumpUntil(run.app, [] { return RemoteConfigController::isFetchDone(); }));
  }

  // Order matters: run is built from folder's path, and as the last member it is destroyed first,
  // while the log capture and the folder still exist.
  TempFolder folder{"remote-controller"};
  LogCapture log;
  remote::testing::RemoteRun run{folder.path()};
};

TEST_F(RemoteConfigControllerTest, EveryGetterReturnsItsDefaultBeforeAnyFetch) {
  // The 9 sits on the server without a fetch, so reading 4 below shows that server values do not
  // leak through.
  run.config().SetServerValue("level_start_tut_return", "9");
  EXPECT_FALSE(RemoteConfigController::isFetchDone());
  EXPECT_EQ(RemoteConfigController::GetIntConfig("level_start_tut_return", 4), 4);
  EXPECT_EQ(RemoteConfigController::GetStringConfig("flag_url", "x{0}"), "x{0}");
  EXPECT_TRUE(RemoteConfigController::firebaseRemoteKeys().empty());
}

// One server text and what each typed getter must make of it. None of the texts spells 7 or 0.25,
// so these two in a row mean that the text was refused and the call's own default came back.
struct TypedCase {
  const char* text;
  int asInt;      // default 7
  float asFloat;  // default 0.25
  bool asBool;    // default true
};

class TypedValueTest : public RemoteConfigControllerTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedValueTest, RemoteTextReadsStrictlyAndFallsBackToTheCallSiteDefault) {
  const TypedCase c = GetParam();
  run.config().SetServerValue("value", c.text);
  Fetch();
  EXPECT_EQ(RemoteConfigController::GetIntConfig("value", 7), c.asInt);
  EXPECT_FLOAT_EQ(RemoteConfigController::GetFloatConfig("value", 0.25f), c.asFloat);
  EXPECT_EQ(RemoteConfigController::GetBoolConfig("value", true), c.asBool);
  // The string getter hands the text over unchanged: " 12 " keeps its blanks here although the int
  // getter reads 12 from it.
  EXPECT_EQ(RemoteConfigController::GetStringConfig("value", "default"), c.text);
  // A key the server did not send keeps its default whatever the text was.
  EXPECT_EQ(RemoteConfigController::GetIntConfig("not_sent", 7), 7);
}

// Parsing takes the whole text or nothing: "12x" gives 7 and not 12, and "1.5" is no int but is
// the float 1.5. "99999999999" does not fit an int, so it gives 7, yet it still reads as a float.
// A comma is not accepted as the decimal point.
INSTANTIATE_TEST_SUITE_P(Texts, TypedValueTest,
                         ::testing::Values(TypedCase{"12", 12, 12.0f, true}, TypedCase{" 12 ", 12, 12.0f, true},
                                           TypedCase{"12x", 7, 0.25f, true}, TypedCase{"1.5", 7, 1.5f, true},
                                           TypedCase{"1,5", 7, 0.25f, true}, TypedCase{"false", 7, 0.25f, false},
                                           TypedCase{"0", 0, 0.0f, false}, TypedCase{"", 7, 0.25f, false},
                                           TypedCase{"99999999999", 7, 99999999999.0f, true},
                                           // Beyond a float's range: no float to read.
                                           TypedCase{"1e300", 7, 0.25f, true}, TypedCase{"-4e38", 7, 0.25f, true}));

TEST_F(RemoteConfigControllerTest, JsonRecordIsReadByFieldNameAndABrokenOneIsNoRecord) {
  // The field "extra" is unknown to the record and must not make the read fail.
  run.config().SetServerValue("force_update_config", R"({"isOn":true,"countrys":["VN"],"extra":1})");
  run.config().SetServerValue("broken", R"({"isOn":tru)");
  run.config().SetServerValue("not_a_record", "5");
  run.config().SetServerValue("wrong_type", R"({"isOn":"yes"})");
  run.config().SetServerValue("empty", "");
  Fetch();
  ForceUpdateConfig config;
  ASSERT_TRUE(RemoteConfigController::GetJsonConfig("force_update_config", config));
  EXPECT_TRUE(config.isOn);
  EXPECT_EQ(config.countrys, std::vector<std::string>{"VN"});
  EXPECT_EQ(config.target_version_and, 0);  // missing: the record's initial value

  // The record is seeded with 33 so that a failed read that had already written or reset fields
  // would show up.
  for (const char* key : {"broken", "not_a_record", "wrong_type", "empty", "absent"}) {
    ForceUpdateConfig untouched;
    untouched.time_delay_show = 33;
    EXPECT_FALSE(RemoteConfigController::GetJsonConfig(key, untouched)) << key;
    EXPECT_EQ(untouched.time_delay_show, 33) << key;
  }
  EXPECT_EQ(log.Count("GetJsonConfig ForceUpdateConfig , key broken, exception: ", Log::Level::kError), 1);
  EXPECT_EQ(log.Count("GetJsonConfig ForceUpdateConfig , key not_a_record", Log::Level::kError), 1);
  EXPECT_EQ(log.Count("GetJsonConfig ForceUpdateConfig , key wrong_type", Log::Level::kError), 1);
  // Five keys were refused but only three errors may appear: "empty" and "absent" return false
  // without logging one.
  EXPECT_EQ(log.Count("GetJsonConfig", Log::Level::kError), 3);
}

// A scripted fetch ending. The script is a plain function pointer, so its lambdas cannot capture
// anything; lines are the info messages that this ending must log, given as a part of the message
// where the rest varies.
struct FetchCase {
  const char* name;
  void (*script)(LocalRemoteConfig&);
  std::vector<const char*> lines;
  bool valuesArrive;
};

class FetchOutcomeTest : public RemoteConfigControllerTest, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(FetchOutcomeTest, EveryOutcomeEndsTheFetchAndOnlySuccessBringsValues) {
  const FetchCase& c = GetParam();
  // The value is on the server in every case, so reading -1 later means that the fetch did not
  // deliver it.
  run.config().SetServerValue("answer", "42");
  c.script(run.config());
  Fetch();
  // A failed fetch is marked done before its reason is logged, on the task
  // thread: wait for the lines themselves.
  ASSERT_TRUE(PumpUntil(run.app, [&] {
    return std::all_of(c.lines.begin(), c.lines.end(),
                       [&](const char* line) { return log.Count(line, Log::Level::kInfo) > 0; });
  })) << c.name;
  // The wait above accepts one or more of each line; this loop then insists on exactly one, which
  // catches an ending reported twice.
  for (const char* line : c.lines) EXPECT_EQ(log.Count(line, Log::Level::kInfo), 1) << c.name << ": " << line;
  EXPECT_EQ(RemoteConfigController::GetIntConfig("answer", -1), c.valuesArrive ? 42 : -1) << c.name;
}

// The last argument names each test after its row, so row names must be unique and made of
// characters that GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FetchOutcomeTest,
    ::testing::Values(
        FetchCase{"success", [](LocalRemoteConfig&) {},
                  {"Fetching data...", "Fetch completed successfully!", "Remote data loaded and ready"}, true},
        FetchCase{"offline", [](LocalRemoteConfig& c) { c.knobs().SetOffline(true); },
                  {"Fetch encountered an error.", "Fetch failed for unknown reason"}, false},
        FetchCase{"throttled", [](LocalRemoteConfig& c) { c.ThrottleFor(std::chrono::hours(1)); },
                  {"Fetch encountered an error.", "Fetch throttled until "}, false},
        FetchCase{"cancelled", [](LocalRemoteConfig& c) { c.ScriptNextFetch(LocalRemoteConfig::NextFetch::kCancelled); },
                  {"Fetch canceled.", "Latest Fetch call still pending."}, false},
        FetchCase{"pending", [](LocalRemoteConfig& c) { c.ScriptNextFetch(LocalRemoteConfig::NextFetch::kLeftPending); },
                  {"Latest Fetch call still pending."}, false}),
    [](const ::testing::TestParamInfo<FetchCase>& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigControllerTest, KeyMissingFromALaterActivationReadsItsDefaultAgain) {
  run.config().SetServerValue("answer", "42");
  Fetch();
  EXPECT_EQ(RemoteConfigController::GetIntConfig("answer", -1), 42);
  run.config().RemoveServerValue("answer");
  // Fetches and activates on the platform directly, past the controller, so the getters learn of
  // the removal only through ReloadFirebaseKeys. A reload that merely added new keys would still
  // return 42 below.
  remote::Task<remote::Done> fetch = run.platform.config().FetchAsync(std::chrono::seconds(0));
  ASSERT_TRUE(run.Await(fetch));
  remote::Task<bool> activate = run.platform.config().ActivateAsync();
  ASSERT_TRUE(run.Await(activate));
  RemoteConfigController::ReloadFirebaseKeys();
  EXPECT_EQ(RemoteConfigController::GetIntConfig("answer", -1), -1);
}

TEST_F(RemoteConfigControllerTest, HookUpRunsOnce) {
  RemoteConfigController::RemoteConfigFirebaseInit();
  // The second call must find the set-up done; running it again would log the ready line twice.
  RemoteConfigController::RemoteConfigFirebaseInit();
  EXPECT_TRUE(RemoteConfigController::isInit());
  EXPECT_EQ(log.Count("RemoteConfig configured and ready!", Log::Level::kInfo), 1);
}

}  // namespace
}  // namespace shell
