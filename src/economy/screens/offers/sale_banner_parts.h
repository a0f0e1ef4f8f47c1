#pragma once

#include <vector>

#include "economy/screens/offers/sale_pictures.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"

namespace ui {
class Image;
}

namespace economy {

// Parts of a sale pack's banner picture that show the day's picks each time
// they are shown.

// The first weekend sale's three birds.
class SaleWeekend1Banner : public engine::Component {
 public:
  std::vector<engine::Ref<ui::Image>> skins;
  void ShowRandomBirds();

 protected:
  void OnShown() override { ShowRandomBirds(); }
};

// The second weekend sale's branches and themes.
class SaleWeekend2Banner : public engine::Component {
 public:
  sale_pictures::BranchThemeImages images;
  void ShowRandomBranchTheme();

 protected:
  void OnShown() override { ShowRandomBranchTheme(); }
};

// The day's skin set, its owned parts hidden; again after every purchase
// while shown.
class SetSkinBanner : public engine::Component {
 public:
  sale_pictures::SetSkinImages images;
  void ChangeIcon();

 protected:
  void OnShown() override;
  void OnHidden() override { purchases_.Dispose(); }

 private:
  engine::Subscription purchases_;
};

}  // namespace economy
