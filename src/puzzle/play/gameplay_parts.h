#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace shell {
class BaseBox;
}

// The parts of a gameplay scene that subsystems built after the puzzle
// supply: the combo score (duels), the level IQ score and the level-end
// popups (progression), the event mini-game switch. The puzzle owns these
// bases and calls them; the other subsystems derive from them and plug their
// parts into the "GamePlay" scene, so no folder depends on one built later.
namespace puzzle {

class GamePlayController;

// The combo score: completed branches that follow one another quickly score
// more.
class ScoreControllerBase : public engine::Component {
 public:
  // Resets the combo; at every gameplay-scene start.
  virtual void Init() = 0;
  // One completed branch, as its birds fly off. The IQ text (and in a duel
  // the match total) is up to date when it returns.
  virtual void AddScore() = 0;
  // Undo in a duel: takes the last step back when the undone move completed
  // a branch; ends the combo either way.
  virtual void ReturnScore(bool isDownScore) = 0;
};

// The duel's match on the gameplay scene: started by the scene root before
// the level, and asked to restart the wave when the bomb explodes in a duel.
class MatchControllerBase : public engine::Component {
 public:
  // After undo and the combo score, before the obstacles and the level.
  virtual void Init() = 0;
  // The current wave again from its start (the bomb's explosion).
  virtual void ReplayWave() = 0;
};

// The IQ score gathered in the current level.
class IQScoreControllerBase : public engine::Component {
 public:
  int score = 0;
  // At every campaign scene start: shows 0.
  virtual void Init() = 0;
  // Adds and shows the new total.
  virtual void ShowText(int add) = 0;
};

// The event mini-game selected by remote configuration.
class MiniGameControllerBase : public engine::Component {
 public:
  virtual void Init() = 0;
  // A new local day began since the player was last online.
  virtual void ResetDay() = 0;
  virtual void OpenMiniGameBox() = 0;
};

// The popups that end a level. Each returns the box to show (nullptr when
// its template is missing); the caller shows it.
struct LevelEndPopups {
  std::function<shell::BaseBox*()> winBox;
  std::function<shell::BaseBox*()> rateBox;
  std::function<shell::BaseBox*()> rateFeatureBox;
  std::function<shell::BaseBox*()> loseBox;
};
// The running engine's level-end popups; main thread only.
LevelEndPopups& LevelEnd();

// What a part builder gets while the "GamePlay" scene is built, and what it
// hands back for the scene root to wire.
struct GamePlaySceneParts {
  engine::Object* root = nullptr;  // the scene root's object
  engine::Object* hud = nullptr;   // the overlay canvas of the screen
  engine::Ref<ScoreControllerBase> scoreController;
  engine::Ref<IQScoreControllerBase> iqScoreController;
  engine::Ref<MiniGameControllerBase> miniGameController;
  // The duel's match; none in the campaign.
  engine::Ref<MatchControllerBase> pvp1Controller;
};
using GamePlayPartBuilder = std::function<void(engine::Engine&, GamePlaySceneParts&)>;

// Adds (or, under the same name, replaces) a builder of the running engine;
// builders run in the order first added, after the board is built and
// before the scene root.
void AddGamePlayPart(std::string name, GamePlayPartBuilder builder);
void RunGamePlayParts(engine::Engine& engine, GamePlaySceneParts& parts);

}  // namespace puzzle
