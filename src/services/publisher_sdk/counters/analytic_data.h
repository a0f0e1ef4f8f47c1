#pragma once

namespace publisher_sdk {

class VantrelSdk;

// The per-device facts that messages keep in the SDK store and the A/B
// request reads. Reading stores 0 when nothing is stored yet. Any thread.
class AnalyticData {
 public:
  static constexpr const char* kMaxLevelKey = "Max_Level";
  static constexpr const char* kInterstitialAdCountKey = "Interstitial_Ad_Count";
  static constexpr const char* kRewardAdCountKey = "Reward_Ad_Count";

  explicit AnalyticData(VantrelSdk& sdk) : sdk_(sdk) {}

  int MaxLevel() const;
  void SetMaxLevel(int level);
  int InterstitialAdCount() const;
  void SetInterstitialAdCount(int count);
  int RewardAdCount() const;
  void SetRewardAdCount(int count);

 private:
  VantrelSdk& sdk_;
};

}  // namespace publisher_sdk
