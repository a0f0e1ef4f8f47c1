#pragma once

#include "platform/engine/core/handle.h"
#include "shell/popups/popup_reward_base.h"

namespace ui {
class Button;
}

namespace economy {

// The popup that shows what a pack (or a ticket or turn purchase) granted:
// the shared reward popup with a button to home decoration, shown for a pet
// bird won for the home, and tutorial hands for a player who has not opened
// home decoration yet.
class RewardIAPBox : public shell::PopupRewardBase {
 public:
  // The home-decoration tutorial's flag (raw store, 1 once done).
  static constexpr std::string_view kTutOpenHomeDecorKey = "key_tut_open_home_decor";
  static constexpr std::string_view kHomeDecorScene = "HomeSceneHomeDecor";

  // ---- designer values ----
  // The background's button; nothing binds it.
  engine::Ref<ui::Button> bgButton;
  engine::Ref<ui::Button> btnHomeDecor;
  engine::Ref<ui::Button> btnBack;
  // Pointing at btnHomeDecor, and at the claim button.
  engine::ObjectRef handTut;
  engine::ObjectRef handTutClaim;

  static RewardIAPBox* instance() { return shell::BoxInstance<RewardIAPBox>::Get(); }
  // The scene's popup, made from "UI/Popups/RewardIAPBox" on first use, set
  // for small cells (more than one line) and for a pet-bird gift. Not shown:
  // the caller shows it with the reward lines. nullptr without the template.
  static RewardIAPBox* Setup2(bool smallReward, bool giftHomeDecor);

  // Binds the home-decoration button by the tutorial flag now and shows or
  // hides the buttons and hands for a pet-bird gift or any other reward.
  void HandleOnButtonHomeDecor(bool giftHomeDecor);
  // Handlers a template may bind: close and open the features hub; open
  // home decoration.
  void HandleFirstClick();
  void HandleShowSenceHomeDecor();

  static bool CompleteTutOpenHomeDecor();
};

}  // namespace economy
