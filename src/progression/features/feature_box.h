#pragma once

#include <functional>

#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class CanvasGroup;
}  // namespace ui

namespace shell {
class ConfirmBox;
class NotificationUI;
}  // namespace shell

namespace progression {

class AppLinkOpener;

// The features hub: the doors to the duels, home decoration, the IQ ranking,
// the settings, the social login and the community group, with the player's
// label, tutorial hands on features that have just unlocked and a warning
// dot on home decoration. Opened from the gameplay screen's features button,
// once at a campaign start when the root asks for it, and again when the IQ
// ranking closes.
//
// Loaded on first use through BoxController::GetBoxAsync, so the first Setup
// returns nullptr and the box shows when the load completes; every showing
// prepares it again (unlock levels, hands, login button, dot, island).
class FeatureBox : public shell::BaseBox {
 public:
  static constexpr double kEnableInputSeconds = 2;
  static constexpr double kLoginTimeoutSeconds = 5;
  static constexpr const char* kHomeDecorUnlockKey = "config_on_off_home_decor";
  static constexpr int kHomeDecorUnlockDefault = 13;
  static constexpr const char* kReviewKey = "review_for_feature";

  // ---- designer values ----
  engine::Ref<ui::Button> btnPvP, btnHomeDecor, btnClan, btnClose, btnSetting, btnLogin, btnIqRanking;
  engine::ObjectRef labelInfo;
  engine::ObjectRef postTutPvP, postTutHomeDecor;
  engine::Ref<shell::NotificationUI> notiHomeDecor;
  // The box takes taps while its group blocks raycasts; the template starts
  // with it off, so the tap that opened the box does not land on a button.
  // The dim under the panel swallows taps meanwhile.
  engine::Ref<ui::CanvasGroup> raycaster;
  engine::ObjectRef groupIslandObj;
  engine::Ref<AppLinkOpener> linkOpener;

  // ---- run time ----
  int levelUnlockPvP = 0;
  int levelUnlockHomeDecor = 0;
  engine::ObjectRef handPvP, handHomeDecor;

  // The live box, or nullptr (not loaded yet, or gone with its scene).
  static FeatureBox* instance();
  // Shows the hub; see the class comment. Every caller passes false and no
  // actions; onLoadedFirst runs after the first load only, onLoaded after
  // every showing.
  static FeatureBox* Setup(bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {},
                           std::function<void()> onLoadedFirst = {}, std::function<void()> onLoaded = {});

  // Binds the buttons (once, at the first load).
  void Init();
  // Prepares the box for a showing.
  void InitState();
  void CheckInitConfig();
  void ShowTutorial();
  void HandleShowTutHomeDecorUnlockBirdByLevel();
  void ShowNotification();
  void HandleOnOffLogin();

  void ShowPopupPvP();
  void ShowHomeDecor();
  void ShowIQRanking();
  // Opens the IQ ranking, logging in and loading the title configuration
  // first when needed (the name is the original's).
  void HandleOnClickPvP();
  void OpenRankingIQBox();
  void ShowClan();
  void ShowSettingBox();
  void ShowSugeetLogginBox();
  void CloseButtonHandle();

  bool inputEnabled() const;
  bool loginTimeoutRunning() const { return timeOutLogin_.running(); }

  // The base close (off the stack), then the click sound.
  void Close() override;

 protected:
  void OnHidden() override;

 private:
  void SetInput(bool on);
  engine::Routine EnableInputLater();
  engine::Routine LoginTimeout();
  void ShowCantConnect();
  void ListenLogin(bool on);

  engine::RoutineHandle enableInput_;
  engine::RoutineHandle timeOutLogin_;
  // The "can't connect" message of a wait that timed out, while it is up.
  engine::Ref<shell::ConfirmBox> timeoutMessage_;
  engine::Subscription loginComplete_;
};

}  // namespace progression
