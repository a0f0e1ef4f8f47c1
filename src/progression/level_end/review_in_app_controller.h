#pragma once

#include <functional>

#include "platform/engine/core/component.h"

namespace progression {

// The platform's in-app review, asked for by the rating popups.
class ReviewInAppController : public engine::Component {
 public:
  // This platform has no in-app review sheet, so `actionErorr` (the store
  // page) runs at once in its place: a review that showed nothing would
  // take a five-star rating nowhere, and the popup never comes back.
  void ShowReview(std::function<void()> actionErorr);
};

}  // namespace progression
