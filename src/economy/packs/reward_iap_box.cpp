/*
 * Prepares the single reward popup for its next showing. Setup2 fetches or creates the box and
 * then has HandleOnButtonHomeDecor reset its buttons and hands, since the same box serves one
 * reward after another. Clicks leave through EconomyLinks, whose functions may be empty, and each
 * listener holds a reference it checks again before touching the popup.
 */
#include "economy/packs/reward_iap_box.h"

#include "economy/rewards/economy_links.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "shell/popups/path_templates.h"
#include "shell/profile/versioned_prefs.h"

namespace economy {
namespace {

// Accepts null so that a template without one of the optional hands or buttons still works.
void SetShown(engine::Object* object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetShown(const engine::Ref<ui::Button>& button, bool shown) {
  if (ui::Button* b = button.get()) b->object().SetActive(shown);
}

void OpenHomeDecor(engine::Object* anchor) {
  if (const auto& open = EconomyLinks::Of(engine::Engine::Current()).openHomeDecor) {
    open(anchor);
  } else {
    engine::Log::Warning("RewardIAPBox: home decoration is not in this build");
  }
}

void OpenFeatureBox() {
  if (const auto& open = EconomyLinks::Of(engine::Engine::Current()).openFeatureBox) open();
}

}  // namespace

bool RewardIAPBox::CompleteTutOpenHomeDecor() {
  return shell::VersionedPrefs::Current().GetBool(kTutOpenHomeDecorKey, false);
}

RewardIAPBox* RewardIAPBox::Setup2(bool smallReward, bool giftHomeDecor) {
  bool made = false;
  RewardIAPBox* box = shell::BoxInstance<RewardIAPBox>::LoadOnce(shell::PathTemplates::REWARD_IAP_BOX, made);
  if (!box) return nullptr;
  // Only a newly made box gets the back listener; adding it on each Setup2 would stack one more
  // Close per showing.
  if (made) {
    if (ui::Button* back = box->btnBack.get()) {
      box->Keep(back->onClick.AddListener([ref = box->RefAs<RewardIAPBox>()] {
        if (RewardIAPBox* live = ref.get()) live->Close();
      }));
    }
  }
  box->smallReward = smallReward;
  box->HandleOnButtonHomeDecor(giftHomeDecor);
  return box;
}

void RewardIAPBox::HandleOnButtonHomeDecor(bool giftHomeDecor) {
  // Read once, so the click binding and the hands below agree on the same tutorial state.
  const bool tutorialDone = CompleteTutOpenHomeDecor();
  if (ui::Button* home = btnHomeDecor.get()) {
    // The box is reused, so the binding from the previous showing must go first, or one click
    // would run both handlers.
    home->onClick.RemoveAllListeners();
    // Chosen now: a later change of the flag does not rebind the button.
    if (tutorialDone) {
      Keep(home->onClick.AddListener([ref = RefAs<RewardIAPBox>()] {
        if (RewardIAPBox* live = ref.get()) OpenHomeDecor(&live->object());
      }));
    } else {
      Keep(home->onClick.AddListener([ref = RefAs<RewardIAPBox>()] {
        if (RewardIAPBox* live = ref.get()) live->HandleFirstClick();
      }));
    }
  }
  ui::Graphic* claimImage = claimBtn.get() ? claimBtn->graphic() : nullptr;
  if (giftHomeDecor) {
    SetShown(btnHomeDecor, true);
    SetShown(btnBack, true);
    // Zero alpha hides the claim image while its object stays active; the other branch restores
    // white for the next ordinary reward.
    if (claimImage) claimImage->color = engine::Color{0, 0, 0, 0};
    SetShown(handTut.get(), !tutorialDone);
    SetShown(handTutClaim.get(), false);
    return;
  }
  SetShown(btnHomeDecor, false);
  SetShown(btnBack, false);
  if (claimImage) claimImage->color = engine::Color::White();
  SetShown(handTut.get(), false);
  if (tutorialDone) {
    SetShown(handTutClaim.get(), false);
  } else if (engine().scenes().activeScene() == kHomeDecorScene) {
    SetShown(handTutClaim.get(), true);
  }
}

// Before the tutorial is done, the home button leads here: the popup closes first, then the
// features hub opens instead of home decoration.
void RewardIAPBox::HandleFirstClick() {
  Close();
  OpenFeatureBox();
}

void RewardIAPBox::HandleShowSenceHomeDecor() { OpenHomeDecor(&object()); }

}  // namespace economy
