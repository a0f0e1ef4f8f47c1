#pragma once

#include <functional>

#include "platform/engine/handle.h"
#include "platform/engine/reactive.h"
#include "platform/engine/scheduler.h"
#include "puzzle/level_config.h"
#include "shell/base_scene.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace puzzle {

// The campaign screen over the board: the level caption and the booster
// buttons (undo, extra branch, skip, replay). Each booster is paid from the
// profile's stock, or with a rewarded video when the stock is empty.
class GameScene : public shell::BaseScene {
 public:
  // ---- designer values (wired by the scene) ----
  engine::Ref<ui::Text> levelTxt;
  engine::Ref<ui::Button> replayBtn, skipBtn;
  engine::Ref<ui::Button> returnBtn;
  engine::ObjectRef iconVideoReturnBtn, numReturnObj;
  engine::Ref<ui::Text> numReturnTxt, numReturnVideoTxt;
  engine::Ref<ui::Button> buyStandBtn;
  engine::ObjectRef iconVideoBuyStand, numAddBranchObj;
  engine::Ref<ui::Text> numAddBranchVideoTxt;
  // The remover of a level with one obstacle kind.
  engine::Ref<ui::Button> extralBtn;
  engine::Ref<ui::Image> iconExtralImg;
  engine::ObjectRef iconVideoRemoveExtral, numRemoveExtralObj;
  engine::Ref<ui::Text> numExtralTxt;

  // ---- run time ----
  bool isAddedStand = false;
  // The removers are spent or no longer needed for the rest of the level.
  bool isExtralSuccess = false;
  int numTypeExtralInGame = 0;
  ExtralPlayType currentExtralType = ExtralPlayType::None;
  int numOfExtral = 0;

  // Campaign only: caption, visibility by level, stock displays, and the
  // undo lock's hold on the undo and add-branch buttons.
  void Init();
  void UpdateNumReturn();
  void UpdateNumAddBranch();
  void ActiveReturnButton(bool active);
  void ActiveAddStand(bool active);

  void OnClickReturn();
  void OnClickBuyStand();
  void OnClickSkip();
  void OnClickReplay();

  // Told by the obstacle manager: the first obstacle of a kind is set up
  // (with the kind's icon and its removal), every obstacle of a kind ended.
  void InitExtral(ExtralPlayType kind, engine::ObjectRef icon, std::function<void()> removal);
  void HandleCompleteExtral(ExtralPlayType kind);
  void ActiveExtral(bool active);
  void UpdateNumRemoveExtral();
  void OnClickBuyExtral(std::function<void()> removal);

  void OnEscapeWhenStackBoxEmpty() override {}

 protected:
  void OnStarted() override;
  void OnRemoved() override;

 private:
  void OnReturnHandle();
  void BuyStandHandle();
  // The "no ad right now" toast, rising from the tapped button.
  void ToastNoAds(engine::Object* from);
  void StopRoutines();

  engine::Subscription lockSubscription_;
  engine::TimerHandle startHint_, enableAddStand_;
  bool inited_ = false;
};

// Builds the screen's buttons along the bottom of `canvas` and the screen
// component on it.
GameScene* BuildGameScene(engine::Engine& engine, engine::Object& canvas);

}  // namespace puzzle
