#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/timing/scheduler.h"
#include "puzzle/model/level_config.h"
#include "shell/startup/base_scene.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace ui {
class Button;
class Image;
class InputField;
class Text;
}  // namespace ui

namespace shell {
class NotificationUI;
}

namespace ads_analytics {
enum class ActionWatchVideo : int;
}

namespace puzzle {

// One obstacle kind on the remover buttons of a level with two or more kinds.
struct HomeExtral {
  ExtralPlayType type = ExtralPlayType::None;
  // The kind's stock when the entry was made; not kept up to date.
  int quantity = 0;
  // The kind's picture, copied onto the buttons.
  std::string icon;
  // Removes every obstacle of the kind (handed over by the obstacle manager).
  std::function<void()> actionExtralDone;
};

// What the screen's entry buttons open. They belong to subsystems built on
// top of the puzzle, which fill these in when they plug into the gameplay
// scene; a button whose entry is empty is not shown.
struct GameScreenEntries {
  // The skins shop.
  std::function<void()> openShop;
  // The features hub.
  std::function<void()> openFeatureBox;
  // The duel entry flow (ends in the duel lobby scene).
  std::function<void(std::function<void()> onSuccess, std::function<void()> onError)> openPvP;
  // The store purchase of the remove-ads pack.
  std::function<void()> buyRemoveAds;
  // Some timed sale pack is on offer (it carries the remove-ads offer then).
  std::function<bool()> hasActiveSalePack;
  // The developer tools (development builds, from the developer strip).
  std::function<void()> openDevTools;
};
// The running engine's entries; main thread only.
GameScreenEntries& ScreenEntries();

// The play session since the screen timer started, with the campaign level,
// to the publisher's warehouse under `gameMode`; one under 5 s or over two
// days is not sent, and a failure is only logged.
void LogPlaySession(std::string gameMode);

// The campaign screen over the board: the level caption, the booster
// buttons (undo, extra branch, skip, replay) and the entries to the shop, the
// features hub, the event game, duels and the remove-ads purchase. Each
// booster is paid from the profile's stock, or with a rewarded video when the
// stock is empty.
class GameScene : public shell::BaseScene {
 public:
  // ---- designer values (wired by the scene) ----
  engine::Ref<ui::Text> levelTxt;
  engine::Ref<ui::Button> shopBtn, replayBtn, featureBoxBtn, removeADSBtn, skipBtn;
  engine::Ref<shell::NotificationUI> notiFeatureBtn;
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
  // The remover of a level with two or more kinds, and its drop-down list
  // with one button per kind (positions follow listIngameExtrals).
  engine::Ref<ui::Button> extralCombinationBtn;
  engine::Ref<ui::Button> chooseExtralBtn;
  engine::ObjectRef chooseIcon;
  std::vector<engine::Ref<ui::Image>> extralCombinationIcons;
  std::vector<engine::Ref<ui::Text>> extralCombinationTxts;
  engine::ObjectRef adIcon;
  engine::Ref<ui::Image> extralAdIcon;
  engine::ObjectRef subExtrals;
  std::vector<engine::Ref<ui::Button>> subExtralBtns;
  std::vector<engine::Ref<ui::Image>> subExtralIcons;
  std::vector<engine::Ref<ui::Text>> subExtralTexts;
  std::vector<engine::ObjectRef> subExtralAds;
  // Developer panel (development builds only).
  engine::ObjectRef testObj;
  engine::Ref<ui::InputField> levelTestTxt;
  engine::Ref<ui::Text> choiceLevelTxt;
  engine::Ref<ui::Button> clearDataBtn, fullSkinBtn, toolsBtn;
  // Feature entries.
  engine::Ref<ui::Button> btnConnectMiniGame, pvpButton, btnTripleMiniGame;

  // ---- run time ----
  bool isAddedStand = false;
  // The removers are spent or no longer needed for the rest of the level.
  bool isExtralSuccess = false;
  // The next tap on the toggle opens the drop-down list.
  bool toggleSubExtral = true;
  int numTypeExtralInGame = 0;
  // Kinds still removable; all kinds of the level in the order their first
  // obstacle was set up (fixes the positions on the buttons). Both stay
  // empty on a level with one kind.
  std::vector<HomeExtral> listActiveExtrals;
  std::vector<HomeExtral> listIngameExtrals;
  ExtralPlayType currentExtralType = ExtralPlayType::None;
  int numOfExtral = 0;

  // Campaign only: caption, visibility by level, stock displays, and the
  // undo lock's hold on the undo and add-branch buttons.
  void Init();
  void UpdateNumReturn();
  void UpdateNumAddBranch();
  void ActiveReturnButton(bool active);
  void ActiveAddStand(bool active);

  void OnClickShop();
  void OnClickReplay();
  void OnClickRemoveAds();
  void OnClickSkip();
  void OnClickReturn();
  void OnClickBuyStand();
  void ShowFeatureBox();
#ifndef NDEBUG
  // The developer panel's handlers exist in development builds only.
  void OnClickClearData();
  void OnClickFullSkin();
#endif
  void OnClickBtnConnectBirdMNGame();
  void OnClickBtnTripleBirdMNGame();
  void ShowPopupPvP();
#ifndef NDEBUG
  void OnClickTest();
  void OnClickNext();
#endif

  // Told by the obstacle manager: the first obstacle of a kind is set up
  // (with the kind's icon and its removal), every obstacle of a kind ended.
  void InitExtral(ExtralPlayType kind, engine::ObjectRef icon, std::function<void()> removal);
  void HandleCompleteExtral(ExtralPlayType kind);
  void ActiveExtral(bool active);
  void UpdateNumRemoveExtral();
  void SetupExtralIcons();
  void OnClickBuyExtral(std::function<void()> removal);
  void OnClickBuyExtralCombination();
  void OnClickBuySubExtral(const HomeExtral& entry);
  void OnClickToggleChooseExtral();

  void OnEscapeWhenStackBoxEmpty() override {}

 protected:
  void OnStarted() override;
  void OnRemoved() override;

 private:
  void OnReturnHandle();
  void BuyStandHandle();
  void OnBuyRemoveAds();
  // Set-up of the remover buttons at Init (which of them the level shows).
  void InitExtralButtons();
  void SetAdIcon();
  void CheckExtrals();
  // The "no ad right now" toast, rising from the tapped button.
  void ToastNoAds(engine::Object* from);
  // A rewarded video for `purpose`; when none can be shown, the toast rises
  // from `from`. The reward may arrive after the screen is gone: it must
  // check its own handle.
  void ShowRewarded(std::function<void()> onReward, const engine::Ref<ui::Button>& from,
                    ads_analytics::ActionWatchVideo purpose, const char* placement);
  void StopRoutines();

  engine::Subscription lockSubscription_;
  engine::TimerHandle startHint_, enableAddStand_;
  bool inited_ = false;

  // Obstacle removers: a rewarded video for one kind without stock; and,
  // while our own removals run, a hold on the refreshes the obstacle
  // manager's reports would start (the caller refreshes once at the end).
  void BuyExtralWithVideo(const HomeExtral& entry);
  // The single-kind button takes over `kind`: its picture, its growth into
  // view and its removal (the caller refreshes the count).
  void ShowSingleRemover(ExtralPlayType kind, const std::string& icon, std::function<void()> removal);
  class RefreshHold;
  int refreshHeld_ = 0;

  // The caption: "s_level" with the level being played.
  void RefreshCaption();
  // Event 6: the player picked another language.
  void OnChangeLanguage();
  // Either event-game button: the live game's popup, or the offline toast
  // rising from `from`.
  void OpenEventGame(engine::Object* from);
  // A localised white toast rising from `from` (the screen itself when null).
  void Toast(engine::Object* from, std::string_view key);
  // The active scene again, at once and without the fade.
  void ReloadActiveScene();
  // Listening to events 6 and 7 (from Init until removal).
  // A replay waits for its interstitial; further taps join it.
  bool replaying_ = false;
};

// Builds the screen on `canvas`: the booster bar along the bottom, the entry
// buttons in the top corners and above the bar, the developer strip below
// the bar in development builds, and the screen component.
GameScene* BuildGameScene(engine::Engine& engine, engine::Object& canvas);
// The remover buttons of BuildGameScene: the single-kind button, the
// combination button with its toggle and drop-down list, wired into `scene`.
void BuildExtralButtons(engine::Object& canvas, GameScene& scene);

}  // namespace puzzle
