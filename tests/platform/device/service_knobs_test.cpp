/*
 * Checks the knobs that script a service's behaviour: a one-shot failure, an offline switch and a
 * latency.
 */
#include "platform/device/service_knobs.h"

#include <gtest/gtest.h>

namespace device {
namespace {

TEST(ServiceKnobs, AFailureIsTakenByOneCallOnly) {
  ServiceKnobs knobs;
  EXPECT_FALSE(knobs.TakeNextFailure().has_value());
  knobs.FailNextCall({7, "scripted"});
  // Taking the failure also clears it, so the second take finds nothing.
  const auto failure = knobs.TakeNextFailure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, 7);
  EXPECT_EQ(failure->message, "scripted");
  EXPECT_FALSE(knobs.TakeNextFailure().has_value());
}

TEST(ServiceKnobs, OfflineAndLatencyAreSettingsAndLatencyIsNeverNegative) {
  ServiceKnobs knobs;
  EXPECT_FALSE(knobs.offline());
  EXPECT_EQ(knobs.latency(), 0);
  knobs.SetOffline(true);
  knobs.SetLatency(1.25);
  EXPECT_TRUE(knobs.offline());
  EXPECT_EQ(knobs.latency(), 1.25);
  // Clamped to 0; the earlier 1.25 does not survive.
  knobs.SetLatency(-1);
  EXPECT_EQ(knobs.latency(), 0);
}

}  // namespace
}  // namespace device
