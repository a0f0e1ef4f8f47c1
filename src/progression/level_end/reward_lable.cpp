/*
 * Fills and toggles one reward cell, leaving out the text or picture whose reference is not set.
 */
#include "progression/level_end/reward_lable.h"

#include <utility>

#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace progression {

void RewardLable::Show(int amount) {
  // An amount of 25 reads "X25".
  if (ui::Text* text = tvNumber.get()) text->text = "X" + std::to_string(amount);
  object().SetActive(true);
}

void RewardLable::Hide() { object().SetActive(false); }

void RewardLable::SetThumbnail(std::string sprite) {
  if (ui::Image* image = thumnail.get()) image->sprite = std::move(sprite);
}

}  // namespace progression
