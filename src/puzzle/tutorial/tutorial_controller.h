#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "puzzle/model/level_config.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace ui {
class CanvasGroup;
}

namespace puzzle {

class HintController;
class StandingBase;

// The levels that introduce each obstacle kind. Two tables, chosen by the
// remote switch "test_level_cage_boom_ver2" (read at every use, as the level
// loader reads it).
struct TutorialLevels {
  int LEVEL_START_TUT_BOOM = 11;
  int LEVEL_START_TUT_CAGE = 20;
  int LEVEL_START_TUT_SLEEP = 30;
  int LEVEL_START_TUT_EGG = 40;
  int LEVEL_START_TUT_LOCKSTAND = 50;

  static TutorialLevels For(bool testFolder);
  static TutorialLevels Current();
  // The obstacle kind a level introduces, or None.
  ExtralPlayType KindOf(int level) const;
};

// The pointing hand of campaign play and the obstacle introduction panels:
// the hand leads the player through levels 1 and 2, points at a useful
// branch on the cage, egg, sleep and prison introduction levels until the
// obstacle is solved, and from remote levels on points once at the undo
// button and, once undo is learnt, at the add-branch button. One per
// gameplay scene; in a duel every call returns at once.
class TutorialController : public engine::Component {
 public:
  // Seconds the hand takes to move to a new target; and the panel fades.
  static constexpr float kHandMoveSeconds = 0.5f;
  static constexpr float kPanelFadeSeconds = 0.3f;

  // ---- designer values ----
  engine::ObjectRef m_handTutGamePlay;
  engine::Ref<ui::CanvasGroup> tutBoomExtral, tutLockBirdExtral, tutEggExtral, tutSleepExtral, tutLockStandExtral;
  // Pictures on the panels that carry English words.
  std::vector<engine::ObjectRef> listTutIcons;
  // The scene's hint searches; when not wired, the scene root's.
  engine::Ref<HintController> hintController;
  // The screen's undo and add-branch buttons and the undo button's video
  // icon; wired by the gameplay screen. Unwired, those hints do nothing.
  engine::ObjectRef returnBtn, buyStandBtn, iconVideoReturnBtn;

  // ---- run time ----
  bool isTutLevelExtral = false;
  bool doneTutExtral = false;
  int numClickStand = 0;
  bool isHintedReturn = false;
  bool isHintedBuyStand = false;

  // The level calls it a little after it started spawning.
  void Init();
  void ActiveTutGamePlay(StandingBase* chosen);
  void ActiveCanHint(StandingBase* stand);
  void OnClickStand(StandingBase* stand);
  void ActiveCanStandEmpty(StandingBase* stand);
  void OnWinLevel();

  // From the obstacles: one finished its show animation; a cage, egg, sleep
  // or prison obstacle finished it; one was solved; a pointer press.
  void ActiveTutExtral(ExtralPlayType obstacle);
  void ActiveHintLockBird();
  void DoneTutExtral();
  void DeActiveTutExtral(bool fade);

  void ActiveHintReturnBtn();
  void OnClickHintReturnBtn();
  void ActiveHintBuyStandBtn(bool onceOnly);
  void OnClickHintBuyStandBtn();

  // The hand is shown and at (or moving to) this object's pointing spot.
  engine::ObjectRef handTarget;
  bool HandShown() const;

  // The five panels, by kind (Boom..LockStand); nullptr for None.
  ui::CanvasGroup* PanelOf(ExtralPlayType kind) const;

 private:
  HintController* hints() const;
  void HideHand();
  void PlaceHand(engine::Object* target);
  void MoveHand(engine::Object* target);
  void MoveHandTo(StandingBase* stand);
  bool IsHandLevel(ExtralPlayType kind) const;
};

// The pool templates of the pointing hands of other screens: a plain hand
// and one that pulses.
inline constexpr const char* kHandTutTemplate = "UI/Tutorial/HandTut";
inline constexpr const char* kHandTutConfigTemplate = "UI/Tutorial/HandTutConfig";
// The inner object of the two hand templates that carries their drawn size.
inline constexpr std::string_view kHandSizeChild = "Size";
// Keeps a hand of those templates at its drawn size in the world under
// `parent`, whatever scale the parent has (a button on a canvas is scaled
// to canvas units).
void KeepHandSize(engine::Object& hand, const engine::Object* parent);
void RegisterTutorialHands(engine::Engine& engine);

// The running scene's tutorial, or nullptr (none wired, or no scene).
TutorialController* ActiveTutorial();

// Builds the hand (a world object above the birds) and the five panels
// (under `hud`), and the controller on `root`.
TutorialController* BuildTutorialController(engine::Engine& engine, engine::Object& root, engine::Object* hud);

}  // namespace puzzle
