/*
 * Counts foreground milliseconds from a start or continue to the next stop, and hands the previous
 * run's stored total to the held-back log calls. Init must read that total before it registers the
 * stop step, which overwrites the same key. mutex_ guards the counters and the saved flag; the
 * held report takes the store's lock first and mutex_ second.
 */
#include "services/publisher_sdk/counters/play_time_counter.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/engine/data/json.h"
#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/counters/analytic_data.h"
#include "services/publisher_sdk/dwh/dwh_log_cache.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/threads/sdk_clock.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

void PlayTimeCounter::Init() {
  {
    std::lock_guard lock(mutex_);
    currentMillis_ = 0;
    startMillis_ = sdk_.clock().SteadyMillis();
  }
  VantrelData& data = sdk_.data();
  const int64_t total = data.GetOrDefault<int64_t>(TotalTimeKey, 0);
  // A stored total of 5 is not reported, 6 is.
  if (total > kShortestReported) {
    const int level = AnalyticData(sdk_).MaxLevel();
    const int seconds = static_cast<int>(std::min<int64_t>(total, INT_MAX));
    DwhLogCache& cache = DwhLogCache::Instance(sdk_);
    cache.Hold("SessionLog", engine::Json::array({level, seconds, TotalTimeKey}), [this, level, seconds](ILog& log) {
      // The report and the spent total reach the file in one write.
      auto lock = sdk_.data().Lock();
      log.SessionLog(level, seconds, TotalTimeKey);
      ForgetReported();
    });
  }
  sdk_.host().OnGameStop(kClassTag, 0, [this] { SaveTotalTime(); });
  sdk_.host().OnGameContinue(kClassTag, 0, [this] { Continue(); });
}

void PlayTimeCounter::SaveTotalTime() {
  int64_t seconds;
  {
    std::lock_guard lock(mutex_);
    const int64_t now = sdk_.clock().SteadyMillis();
    // Milliseconds are summed and divided later, so part seconds carry over stops: 63,500 and then
    // 1,000 give 64,500, stored as 64.
    currentMillis_ += std::max<int64_t>(0, now - startMillis_);
    // A second stop without a continue adds nothing.
    startMillis_ = now;
    savedThisRun_ = true;
    seconds = currentMillis_ / 1000;
  }
  // Saved after mutex_ is released, because the held report takes the two locks in the other
  // order.
  sdk_.data().Save<int64_t>(TotalTimeKey, seconds);
  sdk_.log().Info("Current session time : " + std::to_string(seconds));
}

void PlayTimeCounter::Continue() {
  std::lock_guard lock(mutex_);
  startMillis_ = sdk_.clock().SteadyMillis();
}

void PlayTimeCounter::ForgetReported() {
  // The lock spans the test and the delete: a stop arriving now sets the flag and saves after the
  // delete, so its total survives.
  std::lock_guard lock(mutex_);
  if (!savedThisRun_) sdk_.data().Delete(TotalTimeKey);
}

int64_t PlayTimeCounter::CurrentSessionTimeSec() const {
  std::lock_guard lock(mutex_);
  return currentMillis_ / 1000;
}

void PlayTimeCounterModule::Init() { sdk_.playTime().Init(); }

}  // namespace publisher_sdk
