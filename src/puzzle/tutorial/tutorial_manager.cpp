/*
 * Takes pointing hands from the pool and decides when the features button gets one. Take does the
 * spawning for the three public spawn methods; SpawnHand alone records its result in currentHand,
 * while the other two leave the hand to the caller, who gives it back through ReturnHand.
 * ShowHandInButtonFeature checks the stored duel flags before it ends in SpawnHand.
 */
#include "puzzle/tutorial/tutorial_manager.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "shell/behaviours/scale_in_out_tut.h"
#include "shell/core/simple_pool2.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"

namespace puzzle {

TutorialManager* TutorialManager::OfRoot() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<TutorialManager>() : nullptr;
}

void TutorialManager::ReturnHand(engine::ObjectRef& hand) {
  // An inactive hand counts as already returned and is not despawned a second time.
  if (engine::Object* h = hand.get(); h && h->activeSelf()) shell::SimplePool2::Despawn(*h);
  hand = {};
}

TutorialPvPController TutorialManager::tutorialPvPController() const {
  return TutorialPvPController(engine().prefs());
}

TutorialHomeDecorController TutorialManager::tutorialHomeDecorController() const {
  return TutorialHomeDecorController(engine().prefs());
}

void TutorialManager::ShowHandInButtonFeature() {
  TutorialPvPController pvp = tutorialPvPController();
  if (pvp.CompleteTutPvP()) return;
  // Calling an empty std::function throws, so this test has to come before the level comparison.
  if (!levelUnlockPvP) return;
  if (shell::UseProfile(engine().prefs()).CurrentLevel() < levelUnlockPvP()) return;
  // Stored counts 0, 1 and 2 pass; the third showing writes 3, and later calls stop here.
  if (pvp.CountShowTutPvP() >= kMaxShowTutPvP) return;
  // Only a showing counts: a screen without the button leaves the count.
  engine::Object* button = featureBoxBtn ? featureBoxBtn() : nullptr;
  if (!button) return;
  pvp.SetCountShowTutPvP(pvp.CountShowTutPvP() + 1);
  const engine::Vec3 at = button->position();
  SpawnHand(at.x, at.y, button);
}

engine::Object* TutorialManager::SpawnHand(float x, float y, engine::Object* parent) {
  // currentHand is overwritten below and is the only reference kept here, so the old hand has to
  // go back first.
  if (engine::Object* old = currentHand.get()) shell::SimplePool2::Despawn(*old);
  engine::Object* hand = Take(handTut, x, y, parent);
  currentHand = hand ? hand->ref() : engine::ObjectRef();
  return hand;
}

engine::Object* TutorialManager::SpawnHandMethod(float x, float y, engine::Object* parent) {
  return Take(handTut, x, y, parent);
}

engine::Object* TutorialManager::SpawnHandMethodConfigSize(float x, float y, engine::Object* parent,
                                                           engine::Vec3 zoomIn, engine::Vec3 zoomOut) {
  engine::Object* hand = Take(handTutConfig, x, y, parent);
  if (!hand) return nullptr;
  // The scales are set before ScaleInOut is called, so the pulse starts with the caller's values.
  // A template without the component still gives a hand.
  if (auto* pulse = hand->GetComponent<shell::ScaleInOutTut>()) {
    pulse->zoomIn = zoomIn;
    pulse->zoomOut = zoomOut;
    pulse->ScaleInOut();
  }
  return hand;
}

engine::Object* TutorialManager::Take(const std::string& templatePath, float x, float y, engine::Object* parent) {
  engine::Object* hand = shell::SimplePool2::Spawn(templatePath, {x, y, 0}, 0);
  if (!hand) return nullptr;
  hand->SetParent(parent, true);
  // A pooled hand can come back with the scale a pulse left on it. KeepHandSize follows the reset,
  // so a size it sets is not overwritten.
  hand->SetLocalScale(1);
  KeepHandSize(*hand, parent);
  return hand;
}

}  // namespace puzzle
