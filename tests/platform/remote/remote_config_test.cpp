/*
 * Covers how configuration text is read as typed values, and the local service's cycle of
 * fetching, activating and reading. A fetch takes the server's values, which are the
 * "remote_config" resource with changes from the test or an override file, and sets them aside;
 * activation then makes them readable. The tests move the clock by hand through r.now to age the
 * cache or end a throttle, and use serverFetches() to tell a server answer from a cached one.
 * State kept in the run's folder carries over to a later run on the same folder.
 */
#include "platform/remote/remote_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/data/json.h"
#include "platform/engine/scene/resources.h"
#include "platform/remote/local_remote_platform.h"
#include "platform/remote/support/remote_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace remote {
namespace {

using namespace std::chrono_literals;
using test_support::LogCapture;
using test_support::TempFolder;
using testing::RemoteRun;

// A reading succeeds only if the whole text fits the type. Numbers may have blanks around them and
// a leading plus, so " 12 " reads as 12, but "12x", "+-1", "inf" and "nan" don't read. Booleans
// are words in any case, without blanks: " true" is refused. Empty text reads as false but not as
// a number.
TEST(ConfigValue, TypedReadingsAreStrict) {
  struct Case {
    std::string text;
    std::optional<bool> boolean;
    std::optional<int64_t> whole;
    std::optional<double> number;
  };
  // 9223372036854775808 is one more than the largest int64_t, so it has no whole reading but still
  // reads as a double. "1" and "0" read as all three types, while "2" is a number and no boolean.
  for (const Case& c : {
           Case{"12", std::nullopt, 12, 12.0},
           Case{" 12 ", std::nullopt, 12, 12.0},
           Case{"+7", std::nullopt, 7, 7.0},
           Case{"-3", std::nullopt, -3, -3.0},
           Case{"12x", std::nullopt, std::nullopt, std::nullopt},
           Case{"1.5", std::nullopt, std::nullopt, 1.5},
           Case{"1,5", std::nullopt, std::nullopt, std::nullopt},
           Case{"-2e3", std::nullopt, std::nullopt, -2000.0},
           Case{"9223372036854775808", std::nullopt, std::nullopt, 9223372036854775808.0},
           Case{"inf", std::nullopt, std::nullopt, std::nullopt},
           Case{"nan", std::nullopt, std::nullopt, std::nullopt},
           Case{"+-1", std::nullopt, std::nullopt, std::nullopt},
           Case{"1", true, 1, 1.0},
           Case{"0", false, 0, 0.0},
           Case{"TRUE", true, std::nullopt, std::nullopt},
           Case{"Yes", true, std::nullopt, std::nullopt},
           Case{"on", true, std::nullopt, std::nullopt},
           Case{"off", false, std::nullopt, std::nullopt},
           Case{"f", false, std::nullopt, std::nullopt},
           Case{"", false, std::nullopt, std::nullopt},
           Case{" true", std::nullopt, std::nullopt, std::nullopt},
           Case{"2", std::nullopt, 2, 2.0},
       }) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const ConfigValue value(c.text, ValueSource::kRemote);
    EXPECT_EQ(value.StringValue(), c.text);
    // Optionals are compared whole: a refused reading matches only an expected nullopt, never a
    // zero or false.
    EXPECT_EQ(value.BooleanValue(), c.boolean);
    EXPECT_EQ(value.LongValue(), c.whole);
    EXPECT_EQ(value.DoubleValue(), c.number);
  }
}

// Gives each test a temporary folder and one run on it. The run can be ended early, so that a
// second run can start from the state it left behind.
class RemoteConfigTest : public ::testing::Test {
 protected:
  // Fetches and activates; true when both completed and the values were new.
  bool FetchAndActivate(RemoteRun& r, std::chrono::seconds expiry = 6h) {
    auto fetch = r.config().FetchAsync(expiry);
    if (!r.Await(fetch) || !fetch.isCompletedSuccessfully()) return false;
    auto activate = r.config().ActivateAsync();
    // The result is read only after a successful end. False therefore covers both a failure and an
    // activation that found nothing new; tests that need to tell them apart check serverFetches()
    // or the tasks themselves.
    return r.Await(activate) && activate.isCompletedSuccessfully() && activate.result();
  }

  TempFolder folder{"remote"};
  // Declared after the folder, so it is built once the path exists and destroyed before the folder
  // is. Being optional, it can be reset in the middle of a test.
  std::optional<RemoteRun> run{std::in_place, folder.path()};
  // Refers into the optional, so it must not be used after run.reset(). Anything needed later has
  // to be copied out first.
  RemoteRun& r = *run;
};

TEST_F(RemoteConfigTest, ShippedDefaultsAreTheCallSiteDefaults) {
  ASSERT_TRUE(FetchAndActivate(r));
  const std::string* text = r.app.engine().resources().LoadText("remote_config");
  ASSERT_NE(text, nullptr);
  const auto shipped = engine::Json::parse(*text);
  // Equal counts mean that no shipped key is dropped and none is added on the way through fetch
  // and activation.
  EXPECT_EQ(r.config().Keys().size(), shipped.size());

  struct Whole {
    const char* key;
    int64_t value;
  };
  for (const Whole& c : {Whole{"default_num_return", 2}, Whole{"default_num_add_branch", 1},
                         Whole{"default_num_add_stand", 2}, Whole{"default_num_remove_jail", 0},
                         Whole{"download_cached_time", 2880}, Whole{"max_level_show_rate", 31},
                         Whole{"config_on_off_home_decor", 13}, Whole{"free_tickit_pvp", 5},
                         Whole{"time_cool_down_return_pvp1", 10}, Whole{"current_id_mini_game", 1},
                         Whole{"limit_wacth_ads_shop_tickit_play_with_bird", 3}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(r.config().GetValue(c.key).LongValue(), c.value);
  }
  struct Number {
    const char* key;
    double value;
  };
  // These are read as doubles because the text may hold a fraction: "1.5" has no whole reading,
  // while "5" reads as 5.0.
  for (const Number& c : {Number{"level_start_show_rate", 5}, Number{"accumulation_reward_time_show_next_button", 1.5},
                          Number{"level_start_show_initstiall", 3}, Number{"delay_show_initi_ads", 90}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(r.config().GetValue(c.key).DoubleValue(), c.value);
  }
  struct Flag {
    const char* key;
    bool value;
  };
  for (const Flag& c : {Flag{"test_level_cage_boom_ver2", true}, Flag{"load_avatar_by_id", true},
                        Flag{"on_off_cmp_config", true}, Flag{"review_for_feature", false},
                        Flag{"on_review_inapp_rate", false}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(r.config().GetValue(c.key).BooleanValue(), c.value);
  }
  // Records ship empty: "no record", so the call site's default holds.
  for (const char* key : {"force_update_config", "on_off_pvp1", "config_event_game", "game_theme_config"}) {
    SCOPED_TRACE(key);
    // The source matters here: a missing key also reads as "", but with kStatic. Only kRemote
    // shows that the empty record was really delivered.
    EXPECT_EQ(r.config().GetValue(key).source(), ValueSource::kRemote);
    EXPECT_EQ(r.config().GetValue(key).StringValue(), "");
  }
}

TEST_F(RemoteConfigTest, FetchedValuesWaitForActivation) {
  EXPECT_TRUE(r.config().Keys().empty());
  // Before the first fetch the status reads as pending, although nothing is under way.
  EXPECT_EQ(r.config().info().lastFetchStatus, LastFetchStatus::kPending);
  auto fetch = r.config().FetchAsync(6h);
  EXPECT_FALSE(fetch.isDone());  // never inside the call
  ASSERT_TRUE(r.Await(fetch));
  EXPECT_TRUE(fetch.isCompletedSuccessfully());
  // The fetch updates the status and time at once, while the keys and values stay as they were
  // until activation.
  EXPECT_EQ(r.config().info().lastFetchStatus, LastFetchStatus::kSuccess);
  EXPECT_EQ(r.config().info().fetchTime, r.now);
  EXPECT_TRUE(r.config().Keys().empty());
  EXPECT_EQ(r.config().GetValue("default_num_return").source(), ValueSource::kStatic);

  auto activate = r.config().ActivateAsync();
  ASSERT_TRUE(r.Await(activate));
  EXPECT_TRUE(activate.result());
  EXPECT_EQ(r.config().GetValue("default_num_return").StringValue(), "2");
  // The active set carries the time of the fetch it came from, not of its activation. The clock
  // isn't moved in this test, so both are r.now.
  EXPECT_EQ(r.config().active()->fetchTime, r.now);

  auto again = r.config().ActivateAsync();
  ASSERT_TRUE(r.Await(again));
  EXPECT_FALSE(again.result());  // nothing new
}

TEST_F(RemoteConfigTest, AFetchWithinTheCacheExpiryServesTheCache) {
  ASSERT_TRUE(FetchAndActivate(r));
  EXPECT_EQ(r.config().serverFetches(), 1);
  // Changes the server's side only; a reader sees "9" after a fetch that really reaches the server
  // and an activation.
  r.config().SetServerValue("default_num_return", "9");

  r.now += 5h;
  // The fetch is 5 hours old and the expiry is 6, so the cache answers. Activation then finds
  // nothing new, which makes the helper return false without any failure.
  EXPECT_FALSE(FetchAndActivate(r, 6h));
  EXPECT_EQ(r.config().serverFetches(), 1);
  EXPECT_EQ(r.config().GetValue("default_num_return").StringValue(), "2");

  r.device.SetOnline(false);  // the cache needs no network
  auto cached = r.config().FetchAsync(6h);
  ASSERT_TRUE(r.Await(cached));
  EXPECT_TRUE(cached.isCompletedSuccessfully());
  r.device.SetOnline(true);

  r.now += 1h;  // six hours after the fetch: stale
  // An age equal to the expiry is already stale, so the cache serves ages strictly below it. This
  // also shows that the cached fetches at 5 hours didn't renew the fetch time, or the age would be
  // only 1 hour now.
  EXPECT_TRUE(FetchAndActivate(r, 6h));
  EXPECT_EQ(r.config().serverFetches(), 2);
  EXPECT_EQ(r.config().GetValue("default_num_return").StringValue(), "9");
  EXPECT_EQ(r.config().info().fetchTime, r.now);

  // An expiry of zero always asks the server, and a new fetch activates
  // even when its values are the same.
  EXPECT_TRUE(FetchAndActivate(r, 0s));
  // The clock hasn't moved since the second fetch: even an age of zero is not below an expiry of
  // zero.
  EXPECT_EQ(r.config().serverFetches(), 3);
}

// Each case arranges one cause, checks how the fetch reports it, then removes the cause and
// expects a plain success.
TEST_F(RemoteConfigTest, FailuresFaultTheFetchAndSayWhy) {
  struct Case {
    const char* name;
    std::function<void(RemoteRun&)> arrange;
    FetchFailureReason reason;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"knob offline", [](RemoteRun& r) { r.config().knobs().SetOffline(true); }, FetchFailureReason::kError,
       "cannot be reached"},
      {"device offline", [](RemoteRun& r) { r.device.SetOnline(false); }, FetchFailureReason::kError,
       "cannot be reached"},
      {"failing", [](RemoteRun& r) { r.config().knobs().FailNextCall({500, "scripted failure"}); },
       FetchFailureReason::kError, "scripted failure"},
      {"throttled", [](RemoteRun& r) { r.config().ThrottleFor(1h); }, FetchFailureReason::kThrottled, "throttled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder and run of its own for each case, because status, fetch time and throttle would
    // otherwise carry over into the next one.
    TempFolder own{"remote-failure"};
    RemoteRun fresh(own.path());
    c.arrange(fresh);
    auto fetch = fresh.config().FetchAsync(6h);
    ASSERT_TRUE(fresh.Await(fetch));
    EXPECT_TRUE(fetch.isFaulted());
    EXPECT_NE(fetch.error().find(c.error), std::string::npos) << fetch.error();
    const ConfigInfo info = fresh.config().info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::kFailure);
    EXPECT_EQ(info.lastFetchFailureReason, c.reason);
    // A failed fetch doesn't count as a server fetch, whatever the cause.
    EXPECT_EQ(fresh.config().serverFetches(), 0);
    if (c.reason == FetchFailureReason::kThrottled) {
      // The throttle ends one hour after it was set. The clock is then moved exactly to that end
      // and the retry succeeds, so the end time itself is no longer throttled.
      EXPECT_EQ(info.throttledEndTime, fresh.now + 1h);
      fresh.now += 1h;
    }
    // Once the cause is gone (a failure lasts one call), fetching works again.
    fresh.config().knobs().SetOffline(false);
    fresh.device.SetOnline(true);
    auto retry = fresh.config().FetchAsync(6h);
    ASSERT_TRUE(fresh.Await(retry));
    EXPECT_TRUE(retry.isCompletedSuccessfully());
    EXPECT_EQ(fresh.config().info().lastFetchStatus, LastFetchStatus::kSuccess);
    // A success also clears the reason left by the earlier failure.
    EXPECT_EQ(fresh.config().info().lastFetchFailureReason, FetchFailureReason::kNone);
  }
}

TEST_F(RemoteConfigTest, ScriptedFetchesEndCancelledOrLeavePending) {
  ASSERT_TRUE(FetchAndActivate(r));
  // Seven hours is past the 6 hour expiry, so the cache can't answer in place of the scripted
  // outcome.
  r.now += 7h;
  r.config().ScriptNextFetch(LocalRemoteConfig::NextFetch::kCancelled);
  auto cancelled = r.config().FetchAsync(6h);
  ASSERT_TRUE(r.Await(cancelled));
  EXPECT_TRUE(cancelled.isCancelled());
  // A cancelled fetch changes nothing: the earlier success still reads.
  EXPECT_EQ(r.config().info().lastFetchStatus, LastFetchStatus::kSuccess);
  EXPECT_EQ(r.config().serverFetches(), 1);

  // The task completes successfully while the status reads pending. Code that checks only the task
  // would take this for a finished fetch, so callers need to look at both.
  r.config().ScriptNextFetch(LocalRemoteConfig::NextFetch::kLeftPending);
  auto pending = r.config().FetchAsync(6h);
  ASSERT_TRUE(r.Await(pending));
  EXPECT_TRUE(pending.isCompletedSuccessfully());
  EXPECT_EQ(r.config().info().lastFetchStatus, LastFetchStatus::kPending);
}

TEST_F(RemoteConfigTest, FetchAndActivateTogether) {
  auto both = r.config().FetchAndActivateAsync();
  ASSERT_TRUE(r.Await(both));
  EXPECT_TRUE(both.result());
  EXPECT_FALSE(r.config().Keys().empty());
  r.config().knobs().SetOffline(true);
  // Ages the first fetch beyond the cache time used by this call, which is given no expiry. A
  // fresh cache would be served even offline and the call wouldn't fault.
  r.now += 13h;
  auto offline = r.config().FetchAndActivateAsync();
  ASSERT_TRUE(r.Await(offline));
  EXPECT_TRUE(offline.isFaulted());
  EXPECT_FALSE(r.config().Keys().empty());  // the active values stay
}

TEST_F(RemoteConfigTest, LatencyDelaysEachAnswerByRealTime) {
  r.config().knobs().SetLatency(1.0);
  auto fetch = r.config().FetchAsync(6h);
  // One second is 60 frames: not done after 59, done after one more. The test never moves r.now,
  // so the latency follows the frames and not the scripted clock.
  r.app.Step(59);
  EXPECT_FALSE(fetch.isDone());
  r.app.Step();
  EXPECT_TRUE(fetch.isDone());
}

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the caller goes on. An existing file is replaced.
void WriteFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// Strings are taken as they are, trailing blank included. Other values become compact JSON text,
// so the object loses its space and false becomes "false". A null removes the key.
TEST_F(RemoteConfigTest, TheOverrideFileChangesAddsAndRemovesServerValues) {
  WriteFile(folder.path() / LocalRemoteConfig::kOverrideFile,
            R"({"default_num_return": "12 ", "brand_new": {"isOn": true}, "on_off_pvp1": null, "flag": false})");
  ASSERT_TRUE(FetchAndActivate(r));
  EXPECT_EQ(r.config().GetValue("default_num_return").StringValue(), "12 ");
  EXPECT_EQ(r.config().GetValue("brand_new").StringValue(), R"({"isOn":true})");
  EXPECT_EQ(r.config().GetValue("flag").StringValue(), "false");
  // Null is not an empty record: the key is gone, as the static source shows.
  EXPECT_EQ(r.config().GetValue("on_off_pvp1").source(), ValueSource::kStatic);
  EXPECT_EQ(r.config().GetValue("max_level_show_rate").StringValue(), "31");  // untouched
}

TEST_F(RemoteConfigTest, MalformedServerFilesAreLoggedAndLeaveNoValuesFromThem) {
  LogCapture lines;
  // Cut short; a NUL byte after a good object (the reader would stop there
  // and take the object); nested deeper than any value.
  const std::string kDeep = std::string(5000, '[') + std::string(5000, ']');
  // The last two texts offer "9", so a value of "2" proves that nothing was taken from the broken
  // file. The second is built by appending to a std::string, since a plain literal would end at
  // the NUL.
  for (const std::string& text : {std::string(R"({"default_num_return": )"),
                                  std::string(R"({"default_num_return": "9"})") + '\0' + "tail",
                                  R"({"default_num_return": "9", "deep": )" + kDeep + "}"}) {
    SCOPED_TRACE(text.substr(0, 40));
    // Binary mode keeps the bytes exactly as given, and truncation removes the previous round's
    // text.
    std::ofstream(folder.path() / LocalRemoteConfig::kOverrideFile, std::ios::binary | std::ios::trunc) << text;
    // Each round counts its own lines only, so exactly one error is expected per fetch.
    lines.Clear();
    auto fetch = r.config().FetchAndActivateAsync();
    ASSERT_TRUE(r.Await(fetch));
    EXPECT_EQ(lines.Count("remote_config_override.json", engine::Log::Level::kError), 1);
    EXPECT_EQ(r.config().GetValue("default_num_return").StringValue(), "2");
    r.now += 24h;  // past the cache, so the next fetch reads the file again
  }

  lines.Clear();
  TempFolder other{"remote-bad-resource"};
  RemoteRun bad(other.path());
  // Valid JSON, but an array and not an object. The fetch still succeeds; it just brings no keys,
  // and the log is where the cause shows.
  bad.app.engine().resources().SetText("remote_config", "[1, 2]");
  auto fetch = bad.config().FetchAndActivateAsync();
  ASSERT_TRUE(bad.Await(fetch));
  EXPECT_TRUE(fetch.isCompletedSuccessfully());
  EXPECT_TRUE(bad.config().Keys().empty());
  EXPECT_EQ(lines.Count("\"remote_config\" is not a JSON object", engine::Log::Level::kError), 1);
}

TEST_F(RemoteConfigTest, ActiveValuesAndTheLastFetchSurviveARestart) {
  // Differs from the shipped "2", so reading "4" in the second run proves that it came from the
  // stored state and not from the resource.
  r.config().SetServerValue("default_num_return", "4");
  ASSERT_TRUE(FetchAndActivate(r));
  // Copied before the reset, because r refers into the run that is about to end.
  const SystemTime fetched = r.now;
  run.reset();

  RemoteRun second(folder.path());
  second.device.SetOnline(false);
  // Readable before any fetch, offline.
  EXPECT_EQ(second.config().GetValue("default_num_return").StringValue(), "4");
  EXPECT_EQ(second.config().info().lastFetchStatus, LastFetchStatus::kSuccess);
  EXPECT_EQ(second.config().info().fetchTime, fetched);
  // And the fetch of the earlier run still counts for the cache.
  auto cached = second.config().FetchAsync(6h);
  ASSERT_TRUE(second.Await(cached));
  EXPECT_TRUE(cached.isCompletedSuccessfully());
  // The device is offline and no server fetch is counted, so the success can only come from the
  // stored cache.
  EXPECT_EQ(second.config().serverFetches(), 0);
}

TEST_F(RemoteConfigTest, AnUnreadableStateFileStartsAfresh) {
  // The first run ends before its file is replaced, so two runs never share the folder.
  run.reset();
  WriteFile(folder.path() / LocalRemoteConfig::kStateFile, "{not json");
  // Capturing starts before the second run is built, so a warning logged while it loads its state
  // is counted too.
  LogCapture lines;
  RemoteRun second(folder.path());
  EXPECT_TRUE(second.config().Keys().empty());
  EXPECT_EQ(second.config().info().lastFetchStatus, LastFetchStatus::kPending);
  EXPECT_EQ(lines.Count("unreadable", engine::Log::Level::kWarning), 1);
  // Starting afresh leaves a working service: a normal fetch and activation fill it again.
  ASSERT_TRUE(FetchAndActivate(second));
  EXPECT_FALSE(second.config().Keys().empty());
}

// Each field is judged alone: one that can't be used falls back to its default, and usable active
// values beside it are kept.
TEST_F(RemoteConfigTest, StateFieldsOfAnotherTypeOrBeyondTheClockReadAsMissing) {
  run.reset();
  struct Case {
    const char* state;
    bool activeKept;  // the active values are read
  };
  // The times include text, a fraction form far out of range, the largest int64_t and the largest
  // uint64_t. Only the last case spoils "active" itself, with an array where an object belongs, so
  // only there is "k" lost.
  for (const Case& c : {
           Case{R"({"fetch_time_ms":"soon","active":{"k":"v"},"fetched_is_active":"yes"})", true},
           Case{R"({"fetch_time_ms":9223372036854775807,"active":{"k":"v"}})", true},
           Case{R"({"fetch_time_ms":18446744073709551615,"throttled_end_ms":-9223372036854775807,"active":{"k":"v"}})",
                true},
           Case{R"({"active_fetch_time_ms":1e300,"active":{"k":"v"},"last_fetch_status":7})", true},
           Case{R"({"active":[],"fetched":"none","last_failure_reason":{"a":1}})", false},
       }) {
    SCOPED_TRACE(c.state);
    WriteFile(folder.path() / LocalRemoteConfig::kStateFile, c.state);
    RemoteRun again(folder.path());
    again.device.SetOnline(false);
    EXPECT_EQ(again.config().GetValue("k").StringValue(), c.activeKept ? "v" : "");
    // A default SystemTime is what a missing time reads as, and a status of 7 or none at all reads
    // as pending.
    EXPECT_EQ(again.config().info().fetchTime, SystemTime{});
    EXPECT_EQ(again.config().info().throttledEndTime, SystemTime{});
    EXPECT_EQ(again.config().info().lastFetchStatus, LastFetchStatus::kPending);
  }
}

// The names are the enumerators without their leading k, matched exactly.
TEST(RemoteConfigNames, StatusAndReasonNames) {
  EXPECT_EQ(LastFetchStatusName(LastFetchStatus::kSuccess), "Success");
  EXPECT_EQ(LastFetchStatusName(LastFetchStatus::kFailure), "Failure");
  EXPECT_EQ(LastFetchStatusName(LastFetchStatus::kPending), "Pending");
  EXPECT_EQ(FetchFailureReasonName(FetchFailureReason::kThrottled), "Throttled");
  EXPECT_EQ(FetchFailureReasonName(FetchFailureReason::kError), "Error");
}

}  // namespace
}  // namespace remote
