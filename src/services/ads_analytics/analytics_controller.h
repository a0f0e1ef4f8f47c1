#pragma once

#include <functional>

#include "platform/engine/component.h"

namespace ads_analytics {

// The analytics wrapper on the application root. Analytics is ready once the
// remote platform has started; what waits for that runs then, once.
class AnalyticsController : public engine::Component {
 public:
  // Ready for this engine's run. Setting it true runs the waiting actions
  // once, in order, and forgets them.
  static bool firebaseInitialized();
  static void SetFirebaseInitialized(bool ready);
  // Runs now when ready, else when it becomes ready.
  static void WhenReady(std::function<void()> action);

  // With analytics ready: the user properties "retent_type" (retention
  // days), "days_played", "paying_type" and "level", as decimal text.
  static void SetUserProperties();
};

}  // namespace ads_analytics
