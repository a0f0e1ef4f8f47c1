#pragma once

#include "platform/engine/core/component.h"

namespace economy {

struct SalePackDataModel;

// A view of the pack the offers rotate through: the gameplay screen's pack
// button and the shop's sale banner. The offers root hands each the current
// pack (or hides it) and never keeps one past its life.
class SaleOfferView : public engine::Component {
 public:
  // Bound as the scene's view: takes its taps and shows itself.
  virtual void OnBound() {}
  // The pack to show; nullptr shows nothing.
  virtual void ChangePack(const SalePackDataModel* salePack) = 0;
  virtual void DeactivateBody() = 0;
};

}  // namespace economy
