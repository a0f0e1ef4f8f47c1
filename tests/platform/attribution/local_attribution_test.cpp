/*
 * Checks that the local attribution service records events and ad revenue in call order, and
 * refuses a call when the failure knob is set or the event name is empty or too long.
 */
#include "platform/attribution/local_attribution.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/core/headless_app.h"

namespace attribution {
namespace {

TEST(LocalAttributionTest, TakesEventsAndRevenueAndRefusesOnlyWhenToldOrMisnamed) {
  engine::HeadlessApp app;
  LocalAttribution& service = LocalAttribution::InstallOn(app.engine());
  EXPECT_EQ(&Attribution::Of(app.engine()), &service);
  // A send returns an error or nothing, so false here means the event was taken.
  EXPECT_FALSE(service.SendEvent("af_level_achieved", {{"af_level", "12"}}));
  EXPECT_FALSE(service.SendEvent("D0+D1_5_Interstitals", {}));  // the service has no character rule
  // The knob is used up by one refused call.
  service.knobs().FailNextCall({3, "refused"});
  const auto refused = service.SendEvent("RevD0+D1_1_Cents", {});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, 3);
  EXPECT_TRUE(service.SendEvent(std::string(LocalAttribution::kMaxEventName + 1, 'x'), {}));
  EXPECT_TRUE(service.SendEvent("", {}));
  EXPECT_FALSE(service.LogAdRevenue({"Perchline Local", MediationNetwork::kIronSource, "USD", 0.004},
                                    {{"country", "US"}}));
  // The knob, the over-long name and the empty one; none of the three left a record.
  EXPECT_EQ(service.refused(), 3);
  ASSERT_EQ(service.records().size(), 3u);
  EXPECT_EQ(service.Events("af_level_achieved").at(0)->values.at("af_level"), "12");
  EXPECT_EQ(service.records()[2].kind, AttributionRecord::Kind::kAdRevenue);
  EXPECT_EQ(service.records()[2].revenue.eventRevenue, 0.004);
  EXPECT_EQ(MediationNetworkName(service.records()[2].revenue.mediationNetwork), "ironsource");
}

}  // namespace
}  // namespace attribution
