/*
 * Checks which events go to analytics, attribution and the social network, and under which
 * conditions. Analytics depends on a static readiness flag: one logging call keeps its events
 * until the flag is set, the others drop theirs, and attribution does not wait at all. The revenue
 * and interstitial milestones read the retention day and running totals from the profile, so the
 * tables set those before each call. The sinks keep what earlier cases sent, which is why the
 * tests compare tails of the lists or names that differ from case to case.
 */
#include "services/ads_analytics/analytics_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/ads_analytics/support/ads_fixture.h"

namespace ads_analytics {
namespace {

using testing::AdsFixture;

class AnalyticsTest : public AdsFixture {
 protected:
  // The flag is static and outlives the fixture. Left on, it would make the next test start out
  // ready and break those that check what happens before readiness.
  void TearDown() override { AnalyticsController::SetFirebaseInitialized(false); }
  // Keeps the sending order and leaves out other kinds of record, such as ad revenue.
  std::vector<std::string> AttributionEvents() const {
    std::vector<std::string> names;
    for (const attribution::AttributionRecord& r : attribution.records()) {
      if (r.kind == attribution::AttributionRecord::Kind::kEvent) names.push_back(r.name);
    }
    return names;
  }
};

// Of the three calls made before readiness, just "held" turns up in analytics later. The start and
// the first completion of a level are dropped there, not queued.
TEST_F(AnalyticsTest, AnalyticsWaitsForReadinessOnlyThroughLogEventFirebase) {
  AnalyticsController::LogStartLevel(7);
  AnalyticsController::LogEventFirebase("held", {{"n", 1}});
  AnalyticsController::LogLevelComplet(12, 30);
  EXPECT_TRUE(AnalyticsEvents().empty());
  // Attribution goes at once.
  EXPECT_EQ(AttributionEvents(), (std::vector<std::string>{"af_level_achieved", "level_12_unlock"}));
  EXPECT_EQ(attribution.Events("af_level_achieved")[0]->values, (attribution::Values{{"af_level", "12"}}));
  AnalyticsController::SetFirebaseInitialized(true);
  EXPECT_EQ(AnalyticsEvents(), std::vector<std::string>{"held"});
  // Would send "held" again if the queue were not emptied the first time.
  AnalyticsController::SetFirebaseInitialized(true);  // the held one goes once
  AnalyticsController::LogLevelComplet(12, 30);
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"held", "level_complete"}));
  const remote::AnalyticsRecord& complete = remote.localAnalytics().records().back();
  // The level is sent as text, so reading it as a number would throw.
  EXPECT_EQ(std::get<std::string>(complete.parameters.at(0).value), "12");
}

TEST_F(AnalyticsTest, EachWholeCentOfTheFirstTwoDaysIsReportedOnceUpToSixty) {
  struct Case {
    const char* name;
    int day;
    std::vector<float> impressions;
    std::vector<int> reported;
  };
  // In the first row 0.004 is 0.4 cents and reports nothing, then 0.011 in total is 1.1 cents and
  // reports 1. In the second the total reaches 1 cent at the second impression and 1.1 at the
  // third, which is the same whole cent and stays silent. A jump to 25 cents reports 25 and skips
  // those between.
  const std::vector<Case> cases = {
      {"0.4 then 1.1 cents", 0, {0.004f, 0.007f}, {1}},
      {"the same cent twice", 1, {0.005f, 0.005f, 0.001f}, {1}},
      {"several cents at once report the last", 0, {0.25f}, {25}},
      {"60 cents", 0, {0.6049f}, {60}},
      {"61 cents", 0, {0.6101f}, {}},
      {"day 2", 2, {0.25f}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile().SetRetentionD(c.day);
    profile().SetRevenueD0_D1(0);
    // The profile keeps both the total and the previous one between cases. Each has to go back to
    // 0, since the rows count their cents from nothing.
    profile().SetPreviousRevenueD0_D1(0);
    AnalyticsController::SetFirebaseInitialized(true);
    const size_t analytics = AnalyticsEvents().size();
    const size_t attributions = AttributionEvents().size();
    for (float revenue : c.impressions) AnalyticsController::LogRevenueDay01(revenue);
    std::vector<std::string> expectedAnalytics;
    std::vector<std::string> expectedAttribution;
    for (int cents : c.reported) {
      // One milestone has two names: 1 cent is "RevD0_1_Cents" in analytics and "RevD0+D1_1_Cents"
      // in attribution, as analytics does not take a '+'.
      expectedAnalytics.push_back("RevD0_" + std::to_string(cents) + "_Cents");
      expectedAttribution.push_back("RevD0+D1_" + std::to_string(cents) + "_Cents");
    }
    const std::vector<std::string> sent = AnalyticsEvents();
    const std::vector<std::string> attributed = AttributionEvents();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + analytics, sent.end()), expectedAnalytics);
    EXPECT_EQ(std::vector<std::string>(attributed.begin() + attributions, attributed.end()), expectedAttribution);
    if (c.day > 1) {
      // After day 1 the impression is not even added to the total.
      EXPECT_EQ(profile().RevenueD0_D1(), 0);
    }
  }
  EXPECT_EQ(social.records().size(), 0u);  // attribution took them all
}

TEST_F(AnalyticsTest, ACentRefusedByAttributionGoesToTheSocialNetwork) {
  // Fails a single call. The 2-cent event is refused and goes to the social network instead. The
  // total then grows to 0.035, and attribution accepts the 3-cent event, so the social network
  // does not get that one.
  attribution.knobs().FailNextCall({1, "refused"});
  AnalyticsController::LogRevenueDay01(0.02f);
  AnalyticsController::LogRevenueDay01(0.015f);
  EXPECT_EQ(social.Count("RevD0+D1_2_Cents"), 1);
  EXPECT_EQ(social.Count("RevD0+D1_3_Cents"), 0);
  EXPECT_EQ(AttributionCount("RevD0+D1_3_Cents"), 1);
}

TEST_F(AnalyticsTest, TheFirstTwoDaysInterstitialEventsGoFromTheThirdToTheThirtieth) {
  struct Case {
    int day;
    int count;
    bool sent;
  };
  // Both limits are included: 3 and 30 are sent, 2 and 31 are not. On day 2 a count within the
  // range sends nothing either.
  const Case cases[] = {{0, 2, false}, {0, 3, true}, {1, 30, true}, {0, 31, false}, {2, 5, false}};
  AnalyticsController::SetFirebaseInitialized(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    profile().SetRetentionD(c.day);
    profile().SetNumberOfDisplayedInterstitialD0_D1(c.count);
    AnalyticsController::LogDisplayedInterstitialDay01();
    const std::string name = "D0+D1_" + std::to_string(c.count) + "_Interstitals";
    // Totals are compared here, not differences, which works because no two rows share a count and
    // so no event name repeats.
    EXPECT_EQ(AttributionCount(name), c.sent ? 1 : 0);
    // Unlike the cent events, these go to the social network even when attribution accepts them.
    EXPECT_EQ(social.Count(name), c.sent ? 1 : 0);
    EXPECT_EQ(AnalyticsCount(name), 0);  // analytics refuses the '+'
  }
}

TEST(AppsflyerRevenueTest, SevenTenthsOfThePriceExactlyInDecimal) {
  struct Case {
    const char* price;
    const char* revenue;
  };
  // The result has one decimal more than the price, and zeros at the end are kept: "10.00" gives
  // "7.000" and "2" gives "1.4". Text that is not a single decimal number, such as "1.2.3", gives
  // "0".
  const Case cases[] = {{"1.99", "1.393"}, {"0.99", "0.693"}, {"2", "1.4"},   {"10.00", "7.000"},
                        {"0.01", "0.007"}, {"149", "104.3"},  {"abc", "0"},   {"", "0"},
                        {"1.2.3", "0"}};
  for (const Case& c : cases) EXPECT_EQ(AnalyticsController::GetAppsflyerRevenue(c.price), c.revenue) << c.price;
}

TEST_F(AnalyticsTest, APurchaseSendsItsRevenueAndWhenReadyItsAnalyticsEvent) {
  AnalyticsController::LogBuyInapp("com.perchline.game.noads", "t1");
  // Sent before readiness and still recorded, because attribution does not wait for it. The 0.99
  // goes out as 0.693, seven tenths of the price.
  AnalyticsController::AppsFlyerPurchaseEvent("com.perchline.game.noads", "0.99", "EUR");
  AnalyticsController::SetFirebaseInitialized(true);
  EXPECT_EQ(AnalyticsCount("inapp_event"), 0);  // not held for readiness
  AnalyticsController::LogBuyInapp("com.perchline.game.noads", "t2");
  ASSERT_EQ(AnalyticsCount("inapp_event"), 1);
  EXPECT_EQ(std::get<std::string>(remote.localAnalytics().records().back().parameters.at(0).value),
            "com.perchline.game.noads");
  // Two purchases were logged through LogBuyInapp, yet there is one af_purchase, so the revenue
  // event comes from AppsFlyerPurchaseEvent alone.
  ASSERT_EQ(AttributionCount("af_purchase"), 1);
  EXPECT_EQ(attribution.Events("af_purchase")[0]->values,
            (attribution::Values{{"af_revenue", "0.693"}, {"af_content_id", "com.perchline.game.noads"},
                                 {"af_currency", "EUR"}}));
}

TEST_F(AnalyticsTest, TheSocialNetworksTestEventOnlyGoesOnceItsClientIsUp) {
  social.SetInitialized(false);
  AnalyticsController::LogEventFacebook("tapped", {{"where", "shop"}});
  social.SetInitialized(true);
  AnalyticsController::LogEventFacebook("tapped", {{"where", "shop"}});
  // The call made while the client was down is dropped, not sent later. The one that went carries
  // an added "test" parameter next to the caller's own.
  ASSERT_EQ(social.records().size(), 1u);
  EXPECT_EQ(social.records()[0].parameters, (social::Parameters{{"where", "shop"}, {"test", "true"}}));
}

}  // namespace
}  // namespace ads_analytics
