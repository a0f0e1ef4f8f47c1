/*
 * Runs the hub popup: loads or reuses a single box, prepares its doors for a showing and opens
 * what each button leads to through FeatureLinks. Setup either shows the live box or starts a load
 * that ends in Init, which binds the buttons, and InitState, which refreshes the rest.
 * CheckInitConfig has to run before ShowTutorial, because the hands depend on the unlock levels it
 * reads. The ranking takes the longest path: it may log in or load configuration behind a waiting
 * box while a timer runs. Callbacks that can outlive the box hold a Ref and test it first.
 */
#include "progression/features/feature_box.h"

#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "progression/features/feature_links.h"
#include "progression/progression_support.h"
#include "progression/settings/setting_box.h"
#include "puzzle/tutorial/tutorial_flags.h"
#include "puzzle/tutorial/tutorial_manager.h"
#include "shell/core/event_dispatcher.h"
#include "shell/localization/localization.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/notification_ui.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/waiting_box.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/game_controller.h"
#include "shell/profile/use_profile.h"

namespace progression {

namespace {

using shell::EventID;

// Old listeners are cleared first, so binding again does not make one tap run a handler twice. The
// box keeps the subscription, and the lambda holds a Ref, so a tap after the box is gone does
// nothing.
void Bind(const engine::Ref<ui::Button>& button, FeatureBox& box, void (FeatureBox::*handler)()) {
  ui::Button* b = button.get();
  if (!b) return;
  b->onClick.RemoveAllListeners();
  box.Keep(b->onClick.AddListener([self = box.RefAs<FeatureBox>(), handler] {
    if (FeatureBox* live = self.get()) (live->*handler)();
  }));
}

void SetShown(const engine::Ref<ui::Button>& button, bool shown) {
  if (ui::Button* b = button.get()) b->object().SetActive(shown);
}

engine::Object* ObjectOf(const engine::Ref<ui::Button>& button) { return button ? &button->object() : nullptr; }

// A hand of this box is up where it was put (pooled hands go back to the
// pool and may be taken by another screen).
bool HandUp(const engine::ObjectRef& hand, const engine::ObjectRef& anchor) {
  // The anchor is tested on its own because an empty one would otherwise match a hand that has no
  // parent.
  const engine::Object* h = hand.get();
  return h && h->activeSelf() && anchor && h->parent() == anchor.get();
}


// HandUp expects the hand to be a child of the anchor, which is why the anchor is passed along
// with its position. With no anchor or no tutorial manager the result is an empty ref and no hand
// appears.
engine::ObjectRef SpawnHandAt(const engine::ObjectRef& anchor) {
  engine::Object* at = anchor.get();
  puzzle::TutorialManager* tutorials = puzzle::TutorialManager::OfRoot();
  if (!at || !tutorials) return {};
  const engine::Vec3 p = at->position();
  engine::Object* hand = tutorials->SpawnHandMethod(p.x, p.y, at);
  return hand ? hand->ref() : engine::ObjectRef();
}

void HideWaiting() {
  if (shell::WaitingBox* waiting = shell::WaitingBox::instance()) waiting->HideWaiting(false);
}

}  // namespace

FeatureBox* FeatureBox::instance() { return shell::BoxInstance<FeatureBox>::Get(); }

// The order of callbacks differs between the two paths. With a live box onLoaded runs before
// InitState and onLoadedFirst is dropped; on a first load InitState comes first, then
// onLoadedFirst, then onLoaded.
FeatureBox* FeatureBox::Setup(bool isSaveBox, std::function<void()> actionOpenBoxSave,
                              std::function<void()> onLoadedFirst, std::function<void()> onLoaded) {
  if (FeatureBox* live = instance()) {
    live->Show();
    live->InitBoxSave(isSaveBox, std::move(actionOpenBoxSave));
    if (onLoaded) onLoaded();
    live->InitState();
    return live;
  }
  shell::BoxController::Instance().GetBoxAsync<FeatureBox>(
      nullptr,
      [onLoadedFirst = std::move(onLoadedFirst)](FeatureBox* box) {
        // Two loads that overlapped: the first one made is the hub.
        if (FeatureBox* other = instance(); other && other != box) {
          // Destroyed before Adopt, so the duplicate is never bound or prepared and its
          // onLoadedFirst does not run.
          box->object().Destroy();
          return;
        }
        shell::BoxInstance<FeatureBox>::Adopt(*box);
        box->Show();
        box->Init();
        box->InitState();
        if (onLoadedFirst) onLoadedFirst();
      },
      [isSaveBox, actionOpenBoxSave = std::move(actionOpenBoxSave), onLoaded = std::move(onLoaded)](FeatureBox* made) {
        FeatureBox* box = instance();
        // Counts on the callback above having adopted the box, for only then does instance() equal
        // made. For a destroyed duplicate they differ, and its onLoaded is dropped.
        if (!box || box != made) return;
        box->Show();
        box->InitBoxSave(isSaveBox, actionOpenBoxSave);
        if (onLoaded) onLoaded();
      },
      std::string(shell::PathTemplates::FEATURE_BOX));
  return nullptr;
}

void FeatureBox::Init() {
  Bind(btnPvP, *this, &FeatureBox::ShowPopupPvP);
  Bind(btnHomeDecor, *this, &FeatureBox::ShowHomeDecor);
  Bind(btnClan, *this, &FeatureBox::ShowClan);
  Bind(btnClose, *this, &FeatureBox::CloseButtonHandle);
  Bind(btnSetting, *this, &FeatureBox::ShowSettingBox);
  Bind(btnLogin, *this, &FeatureBox::ShowSugeetLogginBox);
  Bind(btnIqRanking, *this, &FeatureBox::ShowIQRanking);
}

// Door visibility has to be settled before ShowTutorial, which gives a hand only to a button that
// is active.
void FeatureBox::InitState() {
  const FeatureLinks& links = FeatureLinks::Of(engine());
  if (engine::Object* island = groupIslandObj.get()) {
    island->SetActive(!shell::RemoteConfigController::GetBoolConfig(kReviewKey, false));
  }
  if (engine::Object* label = labelInfo.get(); label && links.initLabelInfo) links.initLabelInfo(*label);
  CheckInitConfig();
  // The doors whose subsystem is not in this build have nothing to open.
  SetShown(btnPvP, static_cast<bool>(links.openPvP));
  SetShown(btnHomeDecor, static_cast<bool>(links.openHomeDecor));
  SetShown(btnIqRanking, static_cast<bool>(links.openIQRanking));
  // One timer at a time: an older one left running could turn input on before this showing's two
  // seconds are up. The timer also restores input that ShowPopupPvP turned off.
  StopRoutine(enableInput_);
  enableInput_ = StartRoutine(EnableInputLater());
  SetShown(btnLogin, static_cast<bool>(links.openLoginSuggestion) && !shell::UseProfile::Current().IsLoggedInByFBorGG());
  ShowTutorial();
  ShowNotification();
  ListenLogin(true);
}

// With the home level at its default of 13, a player at level 12 gets a toast and one at 13 gets
// in. An empty levelUnlockPvP gives 0, which in effect removes the level gate from duels.
void FeatureBox::CheckInitConfig() {
  const FeatureLinks& links = FeatureLinks::Of(engine());
  levelUnlockPvP = links.levelUnlockPvP ? links.levelUnlockPvP() : 0;
  levelUnlockHomeDecor = shell::RemoteConfigController::GetIntConfig(kHomeDecorUnlockKey, kHomeDecorUnlockDefault);
}

engine::Routine FeatureBox::EnableInputLater() {
  co_await engine::Wait{kEnableInputSeconds};
  SetInput(true);
}

void FeatureBox::SetInput(bool on) {
  if (ui::CanvasGroup* group = raycaster.get()) group->blocksRaycasts = on;
}

bool FeatureBox::inputEnabled() const {
  const ui::CanvasGroup* group = raycaster.get();
  return group && group->blocksRaycasts;
}

// The duel hand needs an active button, a high enough level and an unfinished tutorial; failing
// one of these, it is returned. The home decoration check follows a new duel hand as well as a
// returned one, so both hands can be up together.
void FeatureBox::ShowTutorial() {
  const int level = shell::UseProfile::Current().CurrentLevel();
  const bool duels = btnPvP && btnPvP->object().activeSelf();
  if (duels && level >= levelUnlockPvP && !puzzle::TutorialPvPController::Current().CompleteTutPvP()) {
    // The hand of an earlier showing stays, and so does the other one.
    if (HandUp(handPvP, postTutPvP)) return;
    handPvP = SpawnHandAt(postTutPvP);
  } else {
    puzzle::TutorialManager::ReturnHand(handPvP);
  }
  HandleShowTutHomeDecorUnlockBirdByLevel();
}

// Unlike the duel hand, this one is returned first and spawned again if still due, so each early
// return below leaves no hand up.
void FeatureBox::HandleShowTutHomeDecorUnlockBirdByLevel() {
  puzzle::TutorialManager::ReturnHand(handHomeDecor);
  const bool home = btnHomeDecor && btnHomeDecor->object().activeSelf();
  if (!home || puzzle::TutorialHomeDecorController::Current().CompleteTutOpenHomeDecor()) return;
  if (shell::UseProfile::Current().CurrentLevel() < levelUnlockHomeDecor) return;
  handHomeDecor = SpawnHandAt(postTutHomeDecor);
}

// A missing game controller counts as no warning: the dot is turned off, not left as it was.
void FeatureBox::ShowNotification() {
  shell::NotificationUI* dot = notiHomeDecor.get();
  if (!dot) return;
  const shell::GameController* root = shell::GameController::Instance();
  if (root && root->isNotificationUI()) {
    dot->OnWarning();
  } else {
    dot->OffWarning();
  }
}

void FeatureBox::HandleOnOffLogin() { SetShown(btnLogin, false); }

// Disposing first keeps a single listener however often InitState runs. The subscription lasts
// until OnHidden drops it, so a login completed while the hub is up hides the login button.
void FeatureBox::ListenLogin(bool on) {
  loginComplete_.Dispose();
  if (!on) return;
  loginComplete_ = shell::EventDispatcher::Instance().RegisterListener(EventID::ON_LOGIN_GG_OR_FB_COMPLETE,
                                                                       {this, &FeatureBox::HandleOnOffLogin});
}

void FeatureBox::OnHidden() {
  ListenLogin(false);
  BaseBox::OnHidden();
}

// The level is tested before the connection, so a locked player who is also offline sees the level
// toast. An empty link ends the tap without a message.
void FeatureBox::ShowPopupPvP() {
  shell::PlayClickSound();
  engine::Object* at = ObjectOf(btnPvP);
  if (shell::UseProfile::Current().CurrentLevel() < levelUnlockPvP) {
    ToastTextAt(at, shell::LocalizeFormat("s_pass_level", levelUnlockPvP));
    return;
  }
  if (!IsOnline(engine())) {
    ToastAt(at, "s_please_connect_internet");
    return;
  }
  const FeatureLinks& links = FeatureLinks::Of(engine());
  if (!links.openPvP) return;
  // Input goes off only on success, so the hub takes no more taps while the lobby loads. A failed
  // entry changes nothing here, and the button can be tapped again.
  links.openPvP(
      [self = RefAs<FeatureBox>()] {
        if (FeatureBox* box = self.get()) box->SetInput(false);
      },
      [] {});
  engine::Log::Info("GoPvP");
}

void FeatureBox::ShowHomeDecor() {
  shell::PlayClickSound();
  engine::Object* at = ObjectOf(btnHomeDecor);
  if (shell::UseProfile::Current().CurrentLevel() < levelUnlockHomeDecor) {
    ToastTextAt(at, shell::LocalizeFormat("s_pass_level", levelUnlockHomeDecor));
    return;
  }
  if (!IsOnline(engine())) {
    ToastAt(at, "s_please_connect_internet");
    return;
  }
  const FeatureLinks& links = FeatureLinks::Of(engine());
  if (!links.openHomeDecor) return;
  links.openHomeDecor(&object());
  // Set only once the entry has been called: a tap stopped by level, connection or an empty link
  // leaves the tutorial hand due at the next showing.
  puzzle::TutorialHomeDecorController::Current().SetCompleteTutOpenHomeDecor(true);
}

// No unlock level applies here, only a connection.
void FeatureBox::ShowIQRanking() {
  shell::PlayClickSound();
  if (!IsOnline(engine())) {
    ToastAt(ObjectOf(btnIqRanking), "s_please_connect_internet");
    return;
  }
  HandleOnClickPvP();
}

// Takes one of three ways: connected with the configuration loaded, it opens the ranking at once;
// connected without it, it loads the configuration first; not connected, it logs in first. An
// empty isConnected or isLoadedConfig counts as no. If the link needed for the wait is empty,
// nothing answers, and LoginTimeout takes the waiting box down after five seconds.
void FeatureBox::HandleOnClickPvP() {
  const FeatureLinks& links = FeatureLinks::Of(engine());
  const bool connected = links.isConnected && links.isConnected();
  if (connected && links.isLoadedConfig && links.isLoadedConfig()) {
    OpenRankingIQBox();
    return;
  }
  if (shell::WaitingBox* waiting = shell::WaitingBox::Setup(engine())) waiting->ShowWaiting(true, "", false, false);
  // A repeated request restarts the five seconds; two timers would each bring up their own
  // message.
  StopRoutine(timeOutLogin_);
  timeOutLogin_ = StartRoutine(LoginTimeout());
  auto self = RefAs<FeatureBox>();
  // Shared by both slow ways. The waiting box is hidden before the hub is looked at, so it comes
  // down even if the hub has been closed or destroyed by then.
  auto open = [self] {
    HideWaiting();
    // Only for the hub that asked, while it is still up.
    FeatureBox* box = self.get();
    if (box && box->object().activeInHierarchy()) box->OpenRankingIQBox();
  };
  if (connected) {
    if (links.loadTitleConfig) links.loadTitleConfig(open);
    return;
  }
  if (!links.reLogin) return;
  links.reLogin(open, [self] {
    HideWaiting();
    FeatureBox* box = self.get();
    if (!box) return;
    // The failure is the answer: the time-out would only say it again.
    box->StopRoutine(box->timeOutLogin_);
    box->ShowCantConnect();
  });
}

// OpenRankingIQBox and a failed login both stop this routine, so getting past the wait means that
// neither has happened in time.
engine::Routine FeatureBox::LoginTimeout() {
  co_await engine::Wait{kLoginTimeoutSeconds};
  HideWaiting();
  ShowCantConnect();
}

// Serves the time-out and the failed login alike; the Ref it keeps is how OpenRankingIQBox finds
// the message later.
void FeatureBox::ShowCantConnect() {
  shell::ConfirmBox* box = shell::ConfirmBox::Setup();
  if (!box) return;
  box->AddMessageYes(shell::LocalizedText("s_notification_lower"), shell::LocalizedText("s_cant_connect"), nullptr);
  timeoutMessage_ = box->RefAs<shell::ConfirmBox>();
}

void FeatureBox::OpenRankingIQBox() {
  StopRoutine(timeOutLogin_);
  // A login that answers after the time-out still opens the ranking; the
  // "can't connect" message it left is no longer true, so it goes first.
  if (shell::ConfirmBox* message = timeoutMessage_.get(); message && message->object().activeSelf()) {
    message->CloseInBase();
  }
  timeoutMessage_ = {};
  // Takes the hub off the stack first, so the ranking does not open on top of it.
  Close();
  if (const auto& open = FeatureLinks::Of(engine()).openIQRanking) open();
}

// The same group id is appended to an app prefix and a web prefix, and the opener gets both links.
void FeatureBox::ShowClan() {
  shell::PlayClickSound();
  const std::string id(shell::Config::IdGroup);
  if (AppLinkOpener* opener = linkOpener.get()) {
    opener->Open(std::string(shell::Config::LinkAppGroupPrefix) + id, std::string(shell::Config::LinkWebGroupPrefix) + id);
  }
}

void FeatureBox::ShowSettingBox() {
  shell::PlayClickSound();
  if (SettingBox* settings = SettingBox::Setup()) settings->Show();
}

void FeatureBox::ShowSugeetLogginBox() {
  shell::PlayClickSound();
  if (const auto& open = FeatureLinks::Of(engine()).openLoginSuggestion) open();
}

// The realtime service is left at the tap itself, while the box closes only when ShowInterstitial
// calls back. The Ref covers a hub destroyed in between.
void FeatureBox::CloseButtonHandle() {
  shell::PlayClickSound();
  const FeatureLinks& links = FeatureLinks::Of(engine());
  if (links.disconnectRealtime) links.disconnectRealtime();
  ShowInterstitial(engine(), "Video_CloseFeatureBox", [self = RefAs<FeatureBox>()] {
    if (FeatureBox* box = self.get()) box->Close();
  });
}

void FeatureBox::Close() {
  CloseInBase();
  shell::PlayClickSound();
}

}  // namespace progression
