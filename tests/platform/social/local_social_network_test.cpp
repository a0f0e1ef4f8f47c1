#include "platform/social/local_social_network.h"

#include <gtest/gtest.h>

#include "platform/engine/headless_app.h"

namespace social {
namespace {

TEST(LocalSocialNetworkTest, KeepsAppEventsAndPurchasesOnlyWhileInitialised) {
  engine::HeadlessApp app;
  LocalSocialNetwork& network = LocalSocialNetwork::InstallOn(app.engine());
  EXPECT_EQ(&SocialNetwork::Of(app.engine()), &network);
  ASSERT_TRUE(network.IsInitialized());
  network.LogAppEvent("D0+D1_3_Interstitals", std::nullopt, {});
  network.LogPurchase(0.004, "USD", {});
  network.SetInitialized(false);
  network.LogAppEvent("D0+D1_4_Interstitals", std::nullopt, {});
  network.LogPurchase(0.004, "USD", {});
  ASSERT_EQ(network.records().size(), 2u);
  EXPECT_EQ(network.Count("D0+D1_3_Interstitals"), 1);
  EXPECT_FALSE(network.records()[0].value);
  EXPECT_EQ(network.records()[1].kind, AppEventRecord::Kind::kPurchase);
  EXPECT_EQ(network.records()[1].name, "USD");
  EXPECT_DOUBLE_EQ(*network.records()[1].value, 0.004);
}

}  // namespace
}  // namespace social
