#pragma once

#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Image;
}  // namespace ui

namespace progression {

// What both rating popups share: five stars and the level's IQ score booked
// into the profile when they open.
class RateStars : public shell::BaseBox {
 public:
  static constexpr int MIN_API_LEVEL_REVIEW = 21;

  // ---- designer values ----
  engine::Ref<ui::Button> btnClose;
  std::vector<std::string> lstSprStar;  // 0 empty star, 1 full star
  std::vector<engine::Ref<ui::Button>> lstBtnStar;
  std::vector<engine::Ref<ui::Image>> lstImgStar;

  int countStar = 0;

  // The star buttons, with their index 1 to 5.
  void ClickStar(int index);
  void InitState();
  void CloseAction();

 protected:
  void BindStars();
  void BookLevelIQScore();
  void ShowTextThankRate(engine::Object* from);
};

// The rating popup of a won rating level: stars and a confirm button. Five
// stars stop it for good; fewer thank the player and ask again later.
class DialogueRate : public RateStars {
 public:
  engine::Ref<ui::Button> btnConfirm;

  static DialogueRate* instance();
  // Made from "UI/Popups/RateGameBox" once per scene (then Init), activated
  // at every call; the caller shows it.
  static DialogueRate* Setup();
  void Init();
  void RateAction();
};

// The variant with a rate and a feedback button; either one stops it for good.
class DialogueRateFeature : public RateStars {
 public:
  engine::Ref<ui::Button> btnRate;
  engine::Ref<ui::Button> btnFeedback;

  static DialogueRateFeature* instance();
  // Made from "UI/Popups/RateGameFeatureBox".
  static DialogueRateFeature* Setup();
  void Init();
  void RateAction();
  void FeedbackAction();
};

}  // namespace progression
