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

  // The hand tutorial of a first level starts: with analytics ready, the
  // event "tutorial_start_<level>" without parameters.
  static void LogTutLevelStart(int level);
  // It ends: with analytics ready, "tutorial_end_<level>"; and always the
  // attribution event "af_tutorial_completion" with "af_success" and
  // "af_tutorial_id" both the level as text. There is no attribution service
  // of its own yet, so that event goes to the analytics log under its name.
  static void LogTutLevelEnd(int level);
};

}  // namespace ads_analytics
