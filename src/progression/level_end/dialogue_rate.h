#pragma once

#include <string>
#include <vector>

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Image;
}  // namespace ui

namespace progression {

class ReviewInAppController;

// What both rating popups share: five stars, the store page, and what they
// book when they open: the level's IQ score always, the level's campaign
// reward (without showing it) only for a logged-in player online; a
// reward left unpaid here is paid at the next win.
class RateStars : public shell::BaseBox {
 public:
  static constexpr int MIN_API_LEVEL_REVIEW = 21;

  // ---- designer values ----
  engine::Ref<ReviewInAppController> reviewInAppController;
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
  // The IQ score, then the reward when online and logged in.
  void BookLevelIQScore();
  void HandelShowReward();
  void ShowTextThankRate(engine::Object* from);
  // The in-app review when the remote "on_review_inapp_rate" allows it on
  // this API level, else the store page; a failure is swallowed.
  void OpenReviewOrStore();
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
