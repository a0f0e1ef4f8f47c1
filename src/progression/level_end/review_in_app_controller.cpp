/*
 * Runs the given fallback at once; an empty function is skipped.
 */
#include "progression/level_end/review_in_app_controller.h"

#include <utility>

namespace progression {

void ReviewInAppController::ShowReview(std::function<void()> actionErorr) {
  if (actionErorr) actionErorr();
}

}  // namespace progression
