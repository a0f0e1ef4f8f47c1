#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/level_config.h"

namespace puzzle {

class BirdBase;
class ExtralPlayController;
class StandingBase;

// One obstacle on the board: its life state, its readiness and its reactions
// to moves, undos and the remover. Every obstacle kind derives from it.
class ExtralPlayBase : public engine::Component {
 public:
  // ---- designer values (the obstacle template sets them) ----
  ExtralPlayData data;  // the template's `type` names its kind
  engine::ObjectRef body;
  engine::ObjectRef iconItem;  // the picture on the remover button

  // ---- run time ----
  int id = 0;
  // What it is attached to, set at spawn: the bird (on a bird) or the branch
  // (on a branch); both empty for an obstacle on the board itself.
  engine::Ref<BirdBase> birdParent;
  engine::Ref<StandingBase> standParent;
  StateExtral state = StateExtral::Appear;
  // The show animation has ended; taps wait for every obstacle to be ready.
  bool isReady = false;

  virtual void Init(const ExtralPlayData& record, int index);
  virtual void ApearExtral();
  // One accepted move: (none, target, false), or (the completed branch's top
  // bird, that branch, true).
  virtual void CheckExtralHandle(BirdBase* bird, StandingBase* stand, bool isFlyOut) = 0;
  virtual void ReturnExtralHandle() = 0;
  virtual void ReAppearExtral(int /*idBird*/, int /*idStand*/) {}
  virtual void EndExtral(bool isDone);
  // The remover booster.
  virtual void DestroyExtrals();
  virtual void OnUpdate() {}
  virtual void PlayAnimAppear();
  // The kinds start their end animation, then call this without waiting.
  virtual void PlayAnimEnd();
  // Destroys the obstacle's objects (a duel wave replay).
  virtual void ResetExtral() = 0;

  // Its end has begun and the locks it holds are not released yet.
  virtual bool IsOpening() const { return false; }

  void CheckExtral(BirdBase* bird, StandingBase* stand, bool isFlyOut);
  void ReturnExtral();

 protected:
  void OnFrame() override;
  void OnRemoved() override;
  // Starts the success routine, stopping the one running.
  void StartSuccess(engine::Routine routine);
  ExtralPlayController* controller() const;
  // Once the view is in place, in a campaign: the tutorial's introduction of
  // this kind (and its locked-bird hint when asked) and the remover button.
  void AnnounceShown(bool hintLockedBird);
  // A completed branch whose top bird has `colour` opens the obstacle: it is
  // done at once, its end plays once `opener` has flown off, and the level's
  // obstacle tutorial is over.
  void OpenOnCompletedColour(BirdBase* bird, bool isFlyOut, int colour, engine::Ref<BirdBase> opener);
  // The end, once the bird has flown off.
  engine::Routine EndOnceFlownOff(engine::Ref<BirdBase> bird);

  engine::RoutineHandle m_ExtralSuccess;
};

// What the obstacle manager tells the gameplay screen's remover buttons; the
// screen wires them when it starts. Unwired, nothing is told.
struct ExtralScreenLinks {
  std::function<void(ExtralPlayType, engine::ObjectRef icon, std::function<void()> action)> initExtral;
  std::function<void(ExtralPlayType)> handleCompleteExtral;
  std::function<void(bool)> activeExtral;
  // Every obstacle of the level is done.
  std::function<void()> extralSuccess;
};

// One obstacle template: the kind it builds and its template path.
struct ExtralTemplate {
  ExtralPlayType type = ExtralPlayType::None;
  std::string path;
};

// The scene's obstacles: spawns them after the branches, shows them once play
// starts, tells them every move and undo and runs the remover booster.
class ExtralPlayController : public engine::Component {
 public:
  // ---- designer values ----
  std::vector<ExtralTemplate> extralTemplates;  // the first of a kind wins

  // ---- run time ----
  std::vector<engine::Ref<ExtralPlayBase>> extralInGame;  // level-file order
  std::map<ExtralPlayType, std::vector<engine::Ref<ExtralPlayBase>>> extralsInited;
  bool isSpawnedExtral = false;
  ExtralScreenLinks screen;

  void Init();
  void SpawnExtrals(const std::vector<ExtralPlayData>& records);
  void AppearExtral();
  bool IsExtralsReady() const;
  // No obstacle is between its end and the release of its locks.
  bool IsExtralsSettled() const;
  void CheckExtrals(BirdBase* bird, StandingBase* stand, bool isFlyOut);
  void ReturnExtrals();
  void ReAppearExtrals(int idBird, int idStand);
  void DestroyExtral(ExtralPlayType type);
  void DestroyAllExtral();
  void InitDestroyExtralButton(ExtralPlayType type, ExtralPlayBase* obstacle);
  void CheckAllExtralSuccess();
  bool CheckAllExtralSameTypeSuccess(ExtralPlayType type) const;
  void ResetExtra();

  // The obstacles of one kind, in list order.
  std::vector<ExtralPlayBase*> OfType(ExtralPlayType type) const;

 private:
  const ExtralTemplate* TemplateOf(ExtralPlayType type) const;
};

// The scene's obstacle manager, or nullptr.
ExtralPlayController* ActiveExtrals();

// The bird `fromTop` places below the top of branch `stand` (file order), or
// nullptr off the board.
BirdBase* ExtralBirdAt(int stand, int fromTop);
// The first bird showing `colour`: branches in level order, each from its top.
BirdBase* FindExtralBirdOfColour(int colour);

}  // namespace puzzle
