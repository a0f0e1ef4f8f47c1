#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace ui {
class Image;
class Text;
}  // namespace ui

namespace progression {

// One reward cell of the win popup: the amount ("X" and the number) over a
// picture.
class RewardLable : public engine::Component {
 public:
  engine::Ref<ui::Text> tvNumber;
  engine::Ref<ui::Image> thumnail;

  // Shows the cell with "X" and the amount.
  void Show(int amount);
  void Hide();
  void SetThumbnail(std::string sprite);
};

}  // namespace progression
