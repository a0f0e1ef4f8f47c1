#include "services/ads_analytics/admob_ads.h"

#include <cstdlib>

#include "platform/ads/mediation.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scheduler.h"
#include "shell/use_profile.h"

namespace ads_analytics {

void AdmobAds::Init() {
  if (initialized_) return;
  initialized_ = true;
  const char* key = std::getenv(kAppKeyVariable);
  // Without a configured key the local stand-in still starts with a
  // placeholder that opens no account.
  ads::Mediation::Of(engine()).Init(key && *key ? key : "perchline-local", shell::UseProfile::GDPRContentValue,
                                    [] { engine::Log::Info("Ad mediation ready"); });
  countdownAds = 1000;
}

namespace {
bool g_rewardedAvailable = true;
}  // namespace

void AdmobAds::SetRewardedAvailable(bool available) { g_rewardedAvailable = available; }
bool AdmobAds::RewardedAvailable() { return g_rewardedAvailable; }

void AdmobAds::ShowVideoReward(std::function<void()> onReward, std::function<void()> onNotLoaded,
                               std::function<void()> /*onClose*/, ActionWatchVideo purpose, std::string levelText,
                               std::string placement) {
  if (!g_rewardedAvailable) {
    if (onNotLoaded) onNotLoaded();
    return;
  }
  engine::Log::Info(engine::Log::Line("Rewarded video ", static_cast<int>(purpose), " level ", levelText, " at ",
                                      placement));
  engine().scheduler().After(
      kRewardSeconds,
      [self = RefAs<AdmobAds>(), onReward = std::move(onReward)] {
        AdmobAds* ads = self.get();
        if (!ads) return;
        ads->countdownAds = 0;
        if (onReward) onReward();
      },
      engine::TimeKind::kReal, object().ref());
}

void AdmobAds::OnFrame() { countdownAds += time().unscaledDeltaTime(); }

}  // namespace ads_analytics
