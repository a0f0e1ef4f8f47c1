#pragma once

#include "platform/engine/core/handle.h"
#include "shell/core/singleton.h"
#include "shell/startup/scene_name.h"

namespace economy {
class SaleOfferView;
struct OfferScene;
}  // namespace economy

namespace puzzle {

class HintController;
class ExtralPlayController;
class GameScene;
class IQScoreControllerBase;
class Level;
class MatchControllerBase;
class MiniGameControllerBase;
class PlayerContain;
class ReturnController;
class ScoreControllerBase;
class SkinController;
class TutorialController;

enum class StateGame : int { Loading = 0, Playing = 1, Win = 2, Lose = 3, Pause = 4 };

// The root of a gameplay scene: holds the scene's controllers, starts them in
// order when the scene is built and keeps the scene state the board reads.
// Each gameplay scene builds its own; nothing of it survives a scene change.
class GamePlayController : public shell::Singleton<GamePlayController> {
 public:
  GamePlayController() { m_DontDestroyOnLoad = false; }

  // ---- designer values (wired by the scene) ----
  engine::Ref<ReturnController> returnController;
  engine::Ref<ScoreControllerBase> scoreController;
  engine::Ref<MiniGameControllerBase> miniGameController;
  engine::Ref<Level> level;
  engine::Ref<IQScoreControllerBase> iqScoreController;
  engine::Ref<ExtralPlayController> extralPlayController;
  engine::Ref<TutorialController> tutorialController;
  engine::Ref<HintController> hintController;
  engine::Ref<SkinController> skinController;
  engine::Ref<PlayerContain> playerContain;
  // The duel's match (duel scene only).
  engine::Ref<MatchControllerBase> pvp1Controller;
  // Which game this scene plays; the application root, when there is one,
  // is told so too.
  shell::ModeGame modeGame = shell::ModeGame::Campaign;
  // The campaign screen; none in a duel.
  engine::Ref<GameScene> gameScene;
  // The sale offers' pack button of the campaign screen.
  engine::Ref<economy::SaleOfferView> packItem;

  // ---- run time ----
  StateGame state = StateGame::Loading;

  void Init();
  void InitLevel();
  // Whether the level just won shows a rating popup instead of the win popup.
  bool IsShowRate() const;
  // The new-day reset, when a local day has begun since the last time online.
  void ResetDay();
  // A login or the decoration scene asked for the features hub: open it once.
  void CheckShowFeatureBox();
  // The hand over the features button, on the first level starts from the
  // duel level on.
  void CheckTutorial();
  void PlayAnimFly() {}
  void PlayAnimFlyOut() {}

 protected:
  void OnAwake() override;
  void OnFrame() override;

 private:
  // What the sale offers borrow of this scene.
  economy::OfferScene SceneForOffers() const;
};

}  // namespace puzzle
