#pragma once

#include <string>

#include "platform/engine/core/random.h"
#include "shell/popups/gift_catalog.h"

namespace shell {

// One line of the shared reward popup: a reward kind and its amount, with an
// optional icon or animated view of its own (else the reward table's).
struct GiftRewardShow {
  economy::GiftType type{};
  // Sprite name; "" takes the reward table's icon for `type`.
  std::string icon;
  // Template path of an animated view; "" takes the reward table's view.
  std::string rewardAnim;
  int amountSingle = 0;
  // The range form: a fresh draw from [minAmount, maxAmount) at every read.
  bool isRange = false;
  int minAmount = 0;
  int maxAmount = 0;
  bool showSprite = false;

  int amount() const { return isRange ? engine::Random::Range(minAmount, maxAmount) : amountSingle; }
  void SetAmount(int value) { amountSingle = value; }
};

}  // namespace shell
