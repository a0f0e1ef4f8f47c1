#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "puzzle/tutorial/tutorial_flags.h"

namespace engine {
class Object;
}

namespace puzzle {

// The tutorial progress of the duels and of home decoration, and the pointing
// hands of any screen that needs one. Lives on the application root for the
// whole run; the flags themselves are in the preference store (see
// tutorial_flags.h), so it keeps nothing but the hand over the features
// button. Main thread only.
class TutorialManager : public engine::Component {
 public:
  // After this many level starts with the hand over the features button, it
  // is not shown again.
  static constexpr int kMaxShowTutPvP = 3;

  // ---- designer values ----
  // Pool templates: the plain hand, and the hand with a pulse (it carries a
  // shell::ScaleInOutTut).
  std::string handTut;
  std::string handTutConfig;
  // The level from which duels open; without it (no duels in the build) the
  // hand over the features button never shows. Set by the duels.
  std::function<int()> levelUnlockPvP;
  // The features button of the running gameplay screen, or nullptr. Set by
  // the gameplay screen.
  std::function<engine::Object*()> featureBoxBtn;

  // ---- run time ----
  // The hand over the features button, if any.
  engine::ObjectRef currentHand;

  // Views over the store of this component's engine.
  TutorialPvPController tutorialPvPController() const;
  TutorialHomeDecorController tutorialHomeDecorController() const;

  // The application root's manager, or nullptr (no root: tests, tools).
  static TutorialManager* OfRoot();
  // A hand a caller kept (SpawnHandMethod) back to its pool, if it is still
  // up; the reference is emptied either way.
  static void ReturnHand(engine::ObjectRef& hand);

  // At start-up; there is nothing to prepare.
  void Init() {}

  // When a campaign level starts: the hand over the features button, while
  // the duel tutorial is not done, duels are open and the hand has been
  // shown fewer than kMaxShowTutPvP times. Each showing is counted.
  void ShowHandInButtonFeature();

  // The hand over the features button at (x, y, 0) under `parent`; a hand
  // shown before goes back to the pool first.
  engine::Object* SpawnHand(float x, float y, engine::Object* parent);
  // A plain hand at (x, y, 0) under `parent`, for the caller to keep and
  // remove.
  engine::Object* SpawnHandMethod(float x, float y, engine::Object* parent);
  // A pulsing hand, between the two scales, endlessly; for the caller to
  // keep and remove.
  engine::Object* SpawnHandMethodConfigSize(float x, float y, engine::Object* parent, engine::Vec3 zoomIn,
                                            engine::Vec3 zoomOut);

 private:
  engine::Object* Take(const std::string& templatePath, float x, float y, engine::Object* parent);
};

}  // namespace puzzle
