/*
 * Runs the two rating popups from creation to close. Setup loads a box and, when it was newly
 * made, Init wires the buttons and books the level's IQ score and reward; a later call only
 * activates the same box again. A tap on a star goes through ClickStar into countStar, which the
 * confirm, rate and feedback actions read before they act. Click handlers hold a handle to the box
 * rather than a pointer and look it up at each click.
 */
#include "progression/level_end/dialogue_rate.h"

#include <exception>
#include <optional>

#include "platform/device/device.h"
#include "platform/engine/logging/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "progression/level_end/level_end_links.h"
#include "progression/level_end/level_reward.h"
#include "progression/level_end/review_in_app_controller.h"
#include "progression/progression_support.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/context.h"

namespace progression {

namespace {

// Old listeners go first, so binding the same button twice still gives one call per click. The
// listener looks the box up through its handle when clicked and does nothing if the box is gone.
template <typename Box>
void Bind(const engine::Ref<ui::Button>& button, Box* box, void (Box::*action)()) {
  ui::Button* b = button.get();
  if (!b) return;
  b->onClick.RemoveAllListeners();
  box->Keep(b->onClick.AddListener([self = box->template RefAs<Box>(), action] {
    if (Box* live = self.get()) (live->*action)();
  }));
}

}  // namespace

// `index` is a count, not a position: ClickStar(3) fills images 0, 1 and 2 and empties 3 and 4,
// and ClickStar(0) empties the whole row.
void RateStars::ClickStar(int index) {
  countStar = index;
  const std::string empty = lstSprStar.empty() ? "" : lstSprStar[0];
  // With only one sprite name given, full and empty stars look alike, but the count still works.
  const std::string full = lstSprStar.size() > 1 ? lstSprStar[1] : empty;
  for (size_t i = 0; i < lstImgStar.size(); ++i) {
    if (ui::Image* image = lstImgStar[i].get()) image->sprite = static_cast<int>(i) < index ? full : empty;
  }
}

void RateStars::InitState() { ClickStar(0); }

void RateStars::CloseAction() {
  shell::PlayClickSound();
  Close();
}

void RateStars::BindStars() {
  for (size_t i = 0; i < lstBtnStar.size(); ++i) {
    ui::Button* star = lstBtnStar[i].get();
    if (!star) continue;
    star->onClick.RemoveAllListeners();
    // The index is copied into each listener and starts at 1, because 0 in countStar means that no
    // star was chosen.
    Keep(star->onClick.AddListener([self = RefAs<RateStars>(), index = static_cast<int>(i) + 1] {
      if (RateStars* box = self.get()) box->ClickStar(index);
    }));
  }
  Bind(btnClose, this, &RateStars::CloseAction);
}

// Adds to the total in the profile, so each run counts the level again: a total of 120 and a level
// score of 7 give 127. Init is the caller, and Setup runs Init only for a new box.
void RateStars::BookLevelIQScore() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  puzzle::IQScoreControllerBase* iq = root ? root->iqScoreController.get() : nullptr;
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetIQScore(profile.IQScore() + (iq ? iq->score : 0));
  const LevelEndLinks& links = LevelEndLinks::Of(engine());
  // The link is tested before it is called, since calling an empty std::function throws.
  if (IsOnline(engine()) && links.isConnected && links.isConnected()) HandelShowReward();
}

void RateStars::HandelShowReward() {
  if (const std::optional<LevelRewardGrant> grant = ClaimLevelRewards(engine())) {
    for (int level : grant->levels) engine::Log::Info(engine::Log::Line("data ", level));
  }
}

void RateStars::OpenReviewOrStore() {
  auto openStore = [&world = engine()] { device::Device::Of(world).OpenUrl(shell::Config::OPEN_LINK_RATE); };
  try {
    ReviewInAppController* review = reviewInAppController.get();
    if (review && shell::RemoteConfigController::GetBoolConfig("on_review_inapp_rate", false) &&
        shell::Context::GetSDKLevel() >= MIN_API_LEVEL_REVIEW) {
      // The store opener goes along as a callback. It holds the engine by reference, so the engine
      // must outlive any later use of it.
      review->ShowReview(openStore);
    } else {
      openStore();
    }
  } catch (const std::exception& error) {
    engine::Log::Warning(engine::Log::Line("Rate: the store page did not open: ", error.what()));
  }
}

void RateStars::ShowTextThankRate(engine::Object* from) {
  if (!from) return;
  shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(from->position(),
                                                                 shell::LocalizedText("s_thank_for_review"));
}

// ---- DialogueRate ----

DialogueRate* DialogueRate::instance() { return shell::BoxInstance<DialogueRate>::Get(); }

DialogueRate* DialogueRate::Setup() {
  bool made = false;
  DialogueRate* box = shell::BoxInstance<DialogueRate>::LoadOnce(shell::PathTemplates::RATE_GAME_BOX, made);
  if (!box) return nullptr;
  // Init must stay tied to `made`: it books the score as well as wiring the buttons.
  if (made) box->Init();
  box->object().SetActive(true);
  return box;
}

void DialogueRate::Init() {
  BindStars();
  Bind(btnConfirm, this, &DialogueRate::RateAction);
  BookLevelIQScore();
}

void DialogueRate::RateAction() {
  shell::PlayClickSound();
  // Without a star the press only clicks and the popup stays open.
  if (countStar == 0) return;
  if (countStar == 5) {
    // Saved before the store is tried, so the choice holds even when opening the page fails.
    shell::UseProfile::Current().SetCanShowRate(false);
    OpenReviewOrStore();
  } else {
    ShowTextThankRate(btnConfirm ? &btnConfirm->object() : nullptr);
  }
  CloseAction();
}

// ---- DialogueRateFeature ----

DialogueRateFeature* DialogueRateFeature::instance() { return shell::BoxInstance<DialogueRateFeature>::Get(); }

DialogueRateFeature* DialogueRateFeature::Setup() {
  bool made = false;
  DialogueRateFeature* box =
      shell::BoxInstance<DialogueRateFeature>::LoadOnce(shell::PathTemplates::RATE_GAME_FEATURE_BOX, made);
  if (!box) return nullptr;
  if (made) box->Init();
  box->object().SetActive(true);
  return box;
}

void DialogueRateFeature::Init() {
  BindStars();
  Bind(btnFeedback, this, &DialogueRateFeature::FeedbackAction);
  Bind(btnRate, this, &DialogueRateFeature::RateAction);
  BookLevelIQScore();
}

void DialogueRateFeature::RateAction() {
  shell::PlayClickSound();
  if (countStar == 0) return;
  // Any count from 1 to 5 stops the popup here, while DialogueRate does so only at five.
  shell::UseProfile::Current().SetCanShowRate(false);
  ShowTextThankRate(btnRate ? &btnRate->object() : nullptr);
  CloseAction();
}

void DialogueRateFeature::FeedbackAction() {
  shell::PlayClickSound();
  if (countStar == 0) return;
  shell::UseProfile::Current().SetCanShowRate(false);
  OpenReviewOrStore();
  CloseAction();
}

}  // namespace progression
