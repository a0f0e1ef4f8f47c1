/*
 * Works out the day number of this run and decides whether it is the first on its local day. Init
 * stores the number and the flag before it starts the host routine, which polls for the end of
 * start-up and then calls Report. Report reads the number back through Retention.
 */
#include "services/publisher_sdk/counters/retention_counter.h"

#include "platform/engine/timing/routine.h"
#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_info_utils.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {
namespace {

// On the host: once now, then once a second, until the start-up has
// completed (or the app no longer runs).
engine::Routine ReportWhenStarted(VantrelSdk* sdk, RetentionCounter* counter, void (*report)(RetentionCounter*)) {
  while (!sdk->main().InitComplete() && sdk->host().ApplicationRunning()) co_await engine::WaitRealtime{1.0};
  report(counter);
}

}  // namespace

VantrelDate RetentionCounter::FirstLoginDate() const {
  return VantrelTimeUtils::LocalDate(sdk_.info().FirstLogInDateTime());
}

void RetentionCounter::Init() {
  VantrelData& data = sdk_.data();
  const VantrelDate first = FirstLoginDate();
  data.Compute<VantrelDateTime>(
      LatestLoginDateKey,
      [&](VantrelDateTime latest) {
        const VantrelDateTime now = sdk_.time().Now();
        const VantrelDate today = VantrelTimeUtils::LocalDate(now);
        // With a first day of 1 March, 4 March gives 3; a clock set before the first day gives 0.
        retention_.store(today > first ? static_cast<int>((today - first).count()) : 0, std::memory_order_release);
        // An equal or earlier day leaves the stored date alone, so setting the clock back and
        // forward again brings no second report.
        if (today > VantrelTimeUtils::LocalDate(latest)) {
          retentionChanged_.store(true, std::memory_order_release);
          data.Save<VantrelDateTime>(LatestLoginDateKey, now);
          StartReport();
        } else {
          retentionChanged_.store(false, std::memory_order_release);
        }
      },
      [&] {
        retention_.store(0, std::memory_order_release);
        retentionChanged_.store(true, std::memory_order_release);
        // With the first day's midnight stored, a later run on that same day is not newer and
        // reports nothing.
        data.Save<VantrelDateTime>(LatestLoginDateKey, VantrelTimeUtils::LocalMidnight(first));
        StartReport();
      });
}

void RetentionCounter::StartReport() {
  VantrelSdk* sdk = &sdk_;
  sdk_.host().RunRoutine([sdk, this] {
    // The lambda is written inside the class, so the file-local routine can reach the private
    // Report through it.
    return ReportWhenStarted(sdk, this, [](RetentionCounter* counter) { counter->Report(); });
  });
}

void RetentionCounter::Report() {
  RetentionLog(Retention(), VantrelTimeUtils::LocalMidnight(FirstLoginDate()));
}

void RetentionCounterModule::Init() { sdk_.retention().Init(); }

}  // namespace publisher_sdk
