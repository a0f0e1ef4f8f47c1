/*
 * Keeps three integers in the SDK store, with no copy in memory, so each call goes to the store.
 */
#include "services/publisher_sdk/counters/analytic_data.h"

#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

int AnalyticData::MaxLevel() const { return sdk_.data().GetOrSet<int>(kMaxLevelKey, 0); }
// Saves the level as given, without comparing it with the stored one: 3 after 7 leaves 3.
void AnalyticData::SetMaxLevel(int level) { sdk_.data().Save<int>(kMaxLevelKey, level); }
int AnalyticData::InterstitialAdCount() const { return sdk_.data().GetOrSet<int>(kInterstitialAdCountKey, 0); }
void AnalyticData::SetInterstitialAdCount(int count) { sdk_.data().Save<int>(kInterstitialAdCountKey, count); }
int AnalyticData::RewardAdCount() const { return sdk_.data().GetOrSet<int>(kRewardAdCountKey, 0); }
void AnalyticData::SetRewardAdCount(int count) { sdk_.data().Save<int>(kRewardAdCountKey, count); }

}  // namespace publisher_sdk
