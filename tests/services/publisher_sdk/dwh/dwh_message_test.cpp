// The warehouse's messages: each kind's checks in order with their texts,
// the facts a message writes into the store only once all its checks pass,
// the message numbers per kind, and the header every message carries.
#include "services/publisher_sdk/dwh/dwh_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/publisher_sdk/core/vantrel_exceptions.h"
#include "services/publisher_sdk/dwh/data_wrapper.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"

namespace publisher_sdk {
namespace {

using testing::SdkRun;

std::string Chars(size_t n) { return std::string(n, 'a'); }
// n letters of two bytes each ("é").
std::string Letters(size_t n) {
  std::string text;
  // The two bytes are the UTF-8 form of one letter, so Letters(50) is 100 bytes but 50 characters.
  // A check that counted bytes against a limit of 50 would refuse it.
  for (size_t i = 0; i < n; ++i) text += "\xc3\xa9";
  return text;
}

// The text a build throws, or "" when it passes.
std::string Failure(const std::function<void()>& build) {
  // Only the message exception is turned into text. Any other exception passes through and fails
  // the calling test, so a crash of another kind cannot be mistaken for a refused value.
  try {
    build();
  } catch (const DwhMessageException& e) {
    return e.what();
  }
  return "";
}

// Each case builds one message as a temporary and compares the text of its refusal. The whole
// texts are compared, so a changed wording or a swapped order of checks shows up as a failure.
TEST(DwhMessage, EachKindChecksItsValuesInOrderWithItsOwnText) {
  test_support::LogCapture log;
  // One store serves the whole table, and the cases that pass leave their facts in it. The funnel
  // and level cases here are all refused, so no case depends on a step or a passed level left by
  // an earlier one; keep that in mind when adding one that passes.
  SdkRun run;
  VantrelSdk& sdk = *run.sdk;
  const std::string E = "Vantrel Log detect error : ";
  struct Case {
    const char* what;
    std::function<void()> build;
    std::string failure;  // "" passes
  };
  const std::string adWhere = E + "Ad Log where length must be between 2 and 50";
  const std::string itemId = E + "Resource Log itemId length must be between 2 and 20";
  const std::string session = E + "Session time must be greater than 5";
  // Several cases hand over more than one bad value to pin the order of the checks. The first
  // funnel case has a short name, a short action and step -1, and must complain about the name;
  // the next mends only the name and must complain about the action; the third leaves only the
  // step wrong.
  const std::vector<Case> cases = {
      {"action priority -1", [&] { DwhActionLog(sdk, "a", "b", 1, -1); }, E + "Action priority must not be negative"},
      {"action priority 0", [&] { DwhActionLog(sdk, "", "", -5, 0); }, ""},
      {"ad where 1", [&] { DwhAdsLog(sdk, 1, AdType::Reward, Chars(1)); }, adWhere},
      {"ad where 2", [&] { DwhAdsLog(sdk, 1, AdType::Reward, Chars(2)); }, ""},
      {"ad where 50", [&] { DwhAdsLog(sdk, 1, AdType::Reward, Chars(50)); }, ""},
      {"ad where 51", [&] { DwhAdsLog(sdk, 1, AdType::Reward, Chars(51)); }, adWhere},
      // Characters, not bytes: 50 two-byte letters pass, 51 do not.
      {"ad where 50 letters", [&] { DwhAdsLog(sdk, 1, AdType::Reward, Letters(50)); }, ""},
      {"ad where 51 letters", [&] { DwhAdsLog(sdk, 1, AdType::Reward, Letters(51)); }, adWhere},
      {"funnel name first", [&] { DwhFunnelLog(sdk, "f", "x", -1, 0); },
       E + "Funnel Log funnelName length must be between 2 and 200"},
      {"funnel action", [&] { DwhFunnelLog(sdk, "tutorial", Chars(201), -1, 0); },
       E + "Funnel Log action length must be between 2 and 200"},
      {"funnel step", [&] { DwhFunnelLog(sdk, "tutorial", "start", -1, 0); }, E + "Funnel priority must not be negative"},
      {"in-app where", [&] { DwhInAppLog(sdk, 1, "p", "USD", "0.99", "t", "", "x"); },
       E + "InApp Log where length must be between 2 and 200"},
      {"level difficulty", [&] { DwhLevelLog(sdk, 3, 10, 0, Chars(21), LevelStatus::Fail); },
       E + "Level difficulty length must be between 2 and 20"},
      {"property priority", [&] { DwhPropertyLog(sdk, "", "", -1); }, E + "Property priority must not be negative"},
      {"item type first", [&] { DwhResourceLog(sdk, 1, FlowType::Sink, "x", "x", "x", 0); },
       E + "Resource Log itemType length must be between 2 and 20"},
      {"item id 51", [&] { DwhResourceLog(sdk, 1, FlowType::Sink, "gift", Chars(51), "coin", 5); }, itemId},
      {"item id 30 passes", [&] { DwhResourceLog(sdk, 1, FlowType::Sink, "gift", Chars(30), "coin", 5); }, ""},
      {"currency", [&] { DwhResourceLog(sdk, 1, FlowType::Sink, "gift", "gift_pack", Chars(21), 5); },
       E + "Resource Log currency length must be between 2 and 20"},
      {"amount 0", [&] { DwhResourceLog(sdk, 1, FlowType::Source, "gift", "gift_pack", "coin", 0); },
       E + "Amount must not be negative"},
      {"session 4", [&] { DwhSessionLog(sdk, 1, 4, "gameplay"); }, session},
      {"session 5", [&] { DwhSessionLog(sdk, 1, 5, "gameplay"); }, ""},
      {"session 172800", [&] { DwhSessionLog(sdk, 1, 172800, "gameplay"); }, ""},
      {"session 172801", [&] { DwhSessionLog(sdk, 1, 172801, "gameplay"); }, E + "Session time too large"},
      {"retention", [&] { DwhRetentionLog(sdk, -3, sdk.time().Now()); }, ""},
  };
  // An expectation and not an assertion, so one wrong text does not hide the cases after it; the
  // case's label says which one failed.
  for (const Case& c : cases) EXPECT_EQ(Failure(c.build), c.failure) << c.what;
}

TEST(DwhMessage, AMessageWritesItsFactsOnlyOnceEveryCheckPassed) {
  SdkRun run;
  VantrelSdk& sdk = *run.sdk;
  VantrelData& data = sdk.data();

  // The place "x" has one character, one below the minimum, so the constructor throws.
  EXPECT_NE(Failure([&] { DwhAdsLog(sdk, 1, AdType::Interstitial, "x"); }), "");
  // Had the count been raised before the length check, the key would exist here and the total
  // below would be 3 instead of 2.
  EXPECT_FALSE(data.HasKey("Interstitial_Ad_Count"));
  DwhAdsLog(sdk, 1, AdType::Interstitial, "level_end");
  DwhAdsLog(sdk, 1, AdType::Reward, "skip");
  DwhAdsLog(sdk, 1, AdType::Interstitial, "level_end");
  // Each ad type has its own counter, named by the type followed by "_Ad_Count". Two interstitials
  // were accepted around one reward ad, which gives 2 and 1.
  EXPECT_EQ(data.GetOrDefault<int>("Interstitial_Ad_Count", 0), 2);
  EXPECT_EQ(data.GetOrDefault<int>("Reward_Ad_Count", 0), 1);

  // Funnel steps join once each, in order from 0.
  const std::string E = "Vantrel Log detect error : ";
  // Step 1 comes before step 0 was joined, so it is refused although all its values are valid on
  // their own.
  EXPECT_EQ(Failure([&] { DwhFunnelLog(sdk, "tutorial", "skip", 1, 0); }),
            E + "Funnel not created in order in this device instance");
  // The fact of a step is stored under the funnel's name followed by the step number. A key left
  // by the refused attempt would make the later, rightful step 1 look like a repeat.
  EXPECT_FALSE(data.HasKey("tutorial1"));
  EXPECT_EQ(Failure([&] { DwhFunnelLog(sdk, "tutorial", "open", 0, 0); }), "");
  EXPECT_TRUE(data.HasKey("tutorial0"));
  EXPECT_EQ(Failure([&] { DwhFunnelLog(sdk, "tutorial", "tap", 1, 0); }), "");
  // The same step a second time gets a different text from a step out of order, so the two
  // refusals can be told apart.
  EXPECT_EQ(Failure([&] { DwhFunnelLog(sdk, "tutorial", "tap", 1, 0); }), E + "This device already joined the funnel");
  const auto step2 = std::make_shared<DwhFunnelLog>(sdk, "tutorial", "done", 2, 4);
  EXPECT_TRUE(data.HasKey("tutorial2"));
  // The day is the date of the SDK's clock when the step is joined, written as text.
  EXPECT_EQ(step2->FunnelDay, VantrelTimeUtils::DateToString(sdk.time().Now()));

  // A failed level can be sent again and again until it is passed; then
  // none is taken. The highest level follows either status.
  EXPECT_EQ(Failure([&] { DwhLevelLog(sdk, 7, 30, 0, "x", LevelStatus::Pass); }),
            E + "Level difficulty length must be between 2 and 20");
  // The one-letter difficulty is refused before the highest level is stored, although level 7
  // would have been the new highest.
  EXPECT_FALSE(data.HasKey("Max_Level"));
  DwhLevelLog(sdk, 7, 30, 0, "normal", LevelStatus::Fail);
  DwhLevelLog(sdk, 7, 30, 0, "normal", LevelStatus::Fail);
  // Two failed attempts at level 7 are both accepted and already count towards the highest level.
  EXPECT_EQ(data.GetOrDefault<int>("Max_Level", 0), 7);
  // Only a pass writes this key. If a failure wrote it too, the pass that follows would be
  // refused.
  EXPECT_FALSE(data.HasKey("HasPassedLevel7"));
  DwhLevelLog(sdk, 7, 30, 0, "normal", LevelStatus::Pass);
  // The value is the time of the pass in seconds, read as 64 bits. The comparison needs the clock
  // to stand in the same second as when the message was built.
  EXPECT_EQ(data.GetOrDefault<int64_t>("HasPassedLevel7", 0), sdk.time().CurrentTimeSec());
  // After a pass the level is closed to a later failure as well as to a second pass.
  for (const LevelStatus status : {LevelStatus::Pass, LevelStatus::Fail}) {
    EXPECT_EQ(Failure([&] { DwhLevelLog(sdk, 7, 30, 0, "normal", status); }), E + "Already passed the level before");
  }
  // The passed mark belongs to one level, so level 3 can still be passed after level 7. The
  // highest level only grows: 3 is below the stored 7 and leaves it alone.
  DwhLevelLog(sdk, 3, 30, 0, "normal", LevelStatus::Pass);
  EXPECT_EQ(data.GetOrDefault<int>("Max_Level", 0), 7);

  // A refused session draws no session number.
  EXPECT_NE(Failure([&] { DwhSessionLog(sdk, 1, 4, "gameplay"); }), "");
  // The key is still missing, so the next accepted session does not skip a number because of the
  // refused one.
  EXPECT_FALSE(data.HasKey("Session_Count"));
}

TEST(DwhMessage, SessionsOfARunShareTheirNumberAndTheNextRunTakesTheNext) {
  SdkRun first;
  // The store starts at 4 as if earlier runs had counted that far. The first session message of
  // this run raises it to 5, and the second reuses 5 without raising it again.
  first.sdk->data().Save<int>("Session_Count", 4);
  EXPECT_EQ(DwhSessionLog(*first.sdk, 1, 60, "gameplay").SessionId, 5);
  EXPECT_EQ(DwhSessionLog(*first.sdk, 1, 90, "home_decor").SessionId, 5);
  EXPECT_EQ(first.sdk->data().GetOrDefault<int>("Session_Count", 0), 5);
  // A new SDK is a new run over the same store.
  const StoreMap stored = first.sdk->data().Snapshot();
  SdkRun next;
  // Copies the first run's store by hand. The conversion works because what is stored here is the
  // plain text of whole numbers; a quoted text would make stoi throw. Keys without a value are
  // left out.
  for (const auto& [key, value] : stored) {
    if (value) next.sdk->data().Save<int>(key, std::stoi(*value));
  }
  // The copied count is 5, and the first session message of the new run takes 6.
  EXPECT_EQ(DwhSessionLog(*next.sdk, 1, 60, "gameplay").SessionId, 6);
}

TEST(DwhMessage, EachKindNumbersItsOwnMessagesFromZero) {
  test_support::LogCapture log;
  SdkRun run;
  VantrelSdk& sdk = *run.sdk;
  // Each call builds a new message. The status is a failure on purpose, because a passed level 1
  // would be refused on the second call.
  const auto level = [&] {
    return std::make_shared<DwhLevelLog>(sdk, 1, 10, 0, "normal", LevelStatus::Fail)->Wrap();
  };
  const auto action = [&] { return std::make_shared<DwhActionLog>(sdk, "home", "shop", 3, 0)->Wrap(); };
  const DataWrapper first = level();
  EXPECT_EQ(first.Kind, "DwhLevelLog");
  EXPECT_EQ(engine::Json::parse(first.Data)["apiId"], 0);
  EXPECT_EQ(engine::Json::parse(level().Data)["apiId"], 1);
  // The action message starts at 0 although two level messages came before it, and the level
  // message after it goes on with 2.
  EXPECT_EQ(engine::Json::parse(action().Data)["apiId"], 0);
  EXPECT_EQ(engine::Json::parse(level().Data)["apiId"], 2);
  // The stored number is the next one to give out, not the last one given: the level messages took
  // 0, 1 and 2, so 3 is stored.
  EXPECT_EQ(sdk.data().GetOrDefault<int>("DwhLevelLogapp_id", 0), 3);
  EXPECT_EQ(sdk.data().GetOrDefault<int>("DwhActionLogapp_id", 0), 1);
  EXPECT_TRUE(log.Has("<color=#35adcf> Message created : {"));
}

TEST(DwhMessage, TheJsonHoldsTheHeaderThenTheKindsKeysAndNullsBeforeTheStartUp) {
  test_support::LogCapture log;
  SdkRun run;
  VantrelSdk& sdk = *run.sdk;
  // Built before the header is filled, so the identity fields have no values yet. The ordered JSON
  // type keeps keys in the order they were added, which lets the list below check their sequence.
  const engine::OrderedJson early = DwhResourceLog(sdk, 4, FlowType::Sink, "gift", "gift_pack", "coin", 50).ToJson();
  std::vector<std::string> keys;
  for (auto it = early.begin(); it != early.end(); ++it) keys.push_back(it.key());
  // Eleven header keys come first, then the message number, then the six keys of the resource
  // message.
  EXPECT_EQ(keys, (std::vector<std::string>{"gameId", "gameName", "platform", "appVersion", "deviceId",
                                            "abTestingVariable", "abTestingValue", "accountId", "retentionDay",
                                            "sdkVersion", "installDay", "apiId", "flowType", "itemType", "itemId",
                                            "currency", "amount", "level"}));
  EXPECT_TRUE(early["gameId"].is_null());
  EXPECT_TRUE(early["sdkVersion"].is_null());
  // Unlike its null neighbours, the retention day is a number from the beginning.
  EXPECT_EQ(early["retentionDay"], 0);
  // The flow type is written by its name, so renaming the enum's text would change what is sent.
  EXPECT_EQ(early["flowType"], "Sink");
  EXPECT_EQ(early["amount"], 50);

  // The header as the start-up fills it (main thread here: the identity is
  // read there).
  sdk.messages().FillHeader();
  // Built after the header was filled; a message of another kind carries the same header fields.
  const engine::OrderedJson later = DwhLevelLog(sdk, 2, 40, 0, "normal", LevelStatus::Pass).ToJson();
  EXPECT_EQ(later["sdkVersion"], "2.1.3");
  EXPECT_EQ(later["gameId"], "com.perchline.game");
  EXPECT_EQ(later["deviceId"], sdk.info().DeviceId());
  // With no account set in this test, the account id is the device id.
  EXPECT_EQ(later["accountId"], sdk.info().DeviceId());
  EXPECT_EQ(later["installDay"], VantrelTimeUtils::DateToString(sdk.info().FirstLogInDateTime()));
  // The test fields are empty texts once the header is filled, no longer null.
  EXPECT_EQ(later["abTestingVariable"], "");
  EXPECT_EQ(later["abTestingValue"], "");
  EXPECT_EQ(later["status"], "Pass");
  // Identifiers never reach the log as they are.
  std::make_shared<DwhLevelLog>(sdk, 3, 40, 0, "normal", LevelStatus::Pass)->Wrap();
  // Makes sure the message was logged at all. Without this the loop below could pass on a log that
  // simply lacks the line.
  ASSERT_TRUE(log.Has("Message created : "));
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find(sdk.info().DeviceId()), std::string::npos) << line;
}

}  // namespace
}  // namespace publisher_sdk
